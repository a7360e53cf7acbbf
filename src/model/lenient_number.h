// Lenient number reading shared by the list line and the project file: leading blanks
// and TABs are skipped, an optional sign and the digits that follow are taken, and text
// without digits reads as 0. Values beyond the int range saturate instead of overflowing.
#pragma once

#include <string_view>

namespace kivo {

int readLenientInt(std::string_view text);
double readLenientDouble(std::string_view text);

}  // namespace kivo
