// Explaining the change between the position the record holds and what a photograph
// shows as legal, alternating moves. Several moves may lie between two photographs (one
// was missed); captured stones may still be on the board for a photograph or two.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "recording/go_board.h"

namespace kivo {

using SeenStones = std::array<Stone, kIntersections>;
using PointSet = std::array<bool, kIntersections>;

enum class ChangeVerdict {
    Same,         // nothing changed
    Explained,    // exactly one legal sequence
    Ambiguous,    // several legal orders give the position; the most local one is kept
    Unexplained,  // no legal sequence; reason says why
};

struct ChangeExplanation {
    ChangeVerdict verdict = ChangeVerdict::Unexplained;
    std::vector<int> moves;     // in playing order, the first by toMove
    GoBoard after;              // the position after the moves, captures taken off
    std::vector<int> captured;  // every stone the moves took off
    std::string reason;         // for Unexplained and Ambiguous, as the review list says it
};

// What the change must satisfy besides the rules.
struct ChangeContext {
    PointSet ignored{};  // points whose reading is not trusted: the record's stone stands
    // Points whose stone was captured lately and may still be seen there (with the colour
    // it had); reading that stone there is no change.
    std::array<Stone, kIntersections> lateRemoval{};
    int maxMoves = 6;
    // The last move recorded, -1 none. Among several legal orders the one whose moves lie
    // nearest each other is kept: a reply is most often played next to the move it answers.
    int previousMove = -1;
};

// The moves played one after the other by the rules, the first by toMove, with every stone
// they take off; nothing when one of them is not legal.
std::optional<PlayedMove> playMoves(const GoBoard& before, Stone toMove, const std::vector<int>& moves);

ChangeExplanation explainChange(const GoBoard& before, Stone toMove, const SeenStones& seen,
                                const ChangeContext& context);

// Reasons on the review list.
extern const char* const kReasonVanished;     // "取られていない石が消えた"
extern const char* const kReasonSeveral;      // "2手以上の変化"
extern const char* const kReasonUnexplained;  // "説明できない変化"
extern const char* const kReasonTooMany;      // "変化が多すぎる"

}  // namespace kivo
