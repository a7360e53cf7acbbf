// A Go position with the rules the recording follows: captures, no suicide, simple ko.
// Points are intersection indices (row * 19 + column, row 0 at the top).
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "model/image_entry.h"

namespace kivo {

enum class Stone : std::uint8_t { Empty = 0, Black = 1, White = 2 };

Stone opponentOf(Stone colour);

struct GoBoard {
    std::array<Stone, kIntersections> points{};
    // The point the side to move may not play on because it would retake a ko at once; -1.
    int koPoint = -1;

    Stone at(int point) const { return points[static_cast<size_t>(point)]; }
    int count(Stone colour) const {
        return static_cast<int>(std::count(points.begin(), points.end(), colour));
    }
    bool operator==(const GoBoard& other) const { return points == other.points; }
};

struct PlayedMove {
    GoBoard after;
    std::vector<int> captured;  // opponent stones taken off by the move
};

// Plays colour at point by the rules: nothing for an occupied point, a suicide, a ko retake
// or a point outside 0..360.
std::optional<PlayedMove> playLegal(const GoBoard& board, Stone colour, int point);

// The four (or fewer) points next to point.
std::vector<int> neighboursOf(int point);

}  // namespace kivo
