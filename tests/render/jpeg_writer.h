// JPEG files in the layouts cameras and editors write: chroma subsampling, restart markers,
// progressive or arithmetic coding, greyscale, an EXIF orientation. OpenCV's writer offers
// only some of these, and the decoder must give the same pixels for all of them.
#pragma once

#include <filesystem>
#include <string>

#include <opencv2/core.hpp>

namespace kivo::render {

struct JpegLayout {
    int quality = 90;
    // Luma sampling factors against chroma: 2 x 2 is 4:2:0, 2 x 1 is 4:2:2, 1 x 1 is 4:4:4.
    int lumaWidthFactor = 2;
    int lumaHeightFactor = 2;
    int restartRows = 0;  // a restart marker every this many MCU rows; 0 none
    bool progressive = false;
    bool arithmetic = false;
    bool grey = false;
    // EXIF orientation 1, 3, 6 or 8 (0: no EXIF block). The pixels are stored turned the
    // other way, so a decoder that honours the tag gives back the photograph as rendered.
    int orientation = 0;
};

// Parses "420", "422" or "444" into the layout's factors; false for anything else.
bool setSampling(JpegLayout& layout, const std::string& name);

// Writes an 8-bit BGR photograph; throws std::runtime_error when the file cannot be written.
void writeJpeg(const std::filesystem::path& file, const cv::Mat& photo, const JpegLayout& layout);

}  // namespace kivo::render
