// printf-style formatting into a std::string: the list lines, the project file and the
// messages are specified with printf formats (" % d", "%.1f", ...).
#pragma once

#include <cstdio>
#include <string>

namespace kivo {

template <typename... Values>
std::string printfFormat(const char* format, Values... values) {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, format, values...);
    return buffer;
}

}  // namespace kivo
