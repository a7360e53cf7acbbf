/*
 * Sorts the words after a subcommand into positionals, option values, flags and corner texts, and
 * turns such texts into numbers and points. The constructor does only the sorting; the parse
 * functions are applied later to the stored strings, so a malformed number comes to light when its
 * option is read. Wrong input is reported throughout by a UsageError that names the option or
 * quotes the text.
 */
#include "cli/cli_arguments.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace kivo::cli {

Arguments::Arguments(const std::vector<std::string>& args,
                     const std::set<std::string>& valueOptions,
                     const std::set<std::string>& flags) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Tested before the caller's option sets, so --corners is recognised whatever the sets
        // hold. The next four words are taken as they stand, so a point such as -3,10 is not
        // mistaken for an option.
        if (arg == "--corners") {
            if (args.size() - i - 1 < 4) {
                throw UsageError("--corners needs four points X,Y");
            }
            corners_.assign(args.begin() + static_cast<long>(i) + 1, args.begin() + static_cast<long>(i) + 5);
            i += 4;
        } else if (valueOptions.count(arg)) {
            if (i + 1 >= args.size()) throw UsageError(arg + " needs a value");
            // The next word is the value even when it begins with '-', which lets --offset -2,3
            // through. A repeated option keeps its last value.
            values_[arg] = args[++i];
        } else if (flags.count(arg)) {
            flags_.insert(arg);
        } else if (arg.size() > 1 && arg[0] == '-') {
            throw UsageError("unknown option " + arg);
        } else {
            positional_.push_back(arg);
        }
    }
}

std::string Arguments::positional(size_t index, const char* name) const {
    if (index >= positional_.size()) throw UsageError(std::string("missing ") + name);
    return positional_[index];
}

std::optional<std::string> Arguments::value(const std::string& name) const {
    const auto it = values_.find(name);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

int parseInt(const std::string& text, const std::string& what) {
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    // strtol leaves end at the first character it cannot use, so "12a" fails on *end. Empty text
    // would pass that test, hence its own check. The bounds make the cast to int lossless.
    if (text.empty() || *end != '\0' || errno == ERANGE || value < -1000000 || value > 1000000) {
        throw UsageError(what + " wants a whole number, not \"" + text + "\"");
    }
    return static_cast<int>(value);
}

double parseSeconds(const std::string& text) {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // The range is written as a negated "inside" test so that NaN, for which both comparisons are
    // false, is refused too.
    if (text.empty() || *end != '\0' || !(value >= 0.01 && value <= 3600.0)) {
        throw UsageError("--every wants seconds from 0.01 to 3600, not \"" + text + "\"");
    }
    return value;
}

std::vector<int> parseInts(const std::string& text, size_t count, const std::string& what) {
    std::vector<int> values;
    std::stringstream list(text);
    std::string item;
    while (std::getline(list, item, ',')) values.push_back(parseInt(item, what));
    if (values.size() != count) {
        throw UsageError(what + " wants " + std::to_string(count) + " numbers separated by commas, not \"" + text + "\"");
    }
    return values;
}

std::array<cv::Point2f, 4> parseCorners(const std::vector<std::string>& texts) {
    if (texts.size() != 4) throw UsageError("--corners needs four points X,Y");
    std::array<cv::Point2f, 4> corners;
    for (size_t i = 0; i < 4; ++i) {
        const size_t comma = texts[i].find(',');
        char* endX = nullptr;
        char* endY = nullptr;
        const std::string x = texts[i].substr(0, comma);
        // Without a comma, x holds the whole text and y is empty; the condition below then refuses
        // the point.
        const std::string y = comma == std::string::npos ? "" : texts[i].substr(comma + 1);
        const double vx = std::strtod(x.c_str(), &endX);
        const double vy = std::strtod(y.c_str(), &endY);
        if (comma == std::string::npos || x.empty() || y.empty() || *endX || *endY ||
            !std::isfinite(vx) || !std::isfinite(vy) || std::abs(vx) > 1e6 || std::abs(vy) > 1e6) {
            throw UsageError("--corners wants points X,Y, not \"" + texts[i] + "\"");
        }
        corners[i] = cv::Point2f(static_cast<float>(vx), static_cast<float>(vy));
    }
    return corners;
}

std::string formatCorners(const std::array<cv::Point2f, 4>& corners) {
    std::string text;
    for (const cv::Point2f& corner : corners) {
        char point[64];
        std::snprintf(point, sizeof point, "%s%.1f,%.1f", text.empty() ? "" : " ", corner.x, corner.y);
        text += point;
    }
    return text;
}

}  // namespace kivo::cli
