// Decoding a rectangle of a JPEG with libjpeg-turbo: the rows above and below are skipped and
// the columns outside are not transformed, which makes a pass over a series much cheaper.
#pragma once

#include <filesystem>
#include <optional>

#include <opencv2/core.hpp>

#include "analysis/partial_photo.h"

namespace kivo {

// Decodes the part of a JPEG file that holds needed (photograph pixels), giving there exactly
// the pixels cv::imread gives. Nothing when that is not assured, and the caller decodes the
// whole photograph: not a JPEG, an EXIF orientation other than normal, four components, any
// warning or error of the decoder, more than 100 megapixels, or a part so large that skipping saves nothing. The
// decoded rectangle of the result holds needed.
std::optional<PartialPhoto> decodeJpegPart(const std::filesystem::path& file, const cv::Rect& needed);

}  // namespace kivo
