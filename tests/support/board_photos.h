// Small photographs for tests that need known stone colours without the renderer: the
// photograph is the board image itself (identity perspective), wood-coloured, with black
// and white squares over the inner part of the named cells. Stored losslessly.
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include <opencv2/core.hpp>

#include "model/ipp_params.h"

namespace kivo::testing_support {

// intersection -> 'B' or 'W'
using Stones = std::map<int, char>;

cv::Mat flatBoardPhoto(const Stones& stones);

// Writes the photograph as PNG bytes under a ".jpg" name (the reader goes by content).
void writeFlatBoardPhoto(const std::filesystem::path& file, const Stones& stones);

// An IPP whose corners are the target corners: the photograph is already straight.
IppParams identityIpp();

}  // namespace kivo::testing_support
