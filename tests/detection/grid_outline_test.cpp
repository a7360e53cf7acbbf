// Another board is sought among the segments beyond the first: a line of the first board that
// runs out past its edge on both sides is not beyond it.
#include <gtest/gtest.h>

#include "detection/detection_options.h"
#include "detection/grid_outline.h"

namespace kivo {
namespace {

// A grid 10 pixels a spacing, its corner intersection at (100, 100): outer lines at 100 and 280.
const cv::Matx33d kGrid(10, 0, 100, 0, 10, 100, 0, 0, 1);

TEST(GridOutlineTest, OnlySegmentsClearOfTheGridAndItsMarginLieBeyondIt) {
    struct Case {
        const char* name;
        cv::Vec4f segment;
        bool beyond;
    };
    for (const Case& c : {Case{"inside", {120, 120, 260, 120}, false},
                          Case{"across, both ends outside", {40, 150, 340, 150}, false},
                          Case{"within the spacing's margin", {95, 120, 95, 260}, false},
                          Case{"one end inside", {200, 200, 400, 200}, false},
                          Case{"beyond the margin", {300, 100, 300, 280}, true},
                          Case{"far off", {500, 40, 700, 60}, true}}) {
        const SegmentSet set = segmentSetOf({c.segment, {500, 300, 700, 300}}, cv::Size(800, 600), DetectionOptions{});
        ASSERT_EQ(set.segments.size(), 2u) << c.name;
        const PartedSegments parted = partedByGrid(set, kGrid);
        EXPECT_EQ(parted.beyond.segments.size(), c.beyond ? 2u : 1u) << c.name;
        EXPECT_EQ(parted.on.segments.size(), c.beyond ? 0u : 1u) << c.name;
        const double length = cv::norm(cv::Point2f(c.segment[2], c.segment[3]) - cv::Point2f(c.segment[0], c.segment[1]));
        EXPECT_NEAR(parted.beyondShare, c.beyond ? 1.0 : 200.0 / (200.0 + length), 1e-6) << c.name;
    }
}

TEST(GridOutlineTest, GridsSideBySideDoNotOverlapButOneOverAnotherDoes) {
    EXPECT_FALSE(gridsOverlap(kGrid, cv::Matx33d(10, 0, 300, 0, 10, 100, 0, 0, 1)));
    EXPECT_TRUE(gridsOverlap(kGrid, cv::Matx33d(10, 0, 180, 0, 10, 150, 0, 0, 1)));
    // A small grid wholly within a large one: only the small one's middle lies on the other.
    EXPECT_TRUE(gridsOverlap(kGrid, cv::Matx33d(2, 0, 110, 0, 2, 110, 0, 0, 1)));
    EXPECT_NEAR(gridArea(kGrid), 180.0 * 180.0, 1e-3);
}

}  // namespace
}  // namespace kivo
