// Noticing a moved board: the grid's alignment with an IPP, and when misalignment counts.
#include <gtest/gtest.h>

#include "analysis/board_image.h"
#include "detection/board_motion.h"
#include "render/board_renderer.h"

namespace kivo {
namespace {

// The straightened board of a rendered photograph whose board lies shifted by shift
// spacings to the right of where the IPP was set, and turned about its centre so that its
// corners move by turn spacings. A full board has stones on two points in three.
cv::Mat boardShiftedBy(double shift, render::HandKind hand = render::HandKind::None, double turn = 0.0, bool full = false) {
    const cv::Size size(1000, 750);
    render::RenderOptions options = render::defaultOptions(size, 4);
    IppParams ipp;
    ipp.setCorners(options.corners);
    const float spacing = static_cast<float>(cv::norm(options.corners[2] - options.corners[1]) / 18);
    const cv::Point2f centre = (options.corners[0] + options.corners[1] + options.corners[2] + options.corners[3]) * 0.25f;
    for (cv::Point2f& corner : options.corners) {
        const cv::Point2f out = corner - centre;
        const float angle = static_cast<float>(turn) * spacing / static_cast<float>(cv::norm(out));
        corner = centre + cv::Point2f(out.x * std::cos(angle) - out.y * std::sin(angle), out.x * std::sin(angle) + out.y * std::cos(angle));
        corner.x += static_cast<float>(shift) * spacing;
    }
    options.hand = hand;
    render::Position position = render::emptyPosition();
    for (const char* point : {"pd", "dp", "dd", "pp", "jj", "kk"}) render::playMove(position, 'B', render::pointIndex(point));
    for (int point = 0; full && point < kIntersections; ++point) {
        if (point % 3 != 2) position[static_cast<size_t>(point)] = (point / 19 + point) % 2 ? 'B' : 'W';
    }
    return warpBoard(render::renderPhoto(position, options), ipp);
}

TEST(GridAlignmentTest, OnTheLinesOnlyWhereTheIppPutsThem) {
    const CameraWatchOptions watch;
    EXPECT_GT(*gridFit(boardShiftedBy(0.0)).whole, 0.8);
    EXPECT_GT(*gridFit(boardShiftedBy(0.0, render::HandKind::Full)).whole, 0.8);
    EXPECT_GT(*gridFit(boardShiftedBy(0.1)).whole, watch.misaligned);
    // A move by whole spacings puts the lines back on the grid; knocks also turn the board.
    for (double shift : {0.3, 0.5, 1.5, 2.4}) EXPECT_LT(*gridFit(boardShiftedBy(shift)).whole, watch.misaligned) << shift;
    // Nothing to tell on a board that shows no line at all.
    EXPECT_FALSE(gridFit(cv::Mat(684, 684, CV_8UC3, cv::Scalar(120, 180, 220))).whole.has_value());
}

// A camera turned a little leaves the middle of the grid on the lines and a corner off
// them: the worst corner tells it; a hand, fingertips or a board full of stones do not take
// it there, nor does a shift by a tenth of a spacing, which the reading bears.
TEST(GridAlignmentTest, TheWorstCornerTellsABoardTurnedALittle) {
    const CameraWatchOptions watch;
    const GridFit turned = gridFit(boardShiftedBy(0.0, render::HandKind::None, 0.3));
    EXPECT_GT(*turned.whole, watch.misaligned);
    EXPECT_LT(*turned.worstCorner, watch.seekBelow);
    for (render::HandKind hand : {render::HandKind::None, render::HandKind::Full, render::HandKind::Fingers}) {
        EXPECT_GE(*gridFit(boardShiftedBy(0.0, hand)).worstCorner, watch.seekBelow) << static_cast<int>(hand);
    }
    EXPECT_GE(*gridFit(boardShiftedBy(0.0, render::HandKind::None, 0.0, true)).worstCorner, watch.seekBelow);
    EXPECT_GE(*gridFit(boardShiftedBy(0.1)).worstCorner, watch.seekBelow);
    EXPECT_FALSE(gridFit(cv::Mat(684, 684, CV_8UC3, cv::Scalar(120, 180, 220))).worstCorner.has_value());
}

TEST(CameraWatchTest, MovedOnlyAfterARunOfMisalignedPhotographs) {
    struct Case {
        std::vector<double> alignments;  // lines 10, 11, ...
        std::optional<int> moved;
    };
    const std::vector<Case> cases = {
        {{0.9, 0.9, 0.9, 0.9}, std::nullopt},
        {{0.9, 0.1, 0.1, 0.9, 0.1}, std::nullopt},  // a hand for two photographs
        {{0.9, 0.1, 0.0, -0.2}, 11},
        {{0.1, 0.1, 0.9, 0.1, 0.1, 0.1, 0.1}, 13},
        // Late in a game seen from beside, the stones hide more of the lines photograph after
        // photograph; a moved board leaves them at once.
        {{0.33, 0.32, 0.3, 0.29, 0.27, 0.24, 0.23, 0.22, 0.22}, std::nullopt},
        {{0.33, 0.32, 0.3, 0.29, 0.05, 0.02, 0.0}, 14},
    };
    for (const Case& c : cases) {
        CameraWatch watch;
        for (size_t k = 0; k < c.alignments.size(); ++k) watch.observe(10 + static_cast<int>(k), c.alignments[k]);
        EXPECT_EQ(watch.movedAt(), c.moved);
        watch.restart();
        EXPECT_FALSE(watch.movedAt().has_value());
    }
}

}  // namespace
}  // namespace kivo
