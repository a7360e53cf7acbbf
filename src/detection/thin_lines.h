// Thin dark lines, told apart from the edges of things: a pixel counts by how much darker
// it is than both its neighbours a few pixels to either side across the line.
#pragma once

#include <opencv2/core.hpp>

namespace kivo {

// The lines running down the image (columns) and across it (rows), each an 8-bit image, 0
// where nothing is darker; reach is the distance to the neighbours, a little over half a
// line's width.
struct ThinLines {
    cv::Mat columns, rows;

    const cv::Mat& along(bool column) const { return column ? columns : rows; }
};

ThinLines thinDarkLines(const cv::Mat& grey, int reach);

}  // namespace kivo
