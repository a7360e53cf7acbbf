#include "detection/edge_segments.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include "detection/rounding.h"

namespace kivo {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kShrink = 0.8;               // edges are grown on the image shrunk this much, its noise smoothed away
constexpr double kSmoothing = 0.6 / kShrink;  // the blur before shrinking, in pixels of the image
constexpr double kTolerance = kPi / 8;        // a pixel's edge may turn this far from its region's and still join it
constexpr float kUnit = 127.0f;               // a cell's direction, scaled to fit a byte
constexpr double kMinDensity = 0.7;           // share of a segment's rectangle its region fills, at least
constexpr double kRadiusStep = 0.75;          // how a sparse region is cut down, around its first pixel

enum CellState : std::uint8_t { kFlat, kFree, kUsed };

// A pixel's edge: its direction along the edge, the brighter side always to the same hand, and
// its steepness in grey levels per pixel. Four bytes, so that the field of a whole photograph
// stays small.
struct Cell {
    std::int8_t dx = 0, dy = 0;
    std::uint8_t steepness = 0;
    std::uint8_t state = kFlat;

    cv::Point2f direction() const { return {dx / kUnit, dy / kUnit}; }
};

// Every pixel's edge. Pixels too flat for their direction to mean anything, the quantisation
// of grey levels being able to turn it by the tolerance, are left flat; so are the outer rows
// and columns, so that every pixel a region holds has eight neighbours.
struct EdgeField {
    int cols = 0, rows = 0;
    std::vector<Cell> cells;

    explicit EdgeField(const cv::Mat& image)
        : cols(image.cols), rows(image.rows), cells(static_cast<size_t>(cols) * static_cast<size_t>(rows)) {
        const float minSteepness = static_cast<float>(2.0 / std::sin(kTolerance));
        // Differences over 2x2 blocks, the rows shared among the threads there are.
        cv::parallel_for_(cv::Range(1, std::max(1, rows - 1)), [&](const cv::Range& range) {
            for (int y = range.start; y < range.end; ++y) {
                const float* above = image.ptr<float>(y);
                const float* below = image.ptr<float>(y + 1);
                Cell* row = &cells[static_cast<size_t>(y) * static_cast<size_t>(cols)];
                for (int x = 1; x + 1 < cols; ++x) {
                    const float diagonal = below[x + 1] - above[x];
                    const float antidiagonal = above[x + 1] - below[x];
                    const float gx = diagonal + antidiagonal;
                    const float gy = diagonal - antidiagonal;
                    const float squared = gx * gx + gy * gy;
                    if (squared <= 4.0f * minSteepness * minSteepness) continue;
                    const float norm = std::sqrt(squared);
                    Cell& cell = row[x];
                    cell.dx = static_cast<std::int8_t>(nearestWhole(-gy / norm * kUnit));
                    cell.dy = static_cast<std::int8_t>(nearestWhole(gx / norm * kUnit));
                    cell.steepness = static_cast<std::uint8_t>(std::min(255.0f, 0.5f * norm));
                    cell.state = kFree;
                }
            }
        });
    }

    Cell& operator[](int index) { return cells[static_cast<size_t>(index)]; }
    const Cell& operator[](int index) const { return cells[static_cast<size_t>(index)]; }
    cv::Point2f at(int index) const { return {static_cast<float>(index % cols), static_cast<float>(index / cols)}; }

    // The pixels of rows first .. last - 1 that can begin a region, steepest first.
    std::vector<int> seeds(int first, int last) const {
        std::vector<int> count(257, 0);
        const int from = first * cols, to = last * cols;
        for (int at = from; at < to; ++at) {
            if ((*this)[at].state == kFree) ++count[256u - (*this)[at].steepness];
        }
        for (size_t b = 1; b < count.size(); ++b) count[b] += count[b - 1];
        std::vector<int> order(static_cast<size_t>(count.back()));
        for (int at = from; at < to; ++at) {
            if ((*this)[at].state == kFree) order[static_cast<size_t>(count[255u - (*this)[at].steepness]++)] = at;
        }
        return order;
    }
};

float alignmentWithin(double tolerance) { return static_cast<float>(std::cos(tolerance)) * kUnit; }

// The pixels grown from a seed: free neighbours whose edge runs within the tolerance of the
// region's mean edge direction join it, and turn that direction a little.
struct Region {
    std::vector<int> pixels;
    cv::Point2f direction;  // unit
};

// minAlignment: the cosine of the tolerance, times kUnit.
void grow(EdgeField& field, int seed, float minAlignment, Region& region) {
    const int neighbours[8] = {-field.cols - 1, -field.cols, -field.cols + 1, -1, 1, field.cols - 1, field.cols, field.cols + 1};
    region.pixels.assign(1, seed);
    field[seed].state = kUsed;
    cv::Point2f sum = field[seed].direction();
    cv::Point2f mean = sum / std::sqrt(sum.dot(sum));
    for (size_t i = 0; i < region.pixels.size(); ++i) {
        for (const int step : neighbours) {
            const int next = region.pixels[i] + step;
            Cell& cell = field[next];
            if (cell.state != kFree || cell.dx * mean.x + cell.dy * mean.y < minAlignment) continue;
            cell.state = kUsed;
            region.pixels.push_back(next);
            sum += cell.direction();
            mean = sum / std::sqrt(sum.dot(sum));
        }
    }
    region.direction = mean;
}

// The rectangle a region fills: along its steepness-weighted main axis, from its first pixel
// to its last, and as wide as it spreads across.
struct Rectangle {
    cv::Point2f a, b;
    float width = 1.0f;

    float length() const { return static_cast<float>(cv::norm(b - a)); }
};

Rectangle rectangleOf(const EdgeField& field, const Region& region) {
    double total = 0.0;
    cv::Point2d centre(0, 0);
    for (int p : region.pixels) {
        const double w = field[p].steepness;
        centre += cv::Point2d(field.at(p)) * w;
        total += w;
    }
    centre /= total;
    double xx = 0.0, yy = 0.0, xy = 0.0;
    for (int p : region.pixels) {
        const double w = field[p].steepness;
        const cv::Point2d d = cv::Point2d(field.at(p)) - centre;
        xx += w * d.x * d.x;
        yy += w * d.y * d.y;
        xy += w * d.x * d.y;
    }
    const double theta = 0.5 * std::atan2(2.0 * xy, xx - yy);
    cv::Point2d axis(std::cos(theta), std::sin(theta));
    // A region of a pixel or two has no axis of its own: its edges' direction is the one.
    if (xx + yy <= 0.0) axis = cv::Point2d(region.direction);
    if (axis.dot(cv::Point2d(region.direction)) < 0.0) axis = -axis;
    const cv::Point2d across(-axis.y, axis.x);
    double first = 0.0, last = 0.0, left = 0.0, right = 0.0;
    for (int p : region.pixels) {
        const cv::Point2d d = cv::Point2d(field.at(p)) - centre;
        first = std::min(first, d.dot(axis));
        last = std::max(last, d.dot(axis));
        left = std::min(left, d.dot(across));
        right = std::max(right, d.dot(across));
    }
    Rectangle rectangle;
    rectangle.a = cv::Point2f(centre + axis * first);
    rectangle.b = cv::Point2f(centre + axis * last);
    rectangle.width = std::max(1.0f, static_cast<float>(right - left));
    return rectangle;
}

bool denseEnough(const Region& region, const Rectangle& rectangle) {
    return region.pixels.size() >= kMinDensity * std::max(1.0f, rectangle.length()) * rectangle.width;
}

// A region too sparse for its rectangle, a curve or two edges meeting at an angle, is grown
// again with the tolerance its first pixels show, then cut down around its first pixel until
// it fills its rectangle. False when nothing straight is left of it.
bool straighten(EdgeField& field, Region& region, Rectangle& rectangle) {
    const int seed = region.pixels.front();
    const cv::Point2f start = field.at(seed);
    double sum = 0.0, squares = 0.0;
    int near = 0;
    for (int p : region.pixels) {
        if (cv::norm(field.at(p) - start) >= rectangle.width) continue;
        const cv::Point2f d = field[p].direction();
        const double turn = std::atan2(region.direction.cross(d), region.direction.dot(d));
        sum += turn;
        squares += turn * turn;
        ++near;
    }
    const double mean = sum / near;
    const double spread = std::sqrt(std::max(0.0, squares / near - mean * mean));
    for (int p : region.pixels) field[p].state = kFree;
    grow(field, seed, alignmentWithin(2.0 * spread), region);
    if (region.pixels.size() < 2) return false;
    rectangle = rectangleOf(field, region);
    double radius = std::max(cv::norm(start - rectangle.a), cv::norm(start - rectangle.b));
    while (!denseEnough(region, rectangle)) {
        radius *= kRadiusStep;
        std::vector<int> kept;
        for (int p : region.pixels) {
            if (cv::norm(field.at(p) - start) <= radius) kept.push_back(p);
            else field[p].state = kFree;
        }
        region.pixels.swap(kept);
        if (region.pixels.size() < 2) return false;
        rectangle = rectangleOf(field, region);
    }
    return true;
}

// Fewer aligned pixels than this, in a region, happen by chance among all the rectangles an
// image of this size holds (each pixel is aligned with a region's direction with probability
// 1/8 where the image is noise).
size_t minRegionSize(const cv::Size& size) {
    const double rectangles = 2.5 * (std::log10(size.width) + std::log10(size.height)) + std::log10(11.0);
    return static_cast<size_t>(std::ceil(rectangles / std::log10(8.0)));
}

// The segments of rows first .. last - 1 of the field, in pixels of the image before shrinking.
std::vector<cv::Vec4f> segmentsIn(EdgeField& field, int first, int last, size_t minPixels) {
    std::vector<cv::Vec4f> segments;
    Region region;
    const float minAlignment = alignmentWithin(kTolerance);
    for (int seed : field.seeds(first, last)) {
        if (field[seed].state != kFree) continue;
        grow(field, seed, minAlignment, region);
        if (region.pixels.size() < minPixels) continue;
        Rectangle rectangle = rectangleOf(field, region);
        if (!denseEnough(region, rectangle) && !straighten(field, region, rectangle)) continue;
        if (region.pixels.size() < minPixels) continue;
        // Differences are taken over 2x2 blocks, whose middle lies half a pixel on.
        auto original = [](const cv::Point2f& p) {
            return (p + cv::Point2f(1.0f, 1.0f)) / static_cast<float>(kShrink) - cv::Point2f(0.5f, 0.5f);
        };
        const cv::Point2f a = original(rectangle.a), b = original(rectangle.b);
        segments.emplace_back(a.x, a.y, b.x, b.y);
    }
    return segments;
}

}  // namespace

std::vector<cv::Vec4f> straightEdges(const cv::Mat& grey) {
    CV_Assert(grey.type() == CV_8UC1);
    // Blurred straight into floats: no copy of the whole image in floats first.
    const cv::Mat kernel = cv::getGaussianKernel(7, kSmoothing, CV_32F);
    cv::Mat image;
    cv::sepFilter2D(grey, image, CV_32F, kernel, kernel, cv::Point(-1, -1), 0.0, cv::BORDER_REFLECT_101);
    cv::resize(image, image, cv::Size(), kShrink, kShrink, cv::INTER_LINEAR);
    if (image.cols < 3 || image.rows < 3) return {};

    EdgeField field(image);
    const size_t minPixels = minRegionSize(image.size());
    // The upper and the lower half are grown at once, apart: a flat row between them keeps
    // their regions from meeting, and cuts the few edges across it in two.
    const int middle = image.rows / 2;
    for (int x = 0; x < field.cols; ++x) field[middle * field.cols + x].state = kFlat;
    const int bounds[3] = {1, middle, image.rows - 1};
    std::vector<cv::Vec4f> halves[2];
    cv::parallel_for_(cv::Range(0, 2), [&](const cv::Range& range) {
        for (int half = range.start; half < range.end; ++half) halves[half] = segmentsIn(field, bounds[half], bounds[half + 1], minPixels);
    });
    halves[0].insert(halves[0].end(), halves[1].begin(), halves[1].end());
    return halves[0];
}

}  // namespace kivo
