// A photograph decoded perhaps only over the part that straightening reads. Decoding a
// 12-megapixel JPEG costs more than all the analysis of it, and the board seldom fills the
// frame, so the batch passes decode only the board's footprint.
#pragma once

#include <optional>

#include <opencv2/core.hpp>

namespace kivo {

struct PartialPhoto {
    // The photograph's full size, 8-bit BGR. Outside `decoded` the pixels are not set and are
    // never read; the memory there is not touched, so it costs nothing.
    cv::Mat frame;
    // Where frame holds the photograph's pixels, exactly as a full decode gives them.
    cv::Rect decoded;

    bool empty() const { return frame.empty(); }
    bool isWhole() const { return !frame.empty() && decoded == cv::Rect(cv::Point(), frame.size()); }
    // True when the pixels in rect are there (rect within the photograph).
    bool holds(const cv::Rect& rect) const { return !frame.empty() && (decoded & rect) == rect; }

    static PartialPhoto whole(const cv::Mat& photo) { return {photo, cv::Rect(cv::Point(), photo.size())}; }
};

// The photograph pixels that straightening with transform (photograph -> board, 3 x 3
// CV_64F) reads for the 684 x 684 board image: every source point of a board pixel, with
// the bilinear neighbour and a pixel for rounding, clipped to photoSize. Nothing when that
// part is not bounded (the board's preimage crosses the horizon) or lies outside the
// photograph; the whole photograph is needed then.
std::optional<cv::Rect> boardFootprint(const cv::Mat& transform, cv::Size photoSize);

}  // namespace kivo
