/*
 * Checks the three status texts and the slider position, both computed from the raw list lines and
 * the current index. Figures for the game need a start marker with an end marker after it; the
 * counts over the whole list do not.
 */
#include "model/list_summary.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

TEST(StatusLinesTest, ValidRangeWithMovesOnTheCurrentLine) {
    const std::vector<std::string> lines = {
        " x   a.jpg; 0; 0,;",       " x   b.jpg; 0; 0,;",       "{    c.jpg; 0; 1,  10,;",
        "     d.jpg; 0; 1,  11,;",  "     e.jpg; 0; 1,  12,;",  "     f.jpg; 0; 2,  13,  14,;",
        " x   g.jpg; 0; 0,;",       "     h.jpg; 0; 1,  15,;",  " x   i.jpg; 0; 0,;",
        "}    j.jpg; 0; 0,;",       "     k.jpg; 0; 3,   1,   2,   3,;"};
    const StatusLines status = statusLines(lines, 5);
    EXPECT_EQ(status.position, "現局面：   4～   5手( 2) / 総   6手");
    EXPECT_EQ(status.rangeCounts, "画像数(譜) SL[   6], RJ[   2] / ALL[   8] / 現[   4]");
    EXPECT_EQ(status.allCounts, "画像数(全) SL[   7], RJ[   4] / ALL[  11] / 現[   5]");

    const StatusLines noMoves = statusLines(lines, 6);
    EXPECT_EQ(noMoves.position, "現局面：-- ～   5手( 0) / 総   6手");
}

TEST(StatusLinesTest, InvalidRangeShowsDashes) {
    // The first list has no end marker, the second has the end before the start.
    const std::vector<std::vector<std::string>> lists = {
        {"{    a.jpg; 0; 1,  10,;", "     b.jpg; 0; 2,  11,  12,;"},
        {"}    a.jpg; 0; 1,  10,;", "{    b.jpg; 0; 2,  11,  12,;"},
    };
    for (const auto& lines : lists) {
        const StatusLines status = statusLines(lines, 1);
        EXPECT_EQ(status.position, "現局面：-- ～ -- 手( 2) / 総 -- 手");
        EXPECT_EQ(status.rangeCounts, "画像数(譜) SL[ -- ], RJ[ -- ] / ALL[ -- ] / 現[ -- ]");
        EXPECT_EQ(status.allCounts, "画像数(全) SL[   2], RJ[   0] / ALL[   2] / 現[   1]");
    }
    EXPECT_EQ(statusLines({}, -1).allCounts, "画像数(全) SL[   0], RJ[   0] / ALL[   0] / 現[  -1]");
}

TEST(SliderPositionTest, PlaceAmongTheSelLines) {
    const std::vector<std::string> lines = {"     a;0;", " x   b;0;", "     c;0;", "     d;0;",
                                            " x   e;0;", "     f;0;"};
    EXPECT_EQ(sliderPosition(lines, 0), 0);
    EXPECT_EQ(sliderPosition(lines, 3), 500);
    EXPECT_EQ(sliderPosition(lines, -1), 0);
    // Without a SEL line there is no position, which differs from position 0.
    EXPECT_EQ(sliderPosition({" x   a;0;"}, 0), std::nullopt);
}

}  // namespace
}  // namespace kivo
