// The size a photograph's header claims, read without decoding: a header may claim any size
// (30000 x 30000 in a file of a few hundred kilobytes), and decoding it would take gigabytes.
#pragma once

#include <filesystem>
#include <optional>

#include <opencv2/core.hpp>

namespace kivo {

// Photographs above this many pixels are refused as unreadable.
constexpr double kMaxPhotoPixels = 100e6;
// Straightening remaps with 16-bit coordinates: a side this long or longer cannot be read.
constexpr int kMaxPhotoSide = 32766;

// Width and height of the picture as it is shown: from a JPEG frame header, turned by the
// EXIF orientation as decoders turn it (5 to 8 swap the sides), or from a PNG image header.
// Nothing for a file that is neither, is not a regular file, or whose header cannot be read.
// Fill bytes before a marker are skipped as libjpeg skips them.
std::optional<cv::Size> claimedPhotoSize(const std::filesystem::path& file);

// True for a size that can be decoded and straightened: positive sides no longer than
// kMaxPhotoSide and at most kMaxPhotoPixels pixels.
bool photoSizeAllowed(cv::Size size);

// True for a regular file that begins as a JPEG or a PNG does. A photograph is one or the
// other; the decoders of other formats are left alone, as some abort the program on a damaged
// file (a DICOM reader on a file with its mark 128 bytes in) rather than refuse it.
bool looksLikePhoto(const std::filesystem::path& file);

// False for a JPEG whose compressed data ends before its end-of-image marker: a photograph
// cut while it was copied or written, whose missing rows a decoder fills with grey. True for
// every other file (what follows the end marker, such as a phone's appended video, is not
// looked at).
bool jpegIsComplete(const std::filesystem::path& file);

}  // namespace kivo
