// Straight edges of a grey image, as segments: neighbouring pixels whose brightness changes
// steeply and the same way are grown into a region, steepest first, and each region that is
// long and thin enough gives the segment along its middle.
#pragma once

#include <vector>

#include <opencv2/core.hpp>

namespace kivo {

// Each segment as x1, y1, x2, y2 in pixels of grey (8-bit, one channel).
std::vector<cv::Vec4f> straightEdges(const cv::Mat& grey);

}  // namespace kivo
