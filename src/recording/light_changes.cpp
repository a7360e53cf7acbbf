#include "recording/light_changes.h"

#include <algorithm>
#include <cmath>

namespace kivo {

std::vector<size_t> lightChangesAmong(const std::vector<const BoardFeatures*>& photos, const RecordingOptions& options) {
    // A change must hold over this many photographs on either side: a hand over the board, or
    // a stone's top over a few centres, moves one photograph's wood colour, never the next ones'.
    constexpr size_t kHeld = 3;
    std::vector<float> colours;
    for (const BoardFeatures* photo : photos) colours.push_back(woodColourOf(*photo));
    std::vector<size_t> changes;
    size_t lightBegins = 0;
    for (size_t i = kHeld; i + kHeld <= colours.size(); ++i) {
        if (i < lightBegins + kHeld) continue;
        std::vector<float> before(colours.begin() + static_cast<std::ptrdiff_t>(i - kHeld),
                                  colours.begin() + static_cast<std::ptrdiff_t>(i));
        const float was = median(before);
        const bool up = colours[i] > was;
        const bool held = std::all_of(colours.begin() + static_cast<std::ptrdiff_t>(i),
                                      colours.begin() + static_cast<std::ptrdiff_t>(i + kHeld), [&](float colour) {
                                          return std::abs(colour - was) > options.lightChange && (colour > was) == up;
                                      });
        if (!held) continue;
        changes.push_back(i);
        lightBegins = i;
    }
    return changes;
}

}  // namespace kivo
