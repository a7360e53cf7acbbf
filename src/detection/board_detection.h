// Finding a Go board in a photograph: the four corner intersections of its 19 x 19 grid,
// fitted to the grid lines themselves, with how sure the finder is.
#pragma once

#include <array>
#include <optional>

#include <opencv2/core.hpp>

#include "detection/detection_options.h"

namespace kivo {

struct DetectedBoard {
    // Photograph pixels of the outer intersections in the order the user picks them:
    // bottom-left, top-left, top-right, bottom-right.
    std::array<cv::Point2f, 4> corners;
    double confidence = 0.0;  // 0 .. 1: the share of the grid lines' pieces found where the grid puts them, of the direction with fewer
};

// Nothing when no grid is found, or when the one found is too doubtful. photo is 8-bit,
// grey or BGR.
std::optional<DetectedBoard> detectBoardCorners(const cv::Mat& photo, const DetectionOptions& options = {});

}  // namespace kivo
