#include "analysis/past_edges.h"

#include <algorithm>
#include <array>
#include <vector>

namespace kivo {

namespace {

constexpr int kMostChannels = 4;

// Sets count pixels of image from first on, step apart, to the median of the strip pixels from
// stripFirst on, step apart.
void fillWithMedian(cv::Mat& image, cv::Point first, cv::Point stripFirst, cv::Point step, int count, int strip) {
    if (count <= 0) return;
    const int channels = image.channels();
    std::array<uchar, kMostChannels> median{};
    std::vector<uchar> values(static_cast<size_t>(strip));
    for (int c = 0; c < channels; ++c) {
        for (int k = 0; k < strip; ++k) {
            const uchar* pixel = image.ptr<uchar>(stripFirst.y + k * step.y) + (stripFirst.x + k * step.x) * channels;
            values[static_cast<size_t>(k)] = pixel[c];
        }
        std::nth_element(values.begin(), values.begin() + strip / 2, values.end());
        median[static_cast<size_t>(c)] = values[static_cast<size_t>(strip / 2)];
    }
    for (int k = 0; k < count; ++k) {
        uchar* pixel = image.ptr<uchar>(first.y + k * step.y) + (first.x + k * step.x) * channels;
        std::copy_n(median.begin(), channels, pixel);
    }
}

}  // namespace

cv::Mat carriedPastEdges(const cv::Mat& photo, const cv::Rect& region, int strip) {
    CV_Assert(photo.depth() == CV_8U && photo.channels() <= kMostChannels);
    const cv::Rect inside = region & cv::Rect(cv::Point(), photo.size());
    CV_Assert(!inside.empty());
    cv::Mat part(region.size(), photo.type());
    const cv::Rect shown = inside - region.tl();  // the photograph's pixels, in the part
    photo(inside).copyTo(part(shown));
    const int across = std::clamp(strip, 1, shown.height), along = std::clamp(strip, 1, shown.width);
    // Above and below the photograph first, over the columns it holds; then to either side of
    // it, every row, the pixels just filled above and below included.
    for (int x = shown.x; x < shown.br().x; ++x) {
        fillWithMedian(part, {x, 0}, {x, shown.y}, {0, 1}, shown.y, across);
        fillWithMedian(part, {x, shown.br().y}, {x, shown.br().y - across}, {0, 1}, part.rows - shown.br().y, across);
    }
    for (int y = 0; y < part.rows; ++y) {
        fillWithMedian(part, {0, y}, {shown.x, y}, {1, 0}, shown.x, along);
        fillWithMedian(part, {shown.br().x, y}, {shown.br().x - along, y}, {1, 0}, part.cols - shown.br().x, along);
    }
    return part;
}

}  // namespace kivo
