// Positions and the rules of Go as far as the renderer needs them: placing a stone and
// removing the opponent's stones that are left without liberties.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace kivo::render {

constexpr int kSize = 19;
constexpr int kPoints = kSize * kSize;

// '.' empty, 'B' black, 'W' white; index = row * 19 + column, row 0 at the top.
using Position = std::array<char, kPoints>;

Position emptyPosition();

// A board near the end of a game: about fill of the points hold a stone, either colour,
// in runs as real walls and groups make them. The same seed gives the same board.
Position crowdedPosition(std::uint64_t seed, double fill);

// Plays colour ('B' or 'W') at index and removes captured stones (and the mover's own
// stones on a suicide, as some rules allow). Returns the number of stones removed. A move
// on an occupied point replaces the stone, as a hand-edited record would demand.
int playMove(Position& position, char colour, int index);

// SGF point "pd" -> index; -1 for a pass ("" or "tt") or anything off the board.
int pointIndex(const std::string& point);
std::string pointName(int index);

}  // namespace kivo::render
