/*
 * Encodes a BGR image through libjpeg with the layout's sampling, coding, restart and orientation
 * settings. The pixels are first turned against the orientation tag and, if asked, made grey; then
 * the compressor is set up, the tag is written and the rows follow. libjpeg reports fatal errors
 * through a callback that throws, so one catch block can release the compressor and the file
 * before passing the error on.
 */
#include "render/jpeg_writer.h"

#include <cstdio>
#include <stdexcept>
#include <vector>

#include <jpeglib.h>
#include <opencv2/imgproc.hpp>

namespace kivo::render {

namespace {

// An EXIF block with one directory entry, the orientation, little-endian.
std::vector<unsigned char> exifWithOrientation(int orientation) {
    const unsigned char value = static_cast<unsigned char>(orientation);
    return {'E', 'x', 'i', 'f', 0, 0,  'I', 'I', 42, 0, 8, 0, 0, 0,  // TIFF header, directory at 8
            1, 0,                                                   // one entry
            0x12, 0x01, 3, 0, 1, 0, 0, 0, value, 0, 0, 0,           // orientation, SHORT, 1 value
            0, 0, 0, 0};                                            // no next directory
}

// Tag 6 asks a viewer to turn the image 90 degrees clockwise, so its pixels are stored turned
// counterclockwise and 1600 x 1200 becomes 1200 x 1600. For 0 and 1 the result shares the caller's
// pixels.
cv::Mat storedForOrientation(const cv::Mat& photo, int orientation) {
    cv::Mat stored;
    switch (orientation) {
        case 0:
        case 1: return photo;
        case 3: cv::rotate(photo, stored, cv::ROTATE_180); return stored;
        case 6: cv::rotate(photo, stored, cv::ROTATE_90_COUNTERCLOCKWISE); return stored;
        case 8: cv::rotate(photo, stored, cv::ROTATE_90_CLOCKWISE); return stored;
        default: throw std::invalid_argument("orientation " + std::to_string(orientation) + " is not 1, 3, 6 or 8");
    }
}

// libjpeg requires that this handler does not return; its default one would end the whole process.
[[noreturn]] void throwOnError(j_common_ptr info) {
    char message[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, message);
    throw std::runtime_error(message);
}

}  // namespace

bool setSampling(JpegLayout& layout, const std::string& name) {
    if (name == "420") layout.lumaWidthFactor = 2, layout.lumaHeightFactor = 2;
    else if (name == "422") layout.lumaWidthFactor = 2, layout.lumaHeightFactor = 1;
    else if (name == "444") layout.lumaWidthFactor = 1, layout.lumaHeightFactor = 1;
    else return false;
    return true;
}

void writeJpeg(const std::filesystem::path& file, const cv::Mat& photo, const JpegLayout& layout) {
    CV_Assert(photo.type() == CV_8UC3);
    cv::Mat stored = storedForOrientation(photo, layout.orientation);
    if (layout.grey) cv::cvtColor(stored, stored, cv::COLOR_BGR2GRAY);
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (!out) throw std::runtime_error("cannot write " + file.string());
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    // Set before jpeg_create_compress, which can itself report an error.
    info.err = jpeg_std_error(&errors);
    errors.error_exit = throwOnError;
    try {
        jpeg_create_compress(&info);
        jpeg_stdio_dest(&info, out);
        info.image_width = static_cast<JDIMENSION>(stored.cols);
        info.image_height = static_cast<JDIMENSION>(stored.rows);
        info.input_components = layout.grey ? 1 : 3;
        info.in_color_space = layout.grey ? JCS_GRAYSCALE : JCS_EXT_BGR;
        // Takes its choices from in_color_space and overwrites the sampling and coding fields, so
        // the layout's own values must come after it.
        jpeg_set_defaults(&info);
        jpeg_set_quality(&info, layout.quality, TRUE);
        if (!layout.grey) {
            // Chroma keeps its default factors of 1 x 1, so 2 x 2 here halves it in both
            // directions.
            info.comp_info[0].h_samp_factor = layout.lumaWidthFactor;
            info.comp_info[0].v_samp_factor = layout.lumaHeightFactor;
        }
        info.restart_in_rows = layout.restartRows;
        info.arith_code = layout.arithmetic ? TRUE : FALSE;
        if (layout.progressive) jpeg_simple_progression(&info);
        jpeg_start_compress(&info, TRUE);
        if (layout.orientation != 0) {
            const std::vector<unsigned char> exif = exifWithOrientation(layout.orientation);
            // The marker has to be written after jpeg_start_compress and before the first
            // scanline.
            jpeg_write_marker(&info, JPEG_APP0 + 1, exif.data(), static_cast<unsigned>(exif.size()));
        }
        while (info.next_scanline < info.image_height) {
            JSAMPROW row = stored.ptr<JSAMPLE>(static_cast<int>(info.next_scanline));
            jpeg_write_scanlines(&info, &row, 1);
        }
        jpeg_finish_compress(&info);
    } catch (...) {
        jpeg_destroy_compress(&info);
        std::fclose(out);
        throw;
    }
    jpeg_destroy_compress(&info);
    // Closing flushes the last buffered bytes, so a full disk may show only here.
    if (std::fclose(out) != 0) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace kivo::render
