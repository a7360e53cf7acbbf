#include "analysis/jpeg_part_decoder.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

#include "analysis/exif_orientation.h"
#include "analysis/photo_header.h"

namespace kivo {

namespace {

// Above this share of the frame a full decode is as quick and needs no proof of identity.
constexpr double kMostOfTheFrame = 0.9;

struct ErrorTrap {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    bool warned = false;
};

[[noreturn]] void leaveOnError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorTrap*>(info->err)->jump, 1);
}

// A warning means corrupt data, which a full decode may fill in differently.
void noteWarning(j_common_ptr info, int level) {
    if (level < 0) reinterpret_cast<ErrorTrap*>(info->err)->warned = true;
}

struct File {
    std::FILE* handle;
    explicit File(const std::filesystem::path& path) : handle(std::fopen(path.c_str(), "rb")) {}
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File() {
        if (handle) std::fclose(handle);
    }
};

struct Decompressor {
    jpeg_decompress_struct info{};
    ErrorTrap trap{};
    Decompressor() {
        info.err = jpeg_std_error(&trap.manager);
        trap.manager.error_exit = leaveOnError;
        trap.manager.emit_message = noteWarning;
        jpeg_create_decompress(&info);
    }
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;
    ~Decompressor() { jpeg_destroy_decompress(&info); }
};

// The rows and columns to decode: needed widened by one iMCU on every side, the left edge
// on an iMCU boundary. Upsampled chroma at the edge of a crop is interpolated from the crop
// alone, so the first iMCU beside it may differ from a full decode; the one after it does not.
cv::Rect withIdentityMargin(const jpeg_decompress_struct& info, const cv::Rect& needed) {
    const int blockWidth = info.max_h_samp_factor * DCTSIZE;
    const int blockHeight = info.max_v_samp_factor * DCTSIZE;
    const cv::Rect frame(0, 0, static_cast<int>(info.image_width), static_cast<int>(info.image_height));
    const int left = std::max(0, (needed.x - blockWidth) / blockWidth * blockWidth);
    const cv::Rect widened(cv::Point(left, needed.y - blockHeight),
                           cv::Point(needed.br().x + blockWidth, needed.br().y + blockHeight));
    return widened & frame;
}

// Everything that may jump out on a decoder error lives here, with no object that needs
// destroying: only plain values and the part's pixels, allocated before. part.x is on an
// iMCU boundary, where the decoder can start a row.
bool decodeRows(Decompressor& d, cv::Mat& pixels, const cv::Rect& part) {
    if (setjmp(d.trap.jump)) return false;
    jpeg_start_decompress(&d.info);
    JDIMENSION xOffset = static_cast<JDIMENSION>(part.x);
    JDIMENSION width = static_cast<JDIMENSION>(part.width);
    if (width < d.info.output_width) jpeg_crop_scanline(&d.info, &xOffset, &width);
    if (xOffset != static_cast<JDIMENSION>(part.x) || width != static_cast<JDIMENSION>(part.width)) {
        jpeg_abort_decompress(&d.info);
        return false;
    }
    if (part.y > 0) jpeg_skip_scanlines(&d.info, static_cast<JDIMENSION>(part.y));
    const JDIMENSION bottom = static_cast<JDIMENSION>(part.br().y);
    while (d.info.output_scanline < bottom) {
        JSAMPROW row = pixels.ptr<JSAMPLE>(static_cast<int>(d.info.output_scanline) - part.y);
        if (jpeg_read_scanlines(&d.info, &row, 1) != 1) return false;
    }
    jpeg_abort_decompress(&d.info);
    return !d.trap.warned;
}

}  // namespace

std::optional<PartialPhoto> decodeJpegPart(const std::filesystem::path& file, const cv::Rect& needed) {
    File in(file);
    if (!in.handle) return std::nullopt;
    Decompressor d;
    // The header is read under the same trap as the rows.
    cv::Rect part;
    {
        if (setjmp(d.trap.jump)) return std::nullopt;
        jpeg_stdio_src(&d.info, in.handle);
        jpeg_save_markers(&d.info, JPEG_APP0 + 1, 0xFFFF);
        if (jpeg_read_header(&d.info, TRUE) != JPEG_HEADER_OK) return std::nullopt;
    }
    if (d.info.num_components != 1 && d.info.num_components != 3) return std::nullopt;
    for (jpeg_saved_marker_ptr marker = d.info.marker_list; marker; marker = marker->next) {
        if (marker->marker == JPEG_APP0 + 1 &&
            exifOrientation(marker->data, marker->data_length).value_or(1) != 1) {
            return std::nullopt;
        }
    }
    const cv::Rect frameRect(0, 0, static_cast<int>(d.info.image_width), static_cast<int>(d.info.image_height));
    if ((needed & frameRect) != needed || needed.empty() || double(frameRect.area()) > kMaxPhotoPixels) {
        return std::nullopt;
    }
    part = withIdentityMargin(d.info, needed);
    if (part.area() > kMostOfTheFrame * frameRect.area()) return std::nullopt;
    d.info.out_color_space = JCS_EXT_BGR;
    cv::Mat pixels(part.size(), CV_8UC3);
    if (!decodeRows(d, pixels, part)) return std::nullopt;
    return PartialPhoto{pixels, part.tl(), needed, frameRect.size()};
}

}  // namespace kivo
