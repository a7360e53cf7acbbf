// The grey image the board is sought in: the photograph's lightness as under white light,
// its greys spread over the whole range when a dim room leaves few of them. Edges, lines and
// stones are all told apart in grey levels.
#pragma once

#include <opencv2/core.hpp>

namespace kivo {

// The lightness of an 8-bit photograph of 1, 3 (BGR) or 4 (BGRA) channels. A lamp that tints
// the room multiplies each channel by a gain of its own; when the brightest greys of the
// channels differ that much, each channel is weighed back (up to twofold) before they are
// summed, so the wood and its lines keep their contrast whatever the lamp's colour. Other
// photographs give the usual grey.
cv::Mat lightnessOf(const cv::Mat& photo);

// The greys of a dim or flat photograph spread over the whole range, all but the darkest and
// the brightest hundredth. A photograph whose greys span two thirds of the range or more is
// given back as it is.
cv::Mat spreadGreys(const cv::Mat& grey);

}  // namespace kivo
