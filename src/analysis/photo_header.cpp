#include "analysis/photo_header.h"

#include <array>
#include <cstdint>
#include <fstream>

namespace kivo {

namespace {

int bigEndian16(const unsigned char* bytes) { return bytes[0] << 8 | bytes[1]; }

std::optional<cv::Size> jpegFrameSize(std::ifstream& in) {
    // Markers after the start of image, each with a two-byte length, up to a start of frame.
    for (;;) {
        std::array<unsigned char, 4> marker{};
        if (!in.read(reinterpret_cast<char*>(marker.data()), 4) || marker[0] != 0xFF) return std::nullopt;
        const int code = marker[1];
        const int length = bigEndian16(&marker[2]);
        if (length < 2) return std::nullopt;
        const bool startOfFrame = code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
        if (startOfFrame) {
            std::array<unsigned char, 5> frame{};
            if (!in.read(reinterpret_cast<char*>(frame.data()), 5)) return std::nullopt;
            return cv::Size(bigEndian16(&frame[3]), bigEndian16(&frame[1]));
        }
        if (!in.seekg(length - 2, std::ios::cur)) return std::nullopt;
    }
}

}  // namespace

std::optional<cv::Size> claimedPhotoSize(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::array<unsigned char, 24> head{};
    if (!in.read(reinterpret_cast<char*>(head.data()), 2)) return std::nullopt;
    if (head[0] == 0xFF && head[1] == 0xD8) return jpegFrameSize(in);
    if (head[0] == 0x89 && head[1] == 'P' && in.read(reinterpret_cast<char*>(head.data()) + 2, 22)) {
        auto big32 = [&](size_t at) {
            const std::uint32_t value = std::uint32_t{head[at]} << 24 | std::uint32_t{head[at + 1]} << 16 |
                                        std::uint32_t{head[at + 2]} << 8 | head[at + 3];
            // PNG sizes are at most 2^31 - 1; anything above says the header is not a size.
            return value > 0x7FFFFFFFu ? -1 : static_cast<int>(value);
        };
        return cv::Size(big32(16), big32(20));
    }
    return std::nullopt;
}

}  // namespace kivo
