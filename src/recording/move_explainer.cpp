#include "recording/move_explainer.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace kivo {

const char* const kReasonVanished = "取られていない石が消えた";
const char* const kReasonSeveral = "2手以上の変化";
const char* const kReasonUnexplained = "説明できない変化";
const char* const kReasonTooMany = "変化が多すぎる";

namespace {

struct Trial {
    std::vector<int> moves;
    PlayedMove result;
    std::array<Stone, kIntersections> takenOff{};  // the colour each captured point held
};

// True when the position after the moves is what the photograph shows, allowing captured
// stones that have not been taken off yet.
bool fits(const Trial& trial, const SeenStones& seen, const ChangeContext& context) {
    for (size_t i = 0; i < kIntersections; ++i) {
        const Stone after = trial.result.after.points[i];
        if (context.ignored[i] || after == seen[i]) continue;
        const bool lateHere = after == Stone::Empty && seen[i] != Stone::Empty &&
                              (context.lateRemoval[i] == seen[i] || trial.takenOff[i] == seen[i]);
        if (!lateHere) return false;
    }
    return true;
}

// The walk from the previous move through the moves, in grid steps.
double pathLength(int previous, const std::vector<int>& moves) {
    double length = 0;
    for (int move : moves) {
        if (previous >= 0) length += std::hypot(move % 19 - previous % 19, move / 19 - previous / 19);
        previous = move;
    }
    return length;
}

// Plays the interleaving of the two colours' points from toMove; nothing when illegal.
std::optional<Trial> playSequence(const GoBoard& before, Stone toMove, const std::vector<int>& first,
                                  const std::vector<int>& second) {
    Trial trial{{}, {before, {}}};
    Stone colour = toMove;
    size_t a = 0, b = 0;
    while (a < first.size() || b < second.size()) {
        const bool firstColour = colour == toMove;
        const int point = firstColour ? first[a++] : second[b++];
        std::optional<PlayedMove> move = playLegal(trial.result.after, colour, point);
        if (!move) return std::nullopt;
        trial.result.after = move->after;
        for (int p : move->captured) trial.takenOff[static_cast<size_t>(p)] = opponentOf(colour);
        trial.result.captured.insert(trial.result.captured.end(), move->captured.begin(), move->captured.end());
        trial.moves.push_back(point);
        colour = opponentOf(colour);
    }
    return trial;
}

}  // namespace

namespace {

// Every order of each side's stones, the sides alternating from toMove.
ChangeExplanation explainOrders(const GoBoard& before, Stone toMove, const SeenStones& seen,
                                const ChangeContext& context, std::vector<int> mine, std::vector<int> theirs,
                                bool vanished) {
    ChangeExplanation result;
    result.after = before;
    if (mine.size() != theirs.size() && mine.size() != theirs.size() + 1) {
        result.reason = vanished && mine.empty() && theirs.empty() ? kReasonVanished : kReasonUnexplained;
        return result;
    }
    std::sort(mine.begin(), mine.end());
    std::sort(theirs.begin(), theirs.end());
    int legalOrders = 0;
    double bestLength = 0;
    do {
        do {
            std::optional<Trial> trial = playSequence(before, toMove, mine, theirs);
            if (!trial || !fits(*trial, seen, context)) continue;
            const double length = pathLength(context.previousMove, trial->moves);
            if (++legalOrders == 1 || length < bestLength) {
                bestLength = length;
                result.moves = trial->moves;
                result.after = trial->result.after;
                result.captured = trial->result.captured;
            }
        } while (std::next_permutation(theirs.begin(), theirs.end()));
    } while (std::next_permutation(mine.begin(), mine.end()));

    if (legalOrders == 0) {
        result.reason = vanished ? kReasonVanished : kReasonUnexplained;
        return result;
    }
    result.verdict = legalOrders == 1 ? ChangeVerdict::Explained : ChangeVerdict::Ambiguous;
    if (legalOrders > 1) result.reason = kReasonSeveral;
    return result;
}

bool explained(const ChangeExplanation& change) {
    return change.verdict == ChangeVerdict::Explained || change.verdict == ChangeVerdict::Ambiguous;
}

// The change explained with one more move of shortSide than the photograph shows new: its
// stone hides where a captured stone of its colour is still seen, or it was taken at once by
// a stone of the other side next to it, or with the group of its colour it joined. Each such
// point is tried as its move; several that fit make the change ambiguous, and so does a move
// that no photograph showed at all (taken at once): a move of that side missed elsewhere, or
// misread, explains the photograph as well. Nothing when none fits.
std::optional<ChangeExplanation> withHiddenMove(const GoBoard& before, Stone toMove, const SeenStones& seen,
                                                const ChangeContext& context, std::vector<int> mine,
                                                std::vector<int> theirs, bool vanished, Stone shortSide) {
    std::vector<int>& shortList = shortSide == toMove ? mine : theirs;
    const std::vector<int>& otherList = shortSide == toMove ? theirs : mine;
    std::vector<int> candidates;
    for (int p = 0; p < kIntersections; ++p) {
        const size_t i = static_cast<size_t>(p);
        if (before.points[i] != Stone::Empty || context.ignored[i]) continue;
        const bool lateHere = context.lateRemoval[i] == shortSide && seen[i] == shortSide;
        const std::vector<int> next = neighboursOf(p);
        const bool takenByNeighbour = seen[i] == Stone::Empty && std::any_of(next.begin(), next.end(), [&](int n) {
                                          return std::find(otherList.begin(), otherList.end(), n) != otherList.end();
                                      });
        // Played into a group of its colour that the other side then took whole.
        const bool takenWithItsGroup = seen[i] == Stone::Empty && std::any_of(next.begin(), next.end(), [&](int n) {
                                           const size_t j = static_cast<size_t>(n);
                                           return before.points[j] == shortSide && seen[j] == Stone::Empty;
                                       });
        if (lateHere || takenByNeighbour || takenWithItsGroup) candidates.push_back(p);
    }
    std::optional<ChangeExplanation> found;
    int fitting = 0;
    bool neverSeen = false;
    for (int p : candidates) {
        ChangeContext withMove = context;
        withMove.lateRemoval[static_cast<size_t>(p)] = Stone::Empty;
        shortList.push_back(p);
        ChangeExplanation hidden = explainOrders(before, toMove, seen, withMove, mine, theirs, vanished);
        shortList.pop_back();
        if (explained(hidden) && fitting++ == 0) {
            found = hidden;
            // Unless it hides where a captured stone of its colour is seen, its point shows empty.
            neverSeen = seen[static_cast<size_t>(p)] == Stone::Empty;
        }
    }
    if (fitting > 1 || (found && neverSeen)) {
        found->verdict = ChangeVerdict::Ambiguous;
        found->reason = kReasonSeveral;
    }
    return found;
}

}  // namespace

std::optional<PlayedMove> playMoves(const GoBoard& before, Stone toMove, const std::vector<int>& moves) {
    std::array<std::vector<int>, 2> bySide;
    for (size_t m = 0; m < moves.size(); ++m) bySide[m % 2].push_back(moves[m]);
    const std::optional<Trial> trial = playSequence(before, toMove, bySide[0], bySide[1]);
    if (!trial) return std::nullopt;
    return trial->result;
}

ChangeExplanation explainChange(const GoBoard& before, Stone toMove, const SeenStones& seen,
                                const ChangeContext& context) {
    ChangeExplanation result;
    result.after = before;
    std::vector<int> mine, theirs;  // points the photograph shows newly taken by each side
    bool vanished = false, anyChange = false;
    for (int p = 0; p < kIntersections; ++p) {
        const size_t i = static_cast<size_t>(p);
        if (context.ignored[i] || seen[i] == before.points[i]) continue;
        if (seen[i] == Stone::Empty) {
            vanished = true;
        } else if (context.lateRemoval[i] == seen[i] && before.points[i] == Stone::Empty) {
            continue;
        } else {
            (seen[i] == toMove ? mine : theirs).push_back(p);
        }
        anyChange = true;
    }
    if (!anyChange) {
        result.verdict = ChangeVerdict::Same;
        return result;
    }
    const int moveCount = static_cast<int>(mine.size() + theirs.size());
    if (moveCount > context.maxMoves) {
        result.reason = kReasonTooMany;
        return result;
    }
    // One side a move short: its stone hides. Either it was played again where a captured
    // stone of its colour is still seen (a ko taken back while the captured stone lies
    // there), or it was captured before the photograph by a stone of the other side next to
    // it (a throw-in, the end of a ladder), or with the group it was played into.
    if (theirs.size() == mine.size() + 1 || mine.size() == theirs.size() + 2) {
        const Stone shortSide = theirs.size() == mine.size() + 1 ? toMove : opponentOf(toMove);
        const std::optional<ChangeExplanation> found =
            withHiddenMove(before, toMove, seen, context, mine, theirs, vanished, shortSide);
        if (found) return *found;
    }
    ChangeExplanation plain = explainOrders(before, toMove, seen, context, mine, theirs, vanished);
    // A stone gone that the moves seen do not take: a side took a ko back where the stone the
    // ko took from it is still remembered, so its retaking stone reads as that one lying
    // there. That side is a move short: the side to move when as many moves of each side are
    // seen, the other side when the side to move has one more.
    if (!explained(plain) && vanished && (mine.size() == theirs.size() || mine.size() == theirs.size() + 1)) {
        const Stone retaking = mine.size() == theirs.size() ? toMove : opponentOf(toMove);
        const std::optional<ChangeExplanation> found =
            withHiddenMove(before, toMove, seen, context, mine, theirs, vanished, retaking);
        if (found) return *found;
    }
    return plain;
}

}  // namespace kivo
