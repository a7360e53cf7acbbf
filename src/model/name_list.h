// Photographs named in a message: the first few, and " ..." when there are more.
#pragma once

#include <string>
#include <vector>

namespace kivo {

inline std::string firstNames(const std::vector<std::string>& names, size_t shown = 5) {
    std::string text;
    for (size_t i = 0; i < names.size() && i < shown; ++i) text += (i == 0 ? "" : ", ") + names[i];
    if (names.size() > shown) text += " ...";
    return text;
}

}  // namespace kivo
