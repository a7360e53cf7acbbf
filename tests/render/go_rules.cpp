/*
 * Keeps a Go board as a flat array of characters, plays moves on it with captures, fills random
 * boards and converts two-letter points. A move writes its stone, then judges the opponent's
 * groups beside it and last its own. Each judgement is a flood fill that gathers the group and
 * looks for an empty neighbour. The functions share no state, so a result depends on the arguments
 * alone.
 */
#include "render/go_rules.h"

#include <vector>

#include <opencv2/core.hpp>

namespace kivo::render {

namespace {

std::vector<int> neighbours(int index) {
    std::vector<int> result;
    const int row = index / kSize;
    const int col = index % kSize;
    // The row and column tests stop wrapping: index 18 ends row 0 and index 19 starts row 1, yet
    // they are not adjacent.
    if (row > 0) result.push_back(index - kSize);
    if (row < kSize - 1) result.push_back(index + kSize);
    if (col > 0) result.push_back(index - 1);
    if (col < kSize - 1) result.push_back(index + 1);
    return result;
}

// The group at index and whether it has a liberty.
bool collectGroup(const Position& position, int index, std::vector<int>& group) {
    const char colour = position[static_cast<size_t>(index)];
    std::array<bool, kPoints> seen{};
    std::vector<int> stack{index};
    seen[static_cast<size_t>(index)] = true;
    bool hasLiberty = false;
    while (!stack.empty()) {
        const int point = stack.back();
        stack.pop_back();
        group.push_back(point);
        for (int next : neighbours(point)) {
            const char there = position[static_cast<size_t>(next)];
            if (there == '.') {
                hasLiberty = true;
            } else if (there == colour && !seen[static_cast<size_t>(next)]) {
                // Marked when pushed, so a point enters the group once and the group's size is its
                // stone count.
                seen[static_cast<size_t>(next)] = true;
                stack.push_back(next);
            }
        }
    }
    return hasLiberty;
}

int removeIfDead(Position& position, int index) {
    std::vector<int> group;
    if (collectGroup(position, index, group)) {
        return 0;
    }
    for (int point : group) {
        position[static_cast<size_t>(point)] = '.';
    }
    return static_cast<int>(group.size());
}

}  // namespace

Position emptyPosition() {
    Position position;
    position.fill('.');
    return position;
}

Position crowdedPosition(std::uint64_t seed, double fill) {
    Position position = emptyPosition();
    cv::RNG rng(seed);
    char colour = 'B';
    for (char& point : position) {
        if (rng.uniform(0.0, 1.0) < 0.3) colour = colour == 'B' ? 'W' : 'B';
        point = rng.uniform(0.0, 1.0) < fill ? colour : '.';
    }
    return position;
}

int playMove(Position& position, char colour, int index) {
    if (index < 0 || index >= kPoints) {
        return 0;
    }
    position[static_cast<size_t>(index)] = colour;
    const char opponent = colour == 'B' ? 'W' : 'B';
    int removed = 0;
    for (int next : neighbours(index)) {
        // Read afresh each time: a captured group that touches the move twice is already '.' at
        // the second look and is not counted again.
        if (position[static_cast<size_t>(next)] == opponent) {
            removed += removeIfDead(position, next);
        }
    }
    // Own group last, so that a capture has already opened liberties for it.
    removed += removeIfDead(position, index);
    return removed;
}

int pointIndex(const std::string& point) {
    if (point.size() != 2) {
        return -1;
    }
    // "pd" gives column 15 and row 3, so index 3 * 19 + 15 = 72; "tt" gives 19 for both and is
    // refused.
    const int col = point[0] - 'a';
    const int row = point[1] - 'a';
    if (col < 0 || col >= kSize || row < 0 || row >= kSize) {
        return -1;
    }
    return row * kSize + col;
}

std::string pointName(int index) {
    return {static_cast<char>('a' + index % kSize), static_cast<char>('a' + index / kSize)};
}

}  // namespace kivo::render
