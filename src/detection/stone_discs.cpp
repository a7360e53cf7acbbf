#include "detection/stone_discs.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "detection/rounding.h"

namespace kivo {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kCoreRadius = 0.2;    // spacings: the middle of a stone, inside any lean
constexpr double kRimRadius = 0.3;     // spacings: still on the stone, short of its edge
constexpr int kRimPoints = 8;
constexpr double kMinContrast = 20.0;  // grey levels between a stone and the wood, at least
constexpr double kEvenness = 0.5;      // of that contrast, the most the disc or the wood may vary
constexpr double kLeanReach = 0.25;    // spacings a stone's top is sought from its intersection
constexpr int kLeanSteps = 2;          // on each side, in each direction

}  // namespace

StoneDiscs::StoneDiscs(const cv::Mat& straight) : size_(straight.size()) {
    cv::integral(straight, sums_, CV_32S);
}

double StoneDiscs::meanAround(cv::Point2d centre, int radius) const {
    const int x = nearestWhole(centre.x), y = nearestWhole(centre.y);
    if (x - radius < 0 || y - radius < 0 || x + radius >= size_.width || y + radius >= size_.height) return -1.0;
    const int x0 = x - radius, y0 = y - radius, x1 = x + radius + 1, y1 = y + radius + 1;
    const int sum = sums_.at<int>(y1, x1) - sums_.at<int>(y0, x1) - sums_.at<int>(y1, x0) + sums_.at<int>(y0, x0);
    return static_cast<double>(sum) / ((x1 - x0) * (y1 - y0));
}

bool StoneDiscs::centredAt(cv::Point2d centre, double spacing) const {
    const double core = meanAround(centre, std::max(1, static_cast<int>(kCoreRadius * spacing)));
    if (core < 0.0) return false;
    std::array<double, 4> wood{};
    for (int k = 0; k < 4; ++k) {
        const cv::Point2d square((k % 2 == 0 ? -0.5 : 0.5) * spacing, (k < 2 ? -0.5 : 0.5) * spacing);
        wood[static_cast<size_t>(k)] = meanAround(centre + square, 1);
        if (wood[static_cast<size_t>(k)] < 0.0) return false;
    }
    // Four values put in order by five comparisons.
    auto order = [&](size_t a, size_t b) {
        if (wood[b] < wood[a]) std::swap(wood[a], wood[b]);
    };
    order(0, 1);
    order(2, 3);
    order(0, 2);
    order(1, 3);
    order(1, 2);
    const double contrast = std::abs(core - (wood[1] + wood[2]) / 2.0);
    if (contrast < kMinContrast || wood[3] - wood[0] > kEvenness * contrast) return false;
    // Grid lines crossing here darken the middle too, but not a ring around it evenly.
    static const std::array<cv::Point2d, kRimPoints> ring = [] {
        std::array<cv::Point2d, kRimPoints> points;
        for (int k = 0; k < kRimPoints; ++k) {
            const double angle = 2.0 * kPi * k / kRimPoints;
            points[static_cast<size_t>(k)] = {std::cos(angle) * kRimRadius, std::sin(angle) * kRimRadius};
        }
        return points;
    }();
    for (const cv::Point2d& rim : ring) {
        if (std::abs(meanAround(centre + rim * spacing, 1) - core) > kEvenness * contrast) return false;
    }
    return true;
}

std::optional<cv::Point2d> StoneDiscs::at(cv::Point2d centre, double spacing) const {
    static const std::vector<cv::Point2i> steps = [] {
        std::vector<cv::Point2i> all;
        for (int dy = -kLeanSteps; dy <= kLeanSteps; ++dy) {
            for (int dx = -kLeanSteps; dx <= kLeanSteps; ++dx) all.emplace_back(dx, dy);
        }
        std::stable_sort(all.begin(), all.end(), [](const cv::Point2i& a, const cv::Point2i& b) { return a.dot(a) < b.dot(b); });
        return all;
    }();
    const double step = kLeanReach / kLeanSteps;
    for (const cv::Point2i& s : steps) {
        const cv::Point2d offset(s.x * step, s.y * step);
        if (centredAt(centre + offset * spacing, spacing)) return offset;
    }
    return std::nullopt;
}

}  // namespace kivo
