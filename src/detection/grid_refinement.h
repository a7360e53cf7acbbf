// A grid placed roughly on a photograph, pulled onto its dark grid lines: the photograph
// is straightened through the grid, and each line is found again, piece by piece, near
// where the grid puts it.
#pragma once

#include <optional>

#include <opencv2/core.hpp>

#include "detection/detection_options.h"

namespace kivo {

struct GridFit {
    cv::Matx33d gridToImage;  // grid intersection (column, row), 0 .. 18, to the grey image's pixels
    // The share of the grid line pieces found where the grid puts them, of the direction with
    // fewer; pieces hidden between two stones do not count. No more than the share of lines
    // over its outer stretches when that falls short of a third: a grid slipped partly off the board.
    double confidence = 0.0;
    bool placeSeen = true;    // the lines of each direction are seen to stop at one end of the grid, at least
    int stones = 0;           // on its intersections, their tops leaning alike
    bool halfSpaced = false;  // the lines of one parity one way find far fewer pieces than the others
};

// Nothing when the grid degenerates.
std::optional<GridFit> refineGrid(const cv::Mat& grey, const cv::Matx33d& gridToImage, const DetectionOptions& options);

// A grid found on a crowded board, fitted again from a line beside it each way: it can settle
// a line off at one edge and on the board's lines further in, where the stones hide them, or
// stretched half a spacing off at one corner. The surest of those fits where it finds a few
// more pieces and its place is seen; nothing otherwise.
std::optional<GridFit> surerNearby(const cv::Mat& grey, const GridFit& fit, const DetectionOptions& options);

// A grid at half the board's spacing one way, as its lines of one parity tell, fitted again at
// twice its spacing: on a crowded board a comb can settle at half the rows' spacing, or the
// columns', over half the board, where every other line runs along the edges where stones
// touch. The surest of those fits where it is clearly surer and its place is seen; nothing
// otherwise.
std::optional<GridFit> atTwiceTheSpacing(const cv::Mat& grey, const GridFit& fit, const DetectionOptions& options);

}  // namespace kivo
