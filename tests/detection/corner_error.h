// How far detected corners lie from the true ones, in grid spacings at each corner.
#pragma once

#include <algorithm>
#include <array>

#include <opencv2/core.hpp>

namespace kivo::testing_support {

// Each corner's distance from the true one over the grid spacing there (the shorter of
// the corner's two sides over 18). Labels may start the round of corners anywhere, so the
// corners are matched in the rotation of the round that fits best.
inline std::array<double, 4> cornerErrors(const std::array<cv::Point2f, 4>& found, const std::array<cv::Point2f, 4>& truth) {
    std::array<double, 4> best{};
    double bestWorst = 1e300;
    for (size_t rotation = 0; rotation < 4; ++rotation) {
        std::array<double, 4> errors{};
        for (size_t k = 0; k < 4; ++k) {
            const double side = std::min(cv::norm(truth[k] - truth[(k + 1) % 4]), cv::norm(truth[k] - truth[(k + 3) % 4]));
            errors[k] = cv::norm(found[(k + rotation) % 4] - truth[k]) / (side / 18.0);
        }
        const double worst = *std::max_element(errors.begin(), errors.end());
        if (worst < bestWorst) {
            bestWorst = worst;
            best = errors;
        }
    }
    return best;
}

inline double worstCornerError(const std::array<cv::Point2f, 4>& found, const std::array<cv::Point2f, 4>& truth) {
    const std::array<double, 4> errors = cornerErrors(found, truth);
    return *std::max_element(errors.begin(), errors.end());
}

}  // namespace kivo::testing_support
