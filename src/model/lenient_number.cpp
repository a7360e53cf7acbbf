/*
 * Reads a number from the start of a text and has no way to report failure: both readers skip
 * leading blanks, take the longest leading part that looks like a number and ignore whatever
 * follows. The integer reader accumulates the digits in a wider type and clamps at the end. The
 * floating-point reader only finds where the decimal ends and leaves the conversion to strtod.
 */
#include "model/lenient_number.h"

#include <climits>
#include <cstdlib>
#include <string>

namespace kivo {

namespace {

std::string_view skipBlanks(std::string_view text) {
    size_t start = 0;
    while (start < text.size() && (text[start] == ' ' || text[start] == '\t' ||
                                   text[start] == '\r' || text[start] == '\n')) {
        ++start;
    }
    return text.substr(start);
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

int readLenientInt(std::string_view text) {
    text = skipBlanks(text);
    size_t pos = 0;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    long long value = 0;
    for (; pos < text.size() && isDigit(text[pos]); ++pos) {
        // Once value has passed INT_MAX, further digits are consumed but not added, so it stays
        // far below the long long limit: "99999999999" stops growing at 9999999999 and is clamped
        // below.
        if (value <= INT_MAX) {
            value = value * 10 + (text[pos] - '0');
        }
    }
    if (negative) {
        value = -value;
    }
    if (value > INT_MAX) {
        return INT_MAX;
    }
    if (value < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

double readLenientDouble(std::string_view text) {
    text = skipBlanks(text);
    // strtod also accepts hexadecimal and "inf"/"nan"; the format only ever holds plain
    // decimals, so anything else is cut off before it reaches strtod.
    size_t end = 0;
    if (end < text.size() && (text[end] == '+' || text[end] == '-')) {
        ++end;
    }
    while (end < text.size() && isDigit(text[end])) {
        ++end;
    }
    if (end < text.size() && text[end] == '.') {
        ++end;
        while (end < text.size() && isDigit(text[end])) {
            ++end;
        }
    }
    if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
        size_t exponent = end + 1;
        if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) {
            ++exponent;
        }
        // The exponent counts only when a digit follows it; otherwise end stays before the 'e', so
        // "2e+x" reads as 2 and "1.5e3" as 1500.
        if (exponent < text.size() && isDigit(text[exponent])) {
            end = exponent;
            while (end < text.size() && isDigit(text[end])) {
                ++end;
            }
        }
    }
    // strtod needs a terminated string, which a string_view does not promise.
    const std::string number(text.substr(0, end));
    return std::strtod(number.c_str(), nullptr);
}

}  // namespace kivo
