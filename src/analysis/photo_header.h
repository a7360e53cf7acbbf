// The size a photograph's header claims, read without decoding: a header may claim any size
// (30000 x 30000 in a file of a few hundred kilobytes), and decoding it would take gigabytes.
#pragma once

#include <filesystem>
#include <optional>

#include <opencv2/core.hpp>

namespace kivo {

// Photographs above this many pixels are refused as unreadable.
constexpr double kMaxPhotoPixels = 100e6;

// Width and height from a JPEG frame header or a PNG image header; nothing for a file that is
// neither, or whose header cannot be read.
std::optional<cv::Size> claimedPhotoSize(const std::filesystem::path& file);

}  // namespace kivo
