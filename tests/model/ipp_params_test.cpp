/*
 * Checks the values that make up one IPP: the 19 by 19 grid of cells, the brightness test on a
 * cell, the gamma table and the perspective transform. It also covers the table that holds the
 * IPPs and the search for the cell under a point. Added width enters the cells when they are
 * computed, while the offsets are applied later, at sampling and hit testing. Copies need care,
 * because plain assignment shares the matrices.
 */
#include "model/ipp_params.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

// Cells are numbered row by row, so 19 is the first cell of the second row. The last one, 360,
// starts at 19 + 34 * 18 = 631.
TEST(IppParamsTest, DefaultGridCellsAre34PixelsApart) {
    const IppParams ipp;
    EXPECT_TRUE(ipp.isUnset());
    EXPECT_TRUE(ipp.transform.empty());
    for (int k : {0, 1, 19, 180, 360}) {
        const CellRect& cell = ipp.cells[static_cast<size_t>(k)];
        EXPECT_EQ(cell.x, 19 + 34 * (k % 19)) << k;
        EXPECT_EQ(cell.y, 19 + 34 * (k / 19)) << k;
        EXPECT_FLOAT_EQ(cell.width, 34.0f);
        EXPECT_FLOAT_EQ(cell.height, 34.0f);
    }
    EXPECT_EQ(ipp.cells[360].x, 631);
    EXPECT_EQ(ipp.cells[360].y, 631);
}

TEST(IppParamsTest, AddedWidthWidensTheSpacing) {
    IppParams ipp;
    ipp.addWidth = 18;
    // Setting the width alone leaves the cells as they were. The 18 added pixels are shared by the
    // 18 gaps between the columns, which gives 34 + 1 = 35.
    ipp.computeCells();
    EXPECT_FLOAT_EQ(ipp.cells[1].width, 35.0f);
    EXPECT_EQ(ipp.cells[1].x, 53);  // truncate(35 + 36 - 17.5)
    EXPECT_FLOAT_EQ(ipp.cells[1].height, 34.0f);
}

cv::Mat uniform(int value) {
    return cv::Mat(kBoardImageSize, kBoardImageSize, CV_8UC1, cv::Scalar(value));
}

TEST(IppParamsTest, CellMeanDividesByTheSpans) {
    const IppParams ipp;
    // Cell 0 sums rows and columns 27..44 (18 x 18 pixels) and divides by 17 x 17.
    EXPECT_FALSE(ipp.cellMeanAtMost(uniform(100), 0, 111));
    // 100 * 324 / 289 is 112.1 and counts as 112. In the same way 255 gives 285, so this mean can
    // exceed the largest pixel value, and limits must be chosen with that in mind.
    EXPECT_TRUE(ipp.cellMeanAtMost(uniform(100), 0, 112));
    EXPECT_FALSE(ipp.cellMeanAtMost(uniform(255), 0, 284));
    EXPECT_TRUE(ipp.cellMeanAtMost(uniform(255), 0, 285));
    EXPECT_TRUE(ipp.cellMeanAtMost(uniform(0), 0, 0));
}

TEST(IppParamsTest, CellMeanSamplesTheInnerHalfOnly) {
    const IppParams ipp;
    cv::Mat image = uniform(0);
    // Columns 27..44 of rows 27..44 are the inner half of cell 0; light only column 26.
    image.col(26).setTo(255);
    EXPECT_TRUE(ipp.cellMeanAtMost(image, 0, 0));
    image.col(27).setTo(255);
    // One lit column adds 18 * 255 = 4590, which is 15 after the division by 289 and so above the
    // limit of 0.
    EXPECT_FALSE(ipp.cellMeanAtMost(image, 0, 0));
}

TEST(IppParamsTest, OffsetMovesTheSampledColumns) {
    IppParams ipp;
    ipp.offsetX = 5;
    cv::Mat image = uniform(0);
    // colRange leaves out its end, so columns 27 to 31 are lit. With the offset of 5 the sampled
    // columns are 32 to 49.
    image.colRange(27, 32).setTo(255);  // sampled without the offset, not with it
    EXPECT_TRUE(ipp.cellMeanAtMost(image, 0, 0));
    image.col(49).setTo(255);  // the last sampled column with the offset
    EXPECT_FALSE(ipp.cellMeanAtMost(image, 0, 0));
    // The offset never enters the stored rectangle; code that reads the cells must add it.
    EXPECT_EQ(ipp.cells[0].x, 19);
}

TEST(IppParamsTest, CellsOutsideTheImageOrWithoutSpanAreSafe) {
    IppParams ipp;
    ipp.offsetX = 600;
    ipp.offsetY = 600;
    // The last cell lies far outside; what is outside counts as black.
    EXPECT_TRUE(ipp.cellMeanAtMost(uniform(255), 360, 0));
    // Now cell 0 lies to the left of the image, at negative columns.
    ipp.offsetX = -700;
    EXPECT_TRUE(ipp.cellMeanAtMost(uniform(255), 0, 0));

    IppParams narrow;
    narrow.addWidth = -600;  // spacing 0.67 pixels: the inner half has no span
    narrow.computeCells();
    // Even a black image under the highest limit gives false, because there is no span to divide
    // by.
    EXPECT_FALSE(narrow.cellMeanAtMost(uniform(0), 5, 255));
    EXPECT_FALSE(narrow.cellMeanAtMost(uniform(0), -1, 255));
}

struct GammaCase {
    int gamma;
    int input;
    int output;
};

// The entries follow 255 * (input / 255) ^ (100 / gamma), rounded. Gamma 200 takes the square
// root, so 64 becomes 127.7 and then 128; gamma 50 squares, so 64 becomes 16.
TEST(IppParamsTest, GammaTableValues) {
    const GammaCase cases[] = {{100, 64, 64}, {100, 128, 128}, {200, 64, 128}, {200, 128, 181},
                               {50, 64, 16},   {50, 128, 64},   {300, 0, 0},    {1, 255, 255},
                               {1, 128, 0}, {1, 254, 172}};
    // One object serves the whole table: each setGamma starts from the input values, not from the
    // previous curve.
    IppParams ipp;
    for (const GammaCase& c : cases) {
        ipp.setGamma(c.gamma);
        EXPECT_EQ(ipp.gammaLut.at<uchar>(c.input), c.output)
            << "gamma " << c.gamma << " entry " << c.input;
    }
}

TEST(IppParamsTest, AssignmentSharesMatricesAndCopyIntoClonesThem) {
    IppParams source;
    source.setCorners({cv::Point2f(100, 900), cv::Point2f(120, 100), cv::Point2f(1500, 110),
                       cv::Point2f(1480, 880)});
    IppParams shared;
    // Assigning to an existing object tests the assignment operator; an initialiser would call the
    // copy constructor.
    shared = source;
    IppParams cloned;
    source.copyInto(cloned);

    // setGamma writes into the existing table instead of allocating one, so the change reaches the
    // object that shares it.
    source.setGamma(200);
    source.transform.at<double>(0, 0) = 42.0;
    EXPECT_EQ(shared.gammaLut.at<uchar>(64), 128);
    EXPECT_EQ(shared.transform.at<double>(0, 0), 42.0);
    EXPECT_EQ(cloned.gammaLut.at<uchar>(64), 64);
    EXPECT_NE(cloned.transform.at<double>(0, 0), 42.0);
    EXPECT_EQ(cloned.gamma, 100);
}

TEST(IppParamsTest, TransformMapsCornersOntoTargets) {
    IppParams ipp;
    // The corners run from bottom left over top left and top right to bottom right, and the
    // targets use the same order.
    const std::array<cv::Point2f, 4> picked = {cv::Point2f(100, 900), cv::Point2f(120, 100),
                                               cv::Point2f(1500, 110), cv::Point2f(1480, 880)};
    ipp.setCorners(picked);
    std::vector<cv::Point2f> mapped;
    cv::perspectiveTransform(std::vector<cv::Point2f>(picked.begin(), picked.end()), mapped,
                             ipp.transform);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(mapped[i].x, targetCorners()[i].x, 1e-3);
        EXPECT_NEAR(mapped[i].y, targetCorners()[i].y, 1e-3);
    }
}

// resetGrid clears the offset but leaves gamma alone. The table's reset goes further: it unsets
// the corners and puts gamma back to 100, yet thresholds such as the black level survive both.
TEST(IppParamsTest, ResetsKeepThresholds) {
    IppParams ipp;
    ipp.intrusionCount = 30;
    ipp.setGamma(180);
    ipp.offsetX = 4;
    ipp.resetGrid();
    EXPECT_EQ(ipp.offsetX, 0);
    EXPECT_EQ(ipp.intrusionCount, 30);
    EXPECT_EQ(ipp.gamma, 180);

    IppTable table;
    table.at(3).setCorners({cv::Point2f(0, 0), cv::Point2f(0, 0), cv::Point2f(5, 0),
                            cv::Point2f(5, 5)});
    table.at(3).blackLevel = 99;
    table.at(3).setGamma(150);
    EXPECT_FALSE(table.at(3).isUnset());  // corners at (0, 0) count as set
    table.reset();
    EXPECT_TRUE(table.at(3).isUnset());
    EXPECT_EQ(table.at(3).corners[0].y, 0.0f);
    EXPECT_EQ(table.at(3).blackLevel, 99);
    EXPECT_EQ(table.at(3).gamma, 100);
}

// at() throws for a bad index, while usable() answers with null for a bad index and for an unset
// slot alike.
TEST(IppTableTest, IndicesOutsideTheTableAreRefused) {
    IppTable table;
    EXPECT_THROW(table.at(-1), IppIndexError);
    EXPECT_THROW(table.at(20), IppIndexError);
    EXPECT_EQ(table.usable(-1), nullptr);
    EXPECT_EQ(table.usable(0), nullptr);  // unset
    table.at(0).setCorners({cv::Point2f(1, 9), cv::Point2f(1, 1), cv::Point2f(9, 1),
                            cv::Point2f(9, 9)});
    // The pointer leads into the table itself, not to a copy.
    EXPECT_EQ(table.usable(0), &table.at(0));
    EXPECT_TRUE(table.baseIsSet());
}

struct HitCase {
    double x, y;
    int expected;  // -1: nothing
    int offsetX;
};

// A cell includes its left and top edge and excludes the right and bottom one: x = 53 belongs to
// cell 1, 52.999 to cell 0. The last cell ends at 631 + 34 = 665, so that point hits nothing. An
// offset of 5 moves the edges along, to 24 and 58.
TEST(HitCellTest, BoundsFollowTheCellRectangles) {
    const HitCase cases[] = {{53, 19, 1, 0},  {52.0, 19, 0, 0}, {52.999, 52.999, 0, 0},
                             {10, 10, -1, 0}, {18.9, 19, -1, 0}, {665, 665, -1, 0},
                             {24, 19, 0, 5},  {57.9, 19, 0, 5}, {58, 19, 1, 5}, {23, 19, -1, 5}};
    for (const HitCase& c : cases) {
        IppParams ipp;
        ipp.offsetX = c.offsetX;
        const std::optional<int> hit = hitCell(ipp, c.x, c.y);
        EXPECT_EQ(hit.value_or(-1), c.expected) << c.x << "," << c.y << " offset " << c.offsetX;
    }
}

}  // namespace
}  // namespace kivo
