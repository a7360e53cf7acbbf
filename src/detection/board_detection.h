// Finding a Go board in a photograph: the four corner intersections of its 19 x 19 grid,
// fitted to the grid lines themselves, with how sure the finder is.
#pragma once

#include <array>
#include <optional>

#include <opencv2/core.hpp>

#include "detection/detection_options.h"

namespace kivo {

// The sides of the photograph that cut the board: its grid runs on beyond them.
struct CutSides {
    bool left = false, top = false, right = false, bottom = false;
    bool any() const { return left || top || right || bottom; }
};

struct DetectedBoard {
    // Photograph pixels of the outer intersections in the order the user picks them:
    // bottom-left, top-left, top-right, bottom-right. Those of a cut board lie outside.
    std::array<cv::Point2f, 4> corners;
    // 0 .. 1: the share of the grid lines' pieces found where the grid puts them, of the
    // direction with fewer; pieces hidden between two stones do not count.
    double confidence = 0.0;
    CutSides cut;
};

// Why no board was reported.
enum class NoBoardReason {
    NoLines,   // too few straight lines pointing two ways
    NoGrid,    // lines, but no 19 evenly spaced ones both ways
    Doubtful,  // a grid, too few of whose lines show where it puts them
    NoEnd,     // a grid cut by the photograph where no end of the board's lines shows, so that
               // it could lie a line or two further on
};

struct BoardSearch {
    std::optional<DetectedBoard> board;
    NoBoardReason reason = NoBoardReason::NoLines;  // when there is no board
    std::optional<DetectedBoard> doubtful;          // the surest grid seen, when it was too doubtful
};

// The board on photo (8-bit, grey or BGR), or why there is none.
BoardSearch searchBoard(const cv::Mat& photo, const DetectionOptions& options = {});

// The board on photo as the finder places it from corners (picking order) put roughly on it:
// its grid pulled onto the lines near them, with how sure the finder is of it, however little.
// Nothing when no grid can be fitted there.
std::optional<DetectedBoard> boardAround(const cv::Mat& photo, const std::array<cv::Point2f, 4>& corners,
                                         const DetectionOptions& options = {});

// The board alone: nothing when none is found or the one found is too doubtful.
std::optional<DetectedBoard> detectBoardCorners(const cv::Mat& photo, const DetectionOptions& options = {});

}  // namespace kivo
