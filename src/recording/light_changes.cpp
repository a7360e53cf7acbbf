#include "recording/light_changes.h"

#include <algorithm>
#include <cmath>

namespace kivo {

namespace {

// A change must hold over this many photographs, steady: a hand over the board moves one
// photograph's colour, never the next ones'.
constexpr size_t kHeld = 3;

// Whether colours from i on hold, steady, further than by from was, all to one side.
bool movedFrom(const std::vector<float>& colours, size_t i, float was, float by) {
    const auto from = colours.begin() + static_cast<std::ptrdiff_t>(i);
    const auto to = from + static_cast<std::ptrdiff_t>(kHeld);
    const bool up = colours[i] > was;
    const bool held =
        std::all_of(from, to, [&](float colour) { return std::abs(colour - was) > by && (colour > was) == up; });
    const auto [least, most] = std::minmax_element(from, to);
    return held && *most - *least <= by;
}

// The median of colours begin..begin+kHeld.
float heldColour(const std::vector<float>& colours, size_t begin) {
    std::vector<float> held(colours.begin() + static_cast<std::ptrdiff_t>(begin),
                            colours.begin() + static_cast<std::ptrdiff_t>(begin + kHeld));
    return median(held);
}

}  // namespace

std::vector<size_t> lightChangesAmong(const std::vector<const BoardFeatures*>& photos,
                                      const RecordingOptions& options) {
    // A lamp switched on changes the colour over the board at once, the white stones' most: the
    // photographs after it against the ones before. Daylight fading into a lamp's light moves
    // the wood's own colour little by little: a new light begins where it has moved far enough
    // from the colour the last one began with. A webcam's exposure, under a lamp that washes a
    // colour out, moves that up and down as well: a change must stand out of it by four times
    // its median step.
    constexpr float kSteps = 4.0f;
    std::vector<float> wood, board, steps;
    for (const BoardFeatures* photo : photos) {
        if (!wood.empty()) steps.push_back(std::abs(photo->woodColour - wood.back()));
        wood.push_back(photo->woodColour);
        board.push_back(photo->boardColour);
    }
    if (wood.size() < 2 * kHeld) return {};
    const float drift = std::max(options.lightChange, kSteps * median(steps));
    std::vector<size_t> changes;
    size_t lightBegins = 0;
    for (size_t i = kHeld; i + kHeld <= wood.size(); ++i) {
        if (i < lightBegins + kHeld) continue;
        if (!movedFrom(board, i, heldColour(board, i - kHeld), options.lightChange) &&
            !movedFrom(wood, i, heldColour(wood, lightBegins), drift)) {
            continue;
        }
        changes.push_back(i);
        lightBegins = i;
    }
    return changes;
}

}  // namespace kivo
