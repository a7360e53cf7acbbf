// The rules engine on a table of transitions: the position before, what the photograph
// shows, who is to move, and the moves (or the reason) the explanation must give.
#include <gtest/gtest.h>

#include "recording/move_explainer.h"

namespace kivo {
namespace {

// A corner of the board drawn as rows of ". X O" (X black, O white), row 0 at the top;
// the rest of the board is empty.
GoBoard boardOf(const std::vector<std::string>& rows) {
    GoBoard board;
    for (size_t r = 0; r < rows.size(); ++r) {
        for (size_t c = 0; c < rows[r].size(); ++c) {
            const char mark = rows[r][c];
            board.points[r * kBoardLines + c] = mark == 'X' ? Stone::Black : mark == 'O' ? Stone::White : Stone::Empty;
        }
    }
    return board;
}

int at(int row, int col) { return row * kBoardLines + col; }

struct Transition {
    const char* name;
    std::vector<std::string> before;
    std::vector<std::string> seen;
    Stone toMove;
    ChangeVerdict verdict;
    std::vector<int> moves;  // for Explained and Ambiguous
    const char* reason;      // for Unexplained and Ambiguous
    std::vector<int> late;   // points whose captured stone may still be seen (with the colour seen before)
    int koPoint = -1;
};

class ExplainChangeTest : public testing::TestWithParam<Transition> {};

TEST_P(ExplainChangeTest, GivesTheLegalMoves) {
    const Transition& t = GetParam();
    GoBoard before = boardOf(t.before);
    before.koPoint = t.koPoint;
    ChangeContext context;
    for (int p : t.late) context.lateRemoval[static_cast<size_t>(p)] = boardOf(t.seen).at(p);
    const ChangeExplanation change = explainChange(before, t.toMove, boardOf(t.seen).points, context);
    EXPECT_EQ(change.verdict, t.verdict);
    if (t.verdict == ChangeVerdict::Explained || t.verdict == ChangeVerdict::Ambiguous) {
        EXPECT_EQ(change.moves, t.moves);
    }
    if (t.reason) {
        EXPECT_EQ(change.reason, t.reason);
    }
}

const Transition kTransitions[] = {
    {"Nothing", {"X.."}, {"X.."}, Stone::White, ChangeVerdict::Same, {}, nullptr, {}},
    {"OneMove", {"X.."}, {"X.O"}, Stone::White, ChangeVerdict::Explained, {at(0, 2)}, nullptr, {}},
    {"WrongColourAlone", {"X.."}, {"X.X"}, Stone::White, ChangeVerdict::Unexplained, {}, kReasonUnexplained, {}},
    {"Capture", {".X", "XO", ".X"}, {".X", "X.X", ".X"}, Stone::Black, ChangeVerdict::Explained, {at(1, 2)},
     nullptr, {}},
    {"CaptureStillOnTheBoard", {".X", "XO", ".X"}, {".X", "XOX", ".X"}, Stone::Black, ChangeVerdict::Explained,
     {at(1, 2)}, nullptr, {}},
    {"TwoMovesWithACapture", {".X", "XO", ".X"}, {".X", "X.X", ".X", "...O"}, Stone::Black,
     ChangeVerdict::Explained, {at(1, 2), at(3, 3)}, nullptr, {}},
    {"LateRemovalSeenAgain", {".X", "X.X", ".X"}, {".X", "XOX", ".X"}, Stone::White, ChangeVerdict::Same, {}, nullptr,
     {at(1, 1)}},
    {"LateRemovalThenTakenOff", {".X", "X.X", ".X"}, {".X", "X.X", ".X"}, Stone::White, ChangeVerdict::Same, {},
     nullptr, {at(1, 1)}},
    {"KoRetakeAtOnceIsRefused", {".XO", "X.XO", ".XO"}, {".XO", "XO.O", ".XO"}, Stone::White,
     ChangeVerdict::Unexplained, {}, kReasonVanished, {}, at(1, 1)},
    {"KoRetakeAfterAThreat", {".XO", "X.XO", ".XO", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", ""},
     {".XO", "XO.O", ".XO", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "..............X.O"},
     Stone::White, ChangeVerdict::Explained, {at(18, 16), at(18, 14), at(1, 1)}, nullptr, {}, at(1, 1)},
    // The white stone the ko took is remembered as still lying there: white's retake reads as it.
    {"KoTakenBackWhereTheStoneItTookIsRemembered", {".XO", "X.XO", ".XO"}, {".XO", "XO.O", ".XO"}, Stone::White,
     ChangeVerdict::Explained, {at(1, 1)}, nullptr, {at(1, 1)}},
    {"KoTakenBackAmongAThreatAndItsAnswer", {".XO", "X.XO", ".XO"},
     {".XO", "XO.O", ".XO", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "..............X.O"}, Stone::White,
     ChangeVerdict::Ambiguous, {at(1, 1), at(18, 14), at(18, 16)}, kReasonSeveral, {at(1, 1)}},
    // White plays elsewhere and black takes the ko back where the black stone white's ko took
    // is still remembered: black's retake reads as that stone, and white's ko stone is gone.
    {"KoTakenBackByTheOtherSideAfterAMoveElsewhere", {".XO", "XO.O", ".XO"},
     {".XO", "X.XO", ".XO", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "................O"},
     Stone::White, ChangeVerdict::Explained, {at(18, 16), at(1, 2)}, nullptr, {at(1, 2)}},
    // A stone no photograph showed, taken at once: a black move missed elsewhere, or misread,
    // would show the same, so the change is looked at.
    {"HiddenStoneCapturedAtOnce", {"..O", ".O"}, {"O.O", ".O"}, Stone::Black, ChangeVerdict::Ambiguous,
     {at(0, 1), at(0, 0)}, kReasonSeveral, {}},
    // White fills its own group's liberty, and black takes the whole group with a stone away
    // from white's: the photograph after shows neither white stone.
    {"HiddenStoneCapturedWithItsGroup", {".X.X", "XOO.X", ".XXX"}, {".X.X", "X..XX", ".XXX"}, Stone::White,
     ChangeVerdict::Ambiguous, {at(0, 2), at(1, 3)}, kReasonSeveral, {}},
    {"StoneVanished", {"X.O"}, {"..O"}, Stone::Black, ChangeVerdict::Unexplained, {}, kReasonVanished, {}},
    {"SuicideIsRefused", {".X", "X"}, {"OX", "X"}, Stone::White, ChangeVerdict::Unexplained, {}, kReasonUnexplained,
     {}},
    {"ThreeMovesInAnyOrder", {""}, {"X...O...X"}, Stone::Black, ChangeVerdict::Ambiguous, {at(0, 0), at(0, 4), at(0, 8)},
     kReasonSeveral, {}},
    {"TooMany", {""}, {"XOXOXOXO"}, Stone::Black, ChangeVerdict::Unexplained, {}, kReasonTooMany, {}},
};

INSTANTIATE_TEST_SUITE_P(Transitions, ExplainChangeTest, testing::ValuesIn(kTransitions),
                         [](const testing::TestParamInfo<Transition>& param) { return param.param.name; });

TEST(PlayLegalTest, KoPointIsSetOnlyForASingleStoneRetakeShape) {
    const GoBoard ko = boardOf({".XO", "X.XO", ".XO"});
    const std::optional<PlayedMove> take = playLegal(ko, Stone::White, at(1, 1));
    ASSERT_TRUE(take);
    EXPECT_EQ(take->captured, std::vector<int>{at(1, 2)});
    EXPECT_EQ(take->after.koPoint, at(1, 2));
    EXPECT_FALSE(playLegal(take->after, Stone::Black, at(1, 2)));

    // Two stones taken: no ko.
    const std::optional<PlayedMove> big = playLegal(boardOf({".OO", "OXX.", ".OO"}), Stone::White, at(1, 3));
    ASSERT_TRUE(big);
    EXPECT_EQ(big->captured.size(), 2u);
    EXPECT_EQ(big->after.koPoint, -1);
}

}  // namespace
}  // namespace kivo
