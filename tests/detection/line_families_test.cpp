// Vanishing points of drawn segment families: the board's two, and no star of lines that
// merely pass through one point among them.
#include <gtest/gtest.h>

#include <cmath>

#include <opencv2/core/utility.hpp>

#include "detection/line_segments.h"

namespace kivo {
namespace {

constexpr double kPi = 3.14159265358979323846;
const cv::Size kImage(800, 600);

// A piece of the line from a point towards vp, length long, starting at the point.
cv::Vec4f towards(const cv::Point2d& from, const cv::Point2d& vp, double length) {
    const cv::Point2d direction = (vp - from) / cv::norm(vp - from);
    const cv::Point2d to = from + direction * length;
    return {static_cast<float>(from.x), static_cast<float>(from.y), static_cast<float>(to.x), static_cast<float>(to.y)};
}

cv::Point2d pointOf(const cv::Vec3d& v) { return {v[0] / v[2], v[1] / v[2]}; }

const cv::Point2d columnsVp(400, -3000), rowsVp(6000, 320), star(430, 290);

// A board's two families, and spokes all round one point, each a little way out from it:
// they all pass through it.
std::vector<cv::Vec4f> boardAndStar() {
    std::vector<cv::Vec4f> found;
    for (int k = 0; k < 19; ++k) {
        for (int piece = 0; piece < 6; ++piece) {
            found.push_back(towards({150.0 + 25.0 * k, 520.0 - 70.0 * piece}, columnsVp, 40.0));
            found.push_back(towards({120.0 + 90.0 * piece, 90.0 + 22.0 * k}, rowsVp, 40.0));
        }
    }
    for (int k = 0; k < 48; ++k) {
        const double angle = 2.0 * kPi * k / 48;
        const cv::Point2d out(std::cos(angle), std::sin(angle));
        found.push_back(towards(star + out * 30.0, star + out * 1000.0, 60.0));
    }
    return found;
}

TEST(LineFamiliesTest, TheBoardsFamiliesAreFoundAndAStarOfLinesIsNot) {
    const DetectionOptions options;
    const SegmentSet set = segmentSetOf(boardAndStar(), kImage, options);
    const std::vector<LineFamily> families = findLineFamilies(set, options);
    ASSERT_GE(families.size(), 2u);
    auto angleTo = [&](const cv::Vec3d& vp, const cv::Point2d& truth) {
        const cv::Point2d centre(400, 300);
        const cv::Point2d seen = std::abs(vp[2]) < 1e-12 ? cv::Point2d(vp[0], vp[1]) : pointOf(vp) - centre;
        const cv::Point2d meant = truth - centre;
        const double cosine = std::abs(seen.dot(meant)) / (cv::norm(seen) * cv::norm(meant));
        return std::acos(std::min(1.0, cosine)) * 180.0 / kPi;
    };
    bool columns = false, rows = false;
    for (size_t k = 0; k < 2; ++k) {
        columns = columns || angleTo(families[k].vanishingPoint, columnsVp) < 0.5;
        rows = rows || angleTo(families[k].vanishingPoint, rowsVp) < 0.5;
    }
    EXPECT_TRUE(columns && rows);
    for (const LineFamily& family : families) {
        if (std::abs(family.vanishingPoint[2]) < 1e-12) continue;
        EXPECT_GT(cv::norm(pointOf(family.vanishingPoint) - star), 20.0) << "a star taken for a family";
    }
}

// A search asks for the families as it needs them, the last one first when it jumps ahead.
TEST(LineFamiliesTest, FamiliesAskedOutOfOrderAreTheOnesFoundInOrder) {
    const DetectionOptions options;
    const SegmentSet set = segmentSetOf(boardAndStar(), kImage, options);
    const std::vector<LineFamily> inOrder = findLineFamilies(set, options);
    ASSERT_GE(inOrder.size(), 3u);
    LineFamilies asked(set, options);
    EXPECT_EQ(asked.at(inOrder.size()), nullptr);
    for (size_t k = inOrder.size(); k-- > 0;) {
        const LineFamily* family = asked.at(k);
        ASSERT_NE(family, nullptr);
        EXPECT_EQ(family->members, inOrder[k].members) << "family " << k;
        EXPECT_EQ(family->vanishingPoint, inOrder[k].vanishingPoint) << "family " << k;
    }
}

// The trials are weighed on the threads there are: one thread finds the same families.
TEST(LineFamiliesTest, OneThreadFindsTheFamiliesManyDo) {
    const DetectionOptions options;
    const SegmentSet set = segmentSetOf(boardAndStar(), kImage, options);
    const std::vector<LineFamily> onMany = findLineFamilies(set, options);
    const int threads = cv::getNumThreads();
    cv::setNumThreads(1);
    const std::vector<LineFamily> onOne = findLineFamilies(set, options);
    cv::setNumThreads(threads);
    ASSERT_EQ(onOne.size(), onMany.size());
    for (size_t k = 0; k < onOne.size(); ++k) {
        EXPECT_EQ(onOne[k].members, onMany[k].members) << "family " << k;
        EXPECT_EQ(onOne[k].vanishingPoint, onMany[k].vanishingPoint) << "family " << k;
    }
}

}  // namespace
}  // namespace kivo
