// A comb found at half the grid's spacing on a crowded board, its teeth on the lines and on
// the crevices between the stones, is taken at the grid's spacing on the lines' teeth; combs
// on the grid stay as found, crowded or not.
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "detection/crowded_combs.h"

namespace kivo {
namespace {

constexpr int kSpacing = 30;
constexpr int kBorder = 40;

double linePosition(int line) { return kBorder + line * kSpacing; }

// Wood and grid lines; three points in four hold a stone, black and white in runs.
cv::Mat drawnBoard(bool crowded) {
    const int side = 2 * kBorder + (kGridLines - 1) * kSpacing;
    cv::Mat board(side, side, CV_8U, cv::Scalar(170));
    for (int k = 0; k < kGridLines; ++k) {
        cv::line(board, {static_cast<int>(linePosition(k)), kBorder}, {static_cast<int>(linePosition(k)), side - kBorder}, cv::Scalar(60), 2);
        cv::line(board, {kBorder, static_cast<int>(linePosition(k))}, {side - kBorder, static_cast<int>(linePosition(k))}, cv::Scalar(60), 2);
    }
    for (int k = 0; crowded && k < kGridLines * kGridLines; ++k) {
        if (k % 4 == 3) continue;
        const cv::Point centre(static_cast<int>(linePosition(k % kGridLines)), static_cast<int>(linePosition(k / kGridLines)));
        cv::circle(board, centre, kSpacing * 47 / 100, cv::Scalar(k / 7 % 2 == 0 ? 30 : 235), cv::FILLED, cv::LINE_AA);
    }
    return board;
}

TEST(CrowdedCombsTest, AHalfSpacedCombIsTakenOnTheLinesTeeth) {
    const Comb half{linePosition(0), kSpacing / 2.0, 1.0};
    const Comb halfFromACrevice{linePosition(0) - kSpacing / 2.0, kSpacing / 2.0, 1.0};
    // A half-spaced comb covers half the board, here the far half; taken at the grid's spacing it
    // covers the whole board, not the board's far half and as much beyond it.
    const Comb halfOverTheFarHalf{linePosition(9), kSpacing / 2.0, 1.0};
    for (const Comb& found : {half, halfFromACrevice, halfOverTheFarHalf}) {
        const auto [columns, rows] = combsOnStones(drawnBoard(true), found, found);
        for (const Comb& comb : {columns, rows}) {
            EXPECT_DOUBLE_EQ(comb.spacing, kSpacing) << "found from " << found.first;
            EXPECT_DOUBLE_EQ(comb.first, linePosition(0)) << "found from " << found.first;
        }
    }
}

TEST(CrowdedCombsTest, CombsOnTheGridStayAsFound) {
    const Comb grid{linePosition(0), kSpacing, 1.0};
    for (const bool crowded : {false, true}) {
        const auto [columns, rows] = combsOnStones(drawnBoard(crowded), grid, grid);
        EXPECT_DOUBLE_EQ(columns.spacing, kSpacing) << "crowded " << crowded;
        EXPECT_DOUBLE_EQ(rows.spacing, kSpacing) << "crowded " << crowded;
    }
}

}  // namespace
}  // namespace kivo
