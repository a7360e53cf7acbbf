// Conversion between the UTF-8 used in memory and the CP932 of the project file.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>

namespace kivo {

class EncodingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The CP932 bytes of text, or nothing when text is not valid UTF-8 or holds a character
// that CP932 cannot represent.
std::optional<std::string> toCp932(const std::string& utf8);

// The UTF-8 form of CP932 bytes, or nothing when they are not valid CP932.
std::optional<std::string> fromCp932(const std::string& cp932);

// True when text goes to CP932 and comes back as the same characters. Some characters go
// to a byte pair that reads back as another one (WAVE DASH U+301C comes back as the
// FULLWIDTH TILDE U+FF5E): a file name with one would no longer name its file.
bool cp932RoundTrips(const std::string& utf8);

// The length of text in CP932 bytes (a double-byte character counts two), or nothing when
// CP932 cannot hold it. The game information dialog counts its limits this way.
std::optional<size_t> cp932Length(const std::string& utf8);

}  // namespace kivo
