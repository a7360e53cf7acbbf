// How well a recording reproduced a rendered game: the moves right in place, the wrong or
// missing moves that no nearby review entry points at, and the size of the review list.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "render/photo_series.h"

namespace kivo::render {

struct RecordScore {
    int expected = 0;   // moves on the board in the series (passes are not seen)
    int right = 0;      // recorded moves equal to the game's at the same place
    int silentErrors = 0;  // wrong or missing moves with no review entry within two photographs
    int reviewed = 0;   // photographs on the review list
    int photos = 0;
    std::string firstSilent;  // "move N: expected pd, recorded dp" for the first silent error

    double rightShare() const { return expected > 0 ? double(right) / expected : 1.0; }
    double reviewShare() const { return photos > 0 ? double(reviewed) / photos : 0.0; }
};

// sgfText: the exported record; reviewText: the review list (name TAB reason per line).
RecordScore scoreRecording(const GameRecord& game, const std::vector<Frame>& frames, const std::string& sgfText,
                           const std::string& reviewText);

}  // namespace kivo::render
