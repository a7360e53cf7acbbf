// A photograph decoded perhaps only over the part that straightening reads. Decoding a
// 12-megapixel JPEG costs more than all the analysis of it, and the board seldom fills the
// frame, so the batch passes decode only the board's footprint.
#pragma once

#include <optional>

#include <opencv2/core.hpp>

namespace kivo {

struct PartialPhoto {
    cv::Mat pixels;      // a rectangle of the photograph, 8-bit BGR
    cv::Point origin;    // where the rectangle's top-left pixel lies in the photograph
    // Where the pixels are exactly those of a full decode, in photograph coordinates; within
    // the rectangle, whose edges may differ.
    cv::Rect decoded;
    cv::Size photoSize;  // the whole photograph's

    bool empty() const { return pixels.empty(); }
    bool isWhole() const { return !pixels.empty() && decoded == cv::Rect(cv::Point(), photoSize); }
    // True when the pixels in rect are there.
    bool holds(const cv::Rect& rect) const { return !pixels.empty() && (decoded & rect) == rect; }
    // The pixels of rect (photograph coordinates), which must be held.
    cv::Mat operator()(const cv::Rect& rect) const { return pixels(rect - origin); }

    static PartialPhoto whole(const cv::Mat& photo) {
        const cv::Rect all(cv::Point(), photo.size());
        return {photo, cv::Point(), all, photo.size()};
    }
};

// The photograph points that straightening with transform (photograph -> board, 3 x 3
// CV_64F) reads for the 684 x 684 board image, with the bilinear neighbour and a pixel for
// rounding, in the photograph or past its edges. Nothing when they are not bounded (the
// board's preimage crosses the horizon).
std::optional<cv::Rect> boardReach(const cv::Mat& transform, cv::Size photoSize);

// The photograph pixels that straightening with transform (photograph -> board, 3 x 3
// CV_64F) reads for the 684 x 684 board image: every source point of a board pixel, with
// the bilinear neighbour and a pixel for rounding, clipped to photoSize. On an image that
// holds the photograph's top-left part down to the footprint's right and bottom edges,
// straightening reads the same pixels the same way as on the whole photograph. Nothing when that
// part is not bounded (the board's preimage crosses the horizon) or lies outside the
// photograph; the whole photograph is needed then.
std::optional<cv::Rect> boardFootprint(const cv::Mat& transform, cv::Size photoSize);

}  // namespace kivo
