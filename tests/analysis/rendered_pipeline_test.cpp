// The pipeline on rendered photographs: with the true corners and the default thresholds
// every intersection must read right.
#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>

#include "analysis/board_image.h"
#include "render/photo_series.h"
#include "support/test_paths.h"

namespace kivo {
namespace {

using render::Frame;
using render::Position;

// Compresses and decodes the rendering in memory, so the pipeline sees the small errors a
// photograph stored as JPEG has and not the renderer's exact pixels.
cv::Mat throughJpeg(const cv::Mat& photo) {
    std::vector<uchar> bytes;
    cv::imencode(".jpg", photo, bytes, {cv::IMWRITE_JPEG_QUALITY, 90});
    return cv::imdecode(bytes, cv::IMREAD_COLOR);
}

// Uses the corners the renderer places by default, so a misread comes from the later steps and not
// from badly placed corners. It fits only photographs rendered at this same size.
IppParams trueIpp(cv::Size size) {
    IppParams ipp;
    ipp.setCorners(render::defaultCorners(size));
    return ipp;
}

// Every stone reads its colour and every empty point reads as not black.
void expectColoursRead(const cv::Mat& grey, const IppParams& ipp, const Position& position,
                       const std::string& label) {
    int wrong = 0;
    for (int k = 0; k < kIntersections; ++k) {
        const StoneColour read = stoneColour(grey, ipp, k);
        // An empty point expects White, because stoneColour separates only black from everything
        // else.
        const StoneColour expected =
            position[static_cast<size_t>(k)] == 'B' ? StoneColour::Black : StoneColour::White;
        if (read != expected) {
            ADD_FAILURE() << label << ": intersection " << k << " holds '"
                          << position[static_cast<size_t>(k)] << "'";
            // Gives up at the sixth wrong point, since a misplaced board could otherwise report
            // all of its intersections.
            if (++wrong > 5) return;
        }
    }
}

// Collects the points in rising order, so the result can be compared directly with the list from
// changedCells. A captured stone counts as a difference just as a new one does.
std::vector<int> differingPoints(const Position& a, const Position& b) {
    std::vector<int> points;
    for (int k = 0; k < kIntersections; ++k) {
        if (a[static_cast<size_t>(k)] != b[static_cast<size_t>(k)]) points.push_back(k);
    }
    return points;
}

// Reads the whole main line despite the name; the callers limit the moves through SeriesOptions.
render::GameRecord firstMoves(const std::string& file) {
    return render::readSgfMainLine(testing_support::readText(testing_support::gamesDir() / file));
}

TEST(RenderedPipelineTest, SeriesOfARealGameReadsEveryIntersectionAndChange) {
    render::SeriesOptions options;
    options.size = cv::Size(1200, 900);
    options.moveLimit = 40;
    options.drift = 0.05;
    const render::GameRecord game = firstMoves("1987_cheong-suhyeon_kim-ilhwan.sgf");
    const std::vector<Frame> frames = render::planSeries(game, options);
    // One set of corners serves the whole series, as for a camera that is set up once.
    const IppParams ipp = trueIpp(options.size);

    cv::Mat previousGrey;
    for (size_t i = 0; i < frames.size(); ++i) {
        const cv::Mat grey =
            greyBoardOf(throughJpeg(render::renderFrame(frames[i], i, frames.size(), options)), ipp);
        expectColoursRead(grey, ipp, frames[i].position, frames[i].fileName);
        // The first frame has no predecessor to compare with, and previousGrey is still empty
        // then.
        if (i > 0) {
            const std::vector<int> changed =
                changedCells(changeMask(grey, previousGrey, ipp.changeLevel), ipp);
            EXPECT_EQ(changed, differingPoints(frames[i - 1].position, frames[i].position))
                << frames[i].fileName;
            // A move that captures changes several points, so the move is inferred only where a
            // single point changed. One change needs no previous colour, hence the nullopt.
            if (changed.size() == 1) {
                EXPECT_EQ(inferMoves(changed, {stoneColour(grey, ipp, changed[0])}, std::nullopt),
                          std::vector<int>{frames[i].move.index});
            }
        }
        previousGrey = grey;
    }
}

TEST(RenderedPipelineTest, TwoMovesBetweenPhotographsAreOrderedByColour) {
    const cv::Size size(1000, 750);
    const IppParams ipp = trueIpp(size);
    Position before = render::emptyPosition();
    // Black at pd is point 3 * 19 + 15 = 72, and serves as the previous move in the last step.
    render::playMove(before, 'B', render::pointIndex("pd"));
    Position after = before;
    render::playMove(after, 'W', render::pointIndex("qf"));  // 5 * 19 + 16 = 111
    render::playMove(after, 'B', render::pointIndex("dc"));  // 2 * 19 + 3 = 41
    const cv::Mat greyBefore =
        greyBoardOf(throughJpeg(render::renderPhoto(before, render::defaultOptions(size, 1))), ipp);
    const cv::Mat greyAfter =
        greyBoardOf(throughJpeg(render::renderPhoto(after, render::defaultOptions(size, 2))), ipp);
    const std::vector<int> changed = changedCells(changeMask(greyAfter, greyBefore, 40), ipp);
    // The cells come in board order, not in the order played. This is asserted because the two
    // colours below are read in the same order.
    ASSERT_EQ(changed, (std::vector<int>{41, 111}));
    const std::vector<StoneColour> colours = {stoneColour(greyAfter, ipp, 41),
                                              stoneColour(greyAfter, ipp, 111)};
    const StoneColour previous = stoneColour(greyBefore, ipp, render::pointIndex("pd"));
    EXPECT_EQ(previous, StoneColour::Black);
    // The colours are Black at 41 and White at 111. After a black move White plays first, so the
    // pair is turned round to 111, 41.
    EXPECT_EQ(inferMoves(changed, colours, previous), (std::vector<int>{111, 41}));
}

TEST(RenderedPipelineTest, FullSizePhotographOfADenseMiddleGame) {
    const cv::Size size(4000, 3000);
    render::SeriesOptions options;
    options.size = size;
    options.moveLimit = 150;
    const std::vector<Frame> frames =
        render::planSeries(firstMoves("2003_lee-sedol_hong-jansik_ladder.sgf"), options);
    // Refers into frames, which must therefore outlive it.
    const Frame& last = frames.back();
    const IppParams ipp = trueIpp(size);
    // Only the final position is rendered, as frame 0 of a series of 1, because a picture of 12
    // million pixels for each move would be slow.
    const cv::Mat photo = throughJpeg(render::renderFrame(last, 0, 1, options));
    ASSERT_EQ(photo.size(), size);
    expectColoursRead(greyBoardOf(photo, ipp), ipp, last.position, "move 150");
}

TEST(RenderedPipelineTest, HandOverTheBoardChangesManyIntersections) {
    const cv::Size size(1200, 900);
    const IppParams ipp = trueIpp(size);
    const Position position = render::emptyPosition();
    render::RenderOptions options = render::defaultOptions(size, 7);
    const cv::Mat plain = greyBoardOf(throughJpeg(render::renderPhoto(position, options)), ipp);
    // The board stays empty in both pictures, so no stone adds to the count. The new seed keeps
    // the second picture from being a copy of the first with a hand on top.
    options.hand = render::HandKind::Full;
    options.seed = 8;
    const cv::Mat withHand = greyBoardOf(throughJpeg(render::renderPhoto(position, options)), ipp);
    const cv::Mat mask = changeMask(plain, withHand, ipp.intrusionLevel);
    int changed = 0;
    for (int k = 0; k < kIntersections; ++k) {
        // A cell counts as changed when the mean of its mask is above blackLevel: the test for a
        // black stone is applied to the mask and negated, and true adds 1.
        changed += !ipp.cellMeanAtMost(mask, k, ipp.blackLevel);
    }
    // The count must exceed the limit, not just reach it.
    EXPECT_GT(changed, ipp.intrusionCount);
}

}  // namespace
}  // namespace kivo
