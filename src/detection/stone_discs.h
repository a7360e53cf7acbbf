// Stones seen as discs on a straightened board: a stone is a round patch of one lightness,
// darker or lighter than the wood, centred on an intersection. The four square middles
// around it stay uncovered even between touching stones, so they show the wood it stands on.
#pragma once

#include <optional>

#include <opencv2/core.hpp>

namespace kivo {

class StoneDiscs {
public:
    // straight: 8-bit grey, the board straightened so that its squares are square.
    explicit StoneDiscs(const cv::Mat& straight);

    // Whether a stone stands on the intersection at pixel centre, the lines spacing pixels
    // apart: where its disc lies from the intersection, in spacings, or nothing. A stone's top
    // leans away from a camera that is not straight above, so its disc is sought a little
    // around it, nearest first.
    std::optional<cv::Point2d> at(cv::Point2d centre, double spacing) const;

private:
    bool centredAt(cv::Point2d centre, double spacing) const;
    double meanAround(cv::Point2d centre, int radius) const;

    cv::Mat sums_;  // integral image
    cv::Size size_;
};

}  // namespace kivo
