// Stones seen as discs on a straightened board: a stone is a round patch of one lightness,
// darker or lighter than the wood, centred on an intersection. The four square middles
// around it stay uncovered even between touching stones, so they show the wood it stands on.
#pragma once

#include <opencv2/core.hpp>

namespace kivo {

class StoneDiscs {
public:
    // straight: 8-bit grey, the board straightened with spacing pixels between lines.
    StoneDiscs(const cv::Mat& straight, int spacing);

    // Whether a stone stands on the intersection at pixel centre. A stone's top leans away
    // from a camera that is not straight above, so its disc is sought a little around it.
    bool at(cv::Point2d centre) const;

private:
    bool centredAt(cv::Point2d centre) const;
    double meanAround(cv::Point2d centre, int radius) const;

    cv::Mat sums_;  // integral image
    cv::Size size_;
    int spacing_;
};

}  // namespace kivo
