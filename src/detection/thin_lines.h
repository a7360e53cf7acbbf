// Thin dark lines, told apart from the edges of things: a pixel counts by how much darker
// it is than both its neighbours a few pixels to either side across the line.
#pragma once

#include <opencv2/core.hpp>

namespace kivo {

// For lines running down the image (vertical) or across it; reach is the distance to the
// neighbours, a little over half a line's width. An 8-bit image, 0 where nothing is darker.
cv::Mat thinDarkLines(const cv::Mat& grey, bool vertical, int reach);

}  // namespace kivo
