// A board found again keeps the orientation its IPP was set in, and how far it moved; a board
// found wholly apart from the IPP's is another one.
#include <gtest/gtest.h>

#include <cmath>

#include "detection/line_board.h"

namespace kivo {
namespace {

TEST(LineBoardTest, FoundCornersTakeTheRoundOfTheIpp) {
    // The IPP was set with the board turned: its first corner is the screen's top-right.
    const std::array<cv::Point2f, 4> ipp = {cv::Point2f(900, 100), cv::Point2f(900, 700), cv::Point2f(100, 700),
                                            cv::Point2f(100, 100)};
    // Found a little moved, in the screen's order (bottom-left first).
    const std::array<cv::Point2f, 4> found = {cv::Point2f(110, 712), cv::Point2f(108, 110), cv::Point2f(905, 108),
                                              cv::Point2f(912, 706)};
    const std::array<cv::Point2f, 4> round = inRoundOf(found, ipp);
    EXPECT_EQ(round[0], found[2]);
    EXPECT_EQ(round[1], found[3]);
    EXPECT_EQ(round[2], found[0]);
    EXPECT_EQ(round[3], found[1]);
    // The largest move, at the bottom-left, over the spacing of the IPP's shorter side.
    EXPECT_NEAR(cornersMove(ipp, round), std::hypot(10.0, 12.0) / (600.0 / 18), 1e-3);
    EXPECT_EQ(cornersMove(ipp, ipp), 0.0);
}

TEST(LineBoardTest, AKnockedBoardOverlapsWhereItWasButTheNextTablesDoesNot) {
    const std::array<cv::Point2f, 4> ipp = {cv::Point2f(100, 700), cv::Point2f(120, 100), cv::Point2f(700, 110),
                                            cv::Point2f(720, 690)};
    // Turned, moved by a third of the board and brought nearer.
    const std::array<cv::Point2f, 4> knocked = {cv::Point2f(250, 760), cv::Point2f(330, 80), cv::Point2f(1000, 130),
                                                cv::Point2f(980, 800)};
    // The next table's, a little turned, beside the board.
    const std::array<cv::Point2f, 4> beside = {cv::Point2f(820, 690), cv::Point2f(860, 100), cv::Point2f(1400, 160),
                                               cv::Point2f(1380, 740)};
    // A small board wholly within the IPP's: the middles fall within one of them only.
    const std::array<cv::Point2f, 4> within = {cv::Point2f(150, 300), cv::Point2f(150, 150), cv::Point2f(300, 150),
                                               cv::Point2f(300, 300)};
    EXPECT_TRUE(boardsOverlap(ipp, knocked));
    EXPECT_TRUE(boardsOverlap(ipp, within));
    EXPECT_FALSE(boardsOverlap(ipp, beside));
}

// Late in a game from beside, stones over the near edge may let the finder put the grid a
// line further on: its corners lie on the board's crossings, one line down. A camera nudged
// puts them between crossings. A camera knocked round by six degrees can leave each corner
// near a crossing too, but one, two and three lines off in turn: its sides cross the lines.
TEST(LineBoardTest, TheSameBoardFoundALineOffLiesOnItsLines) {
    const std::array<cv::Point2f, 4> ipp = {cv::Point2f(159, 679), cv::Point2f(282, 183), cv::Point2f(761, 162),
                                            cv::Point2f(926, 645)};
    const std::array<cv::Point2f, 4> lineDown = {cv::Point2f(148, 725), cv::Point2f(277, 201), cv::Point2f(767, 179),
                                                 cv::Point2f(942, 689)};
    std::array<cv::Point2f, 4> nudged = ipp;
    for (cv::Point2f& corner : nudged) corner += cv::Point2f(12, 9);
    EXPECT_TRUE(onLinesOf(ipp, lineDown));
    EXPECT_FALSE(onLinesOf(ipp, nudged));
    EXPECT_FALSE(onLinesOf(ipp, ipp));
    const std::array<cv::Point2f, 4> before = {cv::Point2f(551, 928), cv::Point2f(590, 162), cv::Point2f(1337, 154),
                                               cv::Point2f(1363, 932)};
    const std::array<cv::Point2f, 4> turned = {cv::Point2f(593.4f, 889.6f), cv::Point2f(719.0f, 122.9f),
                                               cv::Point2f(1471.8f, 199.3f), cv::Point2f(1410.3f, 984.7f)};
    EXPECT_FALSE(onLinesOf(before, turned));
}

// Late in a game from beside, the finder may place the corner in a crowd a fraction of a spacing
// off while the other three stay where they are: no camera moves one corner alone. A camera
// nudged or knocked moves them all.
TEST(LineBoardTest, OneCornerFoundOffAloneIsToldFromAMove) {
    const std::array<cv::Point2f, 4> ipp = {cv::Point2f(199, 657), cv::Point2f(363, 179), cv::Point2f(977, 152),
                                            cv::Point2f(1181, 614)};
    const std::array<cv::Point2f, 4> cornerOff = {cv::Point2f(200, 658), cv::Point2f(363, 178), cv::Point2f(977, 153),
                                                  cv::Point2f(1160, 611)};
    std::array<cv::Point2f, 4> nudged = ipp;
    for (cv::Point2f& corner : nudged) corner += cv::Point2f(12, 9);
    std::array<cv::Point2f, 4> twoOff = cornerOff;
    twoOff[2] += cv::Point2f(-14, 4);
    EXPECT_TRUE(oneCornerAlone(ipp, cornerOff));
    EXPECT_FALSE(oneCornerAlone(ipp, nudged));
    EXPECT_FALSE(oneCornerAlone(ipp, twoOff));
    EXPECT_FALSE(oneCornerAlone(ipp, ipp));
}

}  // namespace
}  // namespace kivo
