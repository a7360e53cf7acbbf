// The grid pulled onto the board's lines from a start whole lines off, over a busy table:
// it walks line by line until the lines stop at its edges, however far that is.
#include <gtest/gtest.h>

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

#include "detection/corner_error.h"
#include "detection/grid_refinement.h"
#include "render/board_renderer.h"

namespace kivo {
namespace {

std::array<cv::Point2f, 4> cornersOf(const cv::Matx33d& gridToImage) {
    std::array<cv::Point2f, 4> corners;
    const cv::Point2d grid[4] = {{0, 18}, {0, 0}, {18, 0}, {18, 18}};
    for (size_t k = 0; k < 4; ++k) {
        const cv::Vec3d p = gridToImage * cv::Vec3d(grid[k].x, grid[k].y, 1.0);
        corners[k] = cv::Point2f(static_cast<float>(p[0] / p[2]), static_cast<float>(p[1] / p[2]));
    }
    return corners;
}

// The true grid of the rendered board: columns from left to right, rows from the top.
cv::Matx33d trueGrid(const std::array<cv::Point2f, 4>& corners) {
    const std::vector<cv::Point2f> grid = {{0, 18}, {0, 0}, {18, 0}, {18, 18}};
    return cv::Matx33d(cv::getPerspectiveTransform(grid, std::vector<cv::Point2f>(corners.begin(), corners.end())));
}

TEST(GridRefinementTest, AStartManyLinesOffEndsOnTheBoard) {
    const cv::Size size(1600, 1200);
    render::RenderOptions options = render::defaultOptions(size, 5);
    // A small board in the middle of a busy table, so that the grid started off it lies
    // over paper and pens.
    const cv::Point2f centre(800, 600);
    for (cv::Point2f& corner : options.corners) corner = centre + (corner - centre) * 0.6f;
    options.clutter = true;
    cv::Mat grey;
    cv::cvtColor(render::renderPhoto(render::emptyPosition(), options), grey, cv::COLOR_BGR2GRAY);
    const cv::Matx33d truth = trueGrid(options.corners);
    for (const cv::Point2d offset : {cv::Point2d(9, 0), cv::Point2d(0, -8), cv::Point2d(-10, 3)}) {
        const cv::Matx33d start = truth * cv::Matx33d(1, 0, offset.x, 0, 1, offset.y, 0, 0, 1);
        const std::optional<GridFit> fit = refineGrid(grey, start, DetectionOptions{});
        ASSERT_TRUE(fit.has_value()) << "started " << offset << " lines off";
        EXPECT_LT(testing_support::worstCornerError(cornersOf(fit->gridToImage), options.corners), 0.25)
            << "started " << offset << " lines off, confidence " << fit->confidence;
    }
}

TEST(GridRefinementTest, NothingSeemsToRunOnPastThePhotographsEdge) {
    // A board cut by the photograph's left edge through its third column: beyond the edge
    // there is nothing to see, and the row lines that reach it must not seem to run on.
    const cv::Size size(1200, 900);
    render::RenderOptions options = render::defaultOptions(size, 9);
    options.corners = render::framedCorners(render::Framing::Filling, size);
    cv::Mat grey;
    cv::cvtColor(render::renderPhoto(render::emptyPosition(), options), grey, cv::COLOR_BGR2GRAY);
    const cv::Matx33d truth = trueGrid(options.corners);
    const cv::Vec3d third = truth * cv::Vec3d(2.5, 9, 1);
    const int cut = static_cast<int>(third[0] / third[2]);
    const cv::Mat photo = grey.colRange(cut, grey.cols);
    const cv::Matx33d inPhoto = cv::Matx33d(1, 0, -cut, 0, 1, 0, 0, 0, 1) * truth;
    auto columnAt = [](const cv::Matx33d& gridToImage, double column) {
        const cv::Vec3d p = gridToImage * cv::Vec3d(column, 9, 1);
        return p[0] / p[2];
    };
    const double spacing = columnAt(inPhoto, 1) - columnAt(inPhoto, 0);
    // Started on the board or further off, the grid is found where it is, its first
    // columns beyond the edge; it does not walk on into the nothing there.
    for (const double offset : {0.0, -2.0}) {
        const std::optional<GridFit> fit = refineGrid(photo, inPhoto * cv::Matx33d(1, 0, offset, 0, 1, 0, 0, 0, 1), DetectionOptions{});
        ASSERT_TRUE(fit.has_value()) << "started " << offset << " lines off";
        EXPECT_NEAR(columnAt(fit->gridToImage, 0), columnAt(inPhoto, 0), spacing / 4)
            << "started " << offset << " lines off, confidence " << fit->confidence;
    }
}

TEST(GridRefinementTest, ACrowdedBoardIsNotTakenALineOff) {
    // Three points in four hold a stone: few pieces of line show, and the board's dark side
    // beyond its last row passes for one more line. The stones stand on the board's own
    // intersections only, so a grid slipped one line past an edge is called back.
    const cv::Size size(1600, 1200);
    render::RenderOptions options = render::defaultOptions(size, 26);
    options.corners = render::framedCorners(render::Framing::Centred, size);
    options.woodTable = true;
    cv::Mat grey;
    cv::cvtColor(render::renderPhoto(render::crowdedPosition(5, 0.75), options), grey, cv::COLOR_BGR2GRAY);
    const cv::Matx33d truth = trueGrid(options.corners);
    for (const cv::Point2d offset : {cv::Point2d(0, 1), cv::Point2d(0, -1), cv::Point2d(1, 0), cv::Point2d(-1, 0)}) {
        const cv::Matx33d start = truth * cv::Matx33d(1, 0, offset.x, 0, 1, offset.y, 0, 0, 1);
        const std::optional<GridFit> fit = refineGrid(grey, start, DetectionOptions{});
        ASSERT_TRUE(fit.has_value()) << "started " << offset << " lines off";
        EXPECT_LT(testing_support::worstCornerError(cornersOf(fit->gridToImage), options.corners), 0.25)
            << "started " << offset << " lines off, confidence " << fit->confidence;
    }
}

TEST(GridRefinementTest, ATableWhoseGrainRunsAlongTheColumnsIsNotTakenForMoreRows) {
    // The stripes of a wooden table running the columns' way pass, here and there, for column
    // lines running on past the board's edge, as many as the board's own past its far end,
    // where stones hide them. A grid started two or three rows off over the table settled
    // there; the board's margin, where the lines stop, lies inside it and calls it back.
    struct Scene {
        std::uint64_t seed;
        double lean, fill;
    };
    const cv::Size size(4000, 3000);
    for (const Scene scene : {Scene{1, 0.35, 0.5}, Scene{2, 0.0, 0.7}}) {
        render::RenderOptions options = render::defaultOptions(size, scene.seed);
        options.corners = render::framedCorners(render::Framing::Centred, size);
        options.woodTable = true;
        options.stoneLean = scene.lean;
        cv::Mat grey;
        cv::cvtColor(render::renderPhoto(render::crowdedPosition(scene.seed, scene.fill), options), grey, cv::COLOR_BGR2GRAY);
        const cv::Matx33d truth = trueGrid(options.corners);
        for (const double offset : {2.0, 3.0}) {
            const cv::Matx33d start = truth * cv::Matx33d(1, 0, 0, 0, 1, offset, 0, 0, 1);
            const std::optional<GridFit> fit = refineGrid(grey, start, DetectionOptions{});
            ASSERT_TRUE(fit.has_value()) << "seed " << scene.seed << ", started " << offset << " rows off";
            EXPECT_LT(testing_support::worstCornerError(cornersOf(fit->gridToImage), options.corners), 0.25)
                << "seed " << scene.seed << ", started " << offset << " rows off, confidence " << fit->confidence;
        }
    }
}

}  // namespace
}  // namespace kivo
