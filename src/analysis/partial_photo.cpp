#include "analysis/partial_photo.h"

#include <array>
#include <cmath>

#include "model/ipp_params.h"

namespace kivo {

std::optional<cv::Rect> boardReach(const cv::Mat& transform, cv::Size photoSize) {
    if (transform.empty() || photoSize.width <= 0 || photoSize.height <= 0) return std::nullopt;
    cv::Matx33d boardToPhoto;
    if (cv::invert(cv::Matx33d(transform), boardToPhoto, cv::DECOMP_LU) == 0.0) return std::nullopt;
    // A projective map takes the board square to a convex quadrilateral as long as no corner
    // crosses the horizon, so its corners bound every source point.
    constexpr double kLast = kBoardImageSize - 1;
    const std::array<cv::Vec3d, 4> corners{cv::Vec3d(0, 0, 1), cv::Vec3d(kLast, 0, 1),
                                           cv::Vec3d(0, kLast, 1), cv::Vec3d(kLast, kLast, 1)};
    double left = HUGE_VAL, top = HUGE_VAL, right = -HUGE_VAL, bottom = -HUGE_VAL;
    int sign = 0;
    for (const cv::Vec3d& corner : corners) {
        const cv::Vec3d source = boardToPhoto * corner;
        const int side = source[2] > 0 ? 1 : source[2] < 0 ? -1 : 0;
        if (side == 0 || (sign != 0 && side != sign)) return std::nullopt;
        sign = side;
        left = std::min(left, source[0] / source[2]);
        right = std::max(right, source[0] / source[2]);
        top = std::min(top, source[1] / source[2]);
        bottom = std::max(bottom, source[1] / source[2]);
    }
    // Far outside any photograph: the limits below keep the casts defined.
    const double limit = 4.0 * std::max(photoSize.width, photoSize.height);
    auto clampToInt = [limit](double value) { return static_cast<int>(std::clamp(value, -limit, limit)); };
    // Bilinear sampling reads the pixel at the floor and the one after it; one more pixel on
    // each side covers the straightening's own rounding of the inverse map.
    return cv::Rect(cv::Point(clampToInt(std::floor(left)) - 1, clampToInt(std::floor(top)) - 1),
                    cv::Point(clampToInt(std::floor(right)) + 3, clampToInt(std::floor(bottom)) + 3));
}

std::optional<cv::Rect> boardFootprint(const cv::Mat& transform, cv::Size photoSize) {
    const std::optional<cv::Rect> reach = boardReach(transform, photoSize);
    if (!reach) return std::nullopt;
    const cv::Rect footprint = *reach & cv::Rect(cv::Point(), photoSize);
    if (footprint.empty()) return std::nullopt;
    return footprint;
}

}  // namespace kivo
