// What the main view shows about the list as a whole: the three status lines and the
// position slider, computed from the lines alone.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/image_entry.h"

namespace kivo {

struct StatusLines {
    std::string position;
    std::string rangeCounts;
    std::string allCounts;
};

// current is the index of the current line, -1 for none.
StatusLines statusLines(const std::vector<std::string>& lines, int current);

// The slider position (0..1000) of the current line among the SEL lines; nothing when the
// list holds no SEL line.
std::optional<int> sliderPosition(const std::vector<std::string>& lines, int current);

// parseLine for readers that must go on past a damaged line: nothing for an empty or
// malformed line.
std::optional<ImageEntry> tryParseLine(const std::string& line);

}  // namespace kivo
