// The position one photograph shows, read as the recording reads it, with the cuts learnt
// from that photograph alone: the tool for looking at a reading (kivo-cli read).
#pragma once

#include <array>
#include <optional>

#include <opencv2/core.hpp>

#include "recording/go_board.h"
#include "recording/recording_options.h"

namespace kivo {

// corners: the board's corner intersections in picking order (bottom-left, top-left,
// top-right, bottom-right), photograph pixels. Index 0 is the top-left intersection, rows
// run from the top-left corner to the top-right one. Nothing when the corners straighten no
// board.
std::optional<std::array<Stone, kIntersections>> readPhotoPosition(const cv::Mat& photo,
                                                                   const std::array<cv::Point2f, 4>& corners,
                                                                   const RecordingOptions& options = {});

// 19 lines of 19 characters: '.' empty, 'X' black, 'O' white, each line ending in '\n'.
std::string formatPosition(const std::array<Stone, kIntersections>& stones);

}  // namespace kivo
