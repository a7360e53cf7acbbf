#include "detection/photo_greys.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

namespace kivo {

namespace {

constexpr double kTailShare = 0.01;     // of the pixels, the darkest and the brightest left out of a span
constexpr double kLeastSpread = 1.5;    // times the greys would be spread apart, at least, for them to be
constexpr double kMostSpread = 4.0;     // and at most
constexpr double kTintedRoom = 1.6;     // times one channel's brightest greys outshine another's, at least, under a tinted lamp
constexpr double kMostWeighedUp = 2.0;  // times a channel is weighed up at most: a dimmer one is mostly noise
constexpr int kSampleRowStep = 4;       // rows apart that the greys are counted on
constexpr int kChannelColumnStep = 4;   // and, for each colour channel, pixels apart along them

using Counts = std::array<int, 256>;

// How many pixels of channel hold each grey, counted on every rowStep-th row and every
// columnStep-th pixel along it: enough to tell the span of the greys.
Counts countGreys(const cv::Mat& photo, int channel, int columnStep) {
    Counts count{};
    const int channels = photo.channels();
    for (int k = 0; k < photo.rows / kSampleRowStep; ++k) {
        const std::uint8_t* row = photo.ptr<std::uint8_t>(k * kSampleRowStep);
        for (int x = 0; x < photo.cols; x += columnStep) ++count[row[x * channels + channel]];
    }
    return count;
}

// The darkest and the brightest grey once the darkest and the brightest hundredth of the
// pixels counted are left out.
std::pair<int, int> span(const Counts& count) {
    double total = 0.0;
    for (const int c : count) total += c;
    const double tail = kTailShare * total;
    int darkest = 0, brightest = 255;
    for (double below = count[0]; darkest + 1 < brightest && below + count[darkest + 1] <= tail;) below += count[++darkest];
    for (double above = count[255]; brightest - 1 > darkest && above + count[brightest - 1] <= tail;) above += count[--brightest];
    return {darkest, brightest};
}

}  // namespace

cv::Mat lightnessOf(const cv::Mat& photo) {
    cv::Mat grey;
    if (photo.channels() == 4) {
        cv::cvtColor(photo, grey, cv::COLOR_BGRA2GRAY);
    } else if (photo.channels() == 3) {
        std::array<double, 3> brightest{};
        for (int channel = 0; channel < 3; ++channel) {
            brightest[static_cast<size_t>(channel)] = std::max(1, span(countGreys(photo, channel, kChannelColumnStep)).second);
        }
        const double most = *std::max_element(brightest.begin(), brightest.end());
        const double least = *std::min_element(brightest.begin(), brightest.end());
        if (most < kTintedRoom * least) {
            cv::cvtColor(photo, grey, cv::COLOR_BGR2GRAY);
        } else {
            // The weights of the usual grey, each channel brought up towards the brightest one's light.
            auto weighedUp = [&](int channel, double weight) {
                return static_cast<float>(weight * std::min(kMostWeighedUp, most / brightest[static_cast<size_t>(channel)]));
            };
            const cv::Matx13f weights(weighedUp(0, 0.114), weighedUp(1, 0.587), weighedUp(2, 0.299));
            // Row by row, shared among the threads there are: a weighed sum is many times the
            // cost of the usual grey on a large photograph.
            grey.create(photo.size(), CV_8UC1);
            cv::parallel_for_(cv::Range(0, photo.rows), [&](const cv::Range& rows) {
                cv::Mat band = grey.rowRange(rows.start, rows.end);
                cv::transform(photo.rowRange(rows.start, rows.end), band, weights);
            });
        }
    } else {
        grey = photo;
    }
    return grey;
}

cv::Mat spreadGreys(const cv::Mat& grey) {
    const auto [darkest, brightest] = span(countGreys(grey, 0, 1));
    const double spread = std::min(kMostSpread, 255.0 / (brightest - darkest));
    if (spread < kLeastSpread) return grey;
    cv::Mat table(1, 256, CV_8UC1);
    for (int g = 0; g < 256; ++g) table.at<std::uint8_t>(g) = cv::saturate_cast<std::uint8_t>((g - darkest) * spread);
    cv::Mat spreadOut;
    cv::LUT(grey, table, spreadOut);
    return spreadOut;
}

}  // namespace kivo
