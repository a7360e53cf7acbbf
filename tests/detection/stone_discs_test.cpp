// Stones told from the grid lines and the board's dark side, on a small drawn board
// straightened at 24 pixels a spacing, seen from above and with the stones' tops leaning.
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "detection/stone_discs.h"

namespace kivo {
namespace {

constexpr int kSpacing = 24;
constexpr int kLines = 7;

cv::Point2d intersection(double column, double row) { return {(column + 1) * kSpacing, (row + 1) * kSpacing}; }

// Wood with grid lines; black stones on the middle row, white ones on the row below, the
// side of the board, dark, a spacing beyond its last row.
cv::Mat drawnBoard(double lean) {
    cv::Mat board(kSpacing * (kLines + 2), kSpacing * (kLines + 2), CV_8U, cv::Scalar(170));
    for (int k = 0; k < kLines; ++k) {
        cv::line(board, intersection(k, 0), intersection(k, kLines - 1), cv::Scalar(60), 2);
        cv::line(board, intersection(0, k), intersection(kLines - 1, k), cv::Scalar(60), 2);
    }
    const cv::Point2d leanBy(lean * kSpacing, -lean * kSpacing);
    for (int column = 1; column < kLines - 1; ++column) {
        cv::circle(board, intersection(column, 3) + leanBy, kSpacing * 47 / 100, cv::Scalar(35), cv::FILLED, cv::LINE_AA);
        cv::circle(board, intersection(column, 4) + leanBy, kSpacing * 47 / 100, cv::Scalar(235), cv::FILLED, cv::LINE_AA);
    }
    cv::rectangle(board, cv::Point(0, static_cast<int>(intersection(0, kLines - 0.4).y)),
                  cv::Point(board.cols - 1, static_cast<int>(intersection(0, kLines - 0.1).y)), cv::Scalar(30), cv::FILLED);
    return board;
}

TEST(StoneDiscsTest, StonesStandOnIntersectionsOnly) {
    for (const double lean : {0.0, 0.2}) {
        const StoneDiscs discs(drawnBoard(lean));
        struct Case {
            cv::Point2d at;
            bool stone;
            const char* what;
        };
        const Case cases[] = {
            {intersection(2, 3), true, "a black stone"},
            {intersection(3, 4), true, "a white stone"},
            {intersection(3, 1), false, "an empty intersection"},
            {intersection(0, 0), false, "the grid's corner"},
            {intersection(3, 2), false, "an empty intersection beside the stones"},
            {intersection(3, kLines - 0.25), false, "the board's dark side"},
        };
        for (const Case& c : cases) EXPECT_EQ(discs.at(c.at, kSpacing).has_value(), c.stone) << c.what << ", lean " << lean;
    }
}

}  // namespace
}  // namespace kivo
