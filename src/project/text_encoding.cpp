/*
 * Both directions share one iconv loop, which opens and closes its own descriptor on each call;
 * unconvertible text gives nullopt, an encoding pair iconv does not support throws EncodingError.
 */
#include "project/text_encoding.h"

#include <cerrno>
#include <iconv.h>

namespace kivo {

namespace {

std::optional<std::string> convert(const char* to, const char* from, const std::string& input) {
    iconv_t descriptor = iconv_open(to, from);
    if (descriptor == reinterpret_cast<iconv_t>(-1)) {
        throw EncodingError(std::string("iconv cannot convert from ") + from + " to " + to);
    }
    std::string output;
    // iconv wants a pointer to non-const input, so it walks a copy.
    std::string in = input;
    char* inPtr = in.data();
    size_t inLeft = in.size();
    char buffer[1024];
    bool ok = true;
    while (inLeft > 0) {
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        const size_t result = iconv(descriptor, &inPtr, &inLeft, &outPtr, &outLeft);
        output.append(buffer, sizeof buffer - outLeft);
        // E2BIG only means the buffer is full: inPtr and inLeft have advanced, and the next pass
        // continues there.
        if (result == static_cast<size_t>(-1) && errno != E2BIG) {
            ok = false;
            break;
        }
    }
    iconv_close(descriptor);
    if (!ok) {
        return std::nullopt;
    }
    return output;
}

}  // namespace

std::optional<std::string> toCp932(const std::string& utf8) { return convert("CP932", "UTF-8", utf8); }

std::optional<std::string> fromCp932(const std::string& cp932) {
    return convert("UTF-8", "CP932", cp932);
}

bool cp932RoundTrips(const std::string& utf8) {
    const std::optional<std::string> bytes = toCp932(utf8);
    // A failed way back is nullopt, which never equals utf8, so it counts as false.
    return bytes && fromCp932(*bytes) == utf8;
}

std::optional<size_t> cp932Length(const std::string& utf8) {
    const std::optional<std::string> bytes = toCp932(utf8);
    if (!bytes) {
        return std::nullopt;
    }
    // "aあ" is 4 bytes in UTF-8 but gives 3 here.
    return bytes->size();
}

}  // namespace kivo
