/*
 * Applies one stone to a copy of a position and settles captures, suicide and simple ko, leaving
 * the caller's board untouched. Groups are found by a flood fill over adjacent points, first for
 * the opponent's groups beside the new stone, then for the stone's own group. The ko ban travels
 * inside the returned position, so successive moves must each start from the previous result.
 */
#include "recording/go_board.h"

namespace kivo {

namespace {

// The group at point and whether it has a liberty; stones are listed once each.
bool collectGroup(const GoBoard& board, int point, std::vector<int>& group) {
    const Stone colour = board.at(point);
    std::array<bool, kIntersections> seen{};
    std::vector<int> stack{point};
    seen[static_cast<size_t>(point)] = true;
    bool hasLiberty = false;
    // The fill goes on after a liberty is found, so group is complete either way; marking points
    // when pushed keeps a stone reached from two sides from being listed twice.
    while (!stack.empty()) {
        const int here = stack.back();
        stack.pop_back();
        group.push_back(here);
        for (int next : neighboursOf(here)) {
            const Stone there = board.at(next);
            if (there == Stone::Empty) {
                hasLiberty = true;
            } else if (there == colour && !seen[static_cast<size_t>(next)]) {
                seen[static_cast<size_t>(next)] = true;
                stack.push_back(next);
            }
        }
    }
    return hasLiberty;
}

}  // namespace

Stone opponentOf(Stone colour) {
    return colour == Stone::Black ? Stone::White : colour == Stone::White ? Stone::Black : Stone::Empty;
}

std::vector<int> neighboursOf(int point) {
    std::vector<int> result;
    const int row = point / kBoardLines;
    const int col = point % kBoardLines;
    // The column checks stop wrapping between rows: point 18 (row 0, column 18) gives 37 and 17,
    // not 19.
    if (row > 0) result.push_back(point - kBoardLines);
    if (row < kBoardLines - 1) result.push_back(point + kBoardLines);
    if (col > 0) result.push_back(point - 1);
    if (col < kBoardLines - 1) result.push_back(point + 1);
    return result;
}

std::optional<PlayedMove> playLegal(const GoBoard& board, Stone colour, int point) {
    if (point < 0 || point >= kIntersections || colour == Stone::Empty || board.at(point) != Stone::Empty ||
        point == board.koPoint) {
        return std::nullopt;
    }
    PlayedMove move{board, {}};
    // A ko ban lasts one move, so the copied one is cleared.
    move.after.koPoint = -1;
    move.after.points[static_cast<size_t>(point)] = colour;
    const Stone opponent = opponentOf(colour);
    for (int next : neighboursOf(point)) {
        if (move.after.at(next) != opponent) continue;
        std::vector<int> group;
        if (collectGroup(move.after, next, group)) continue;
        // Removing the group at once means another neighbour in it reads as empty and is not
        // captured twice.
        for (int stone : group) {
            move.after.points[static_cast<size_t>(stone)] = Stone::Empty;
            move.captured.push_back(stone);
        }
    }
    std::vector<int> own;
    // Tested after captures, since a stone without liberties may gain one by taking.
    if (!collectGroup(move.after, point, own)) {
        return std::nullopt;
    }
    // One stone that took exactly one stone and is left with one liberty: the capture point
    // is a ko the opponent may not retake at once.
    if (move.captured.size() == 1 && own.size() == 1) {
        int liberties = 0;
        for (int next : neighboursOf(point)) liberties += move.after.at(next) == Stone::Empty;
        if (liberties == 1) move.after.koPoint = move.captured.front();
    }
    return move;
}

}  // namespace kivo
