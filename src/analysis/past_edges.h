// What a photograph would show past its edges, for straightening a board that reaches past them.
#pragma once

#include <opencv2/core.hpp>

namespace kivo {

// The part region of an 8-bit photograph, region reaching past its edges and holding some of
// it: each pixel past an edge takes, channel by channel, the median of the strip pixels just
// inside the edge straight across from it. A stone the edge cuts is carried on past it; an
// outer line lying along the edge, a few pixels of the strip, is not.
cv::Mat carriedPastEdges(const cv::Mat& photo, const cv::Rect& region, int strip);

}  // namespace kivo
