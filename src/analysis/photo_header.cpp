#include "analysis/photo_header.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

#include "analysis/exif_orientation.h"

namespace kivo {

namespace {

int bigEndian16(const unsigned char* bytes) { return bytes[0] << 8 | bytes[1]; }

bool isRegularFile(const std::filesystem::path& file) {
    std::error_code error;
    return std::filesystem::is_regular_file(file, error);
}

constexpr int kStartOfScan = 0xDA;
constexpr int kEndOfImage = 0xD9;
constexpr int kExifMarker = 0xE1;

// The code of the next marker. As libjpeg does, bytes before the 0xFF are passed over, any
// number of 0xFF fill bytes may stand before the code, and 0xFF 0x00 is no marker.
std::optional<int> nextMarker(std::ifstream& in) {
    for (;;) {
        int byte = in.get();
        while (byte != EOF && byte != 0xFF) byte = in.get();
        while (byte == 0xFF) byte = in.get();
        if (byte == EOF) return std::nullopt;
        if (byte != 0) return byte;
    }
}

bool standsAlone(int code) { return code == 0x01 || (code >= 0xD0 && code <= 0xD9); }

bool isStartOfFrame(int code) {
    return code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
}

// Reads the marker segments after the start of image up to the first start of scan, calling
// segment(code, length) with the stream at the segment's contents; it returns false to stop.
// False when the markers are broken or the file ends first.
template <typename Segment>
bool walkSegments(std::ifstream& in, Segment&& segment) {
    for (;;) {
        const std::optional<int> code = nextMarker(in);
        if (!code) return false;
        if (standsAlone(*code)) {
            if (*code == kEndOfImage) return false;
            continue;
        }
        std::array<unsigned char, 2> lengthBytes{};
        if (!in.read(reinterpret_cast<char*>(lengthBytes.data()), 2)) return false;
        const int length = bigEndian16(lengthBytes.data());
        if (length < 2) return false;
        const std::streampos contents = in.tellg();
        if (!segment(*code, length - 2)) return true;
        if (*code == kStartOfScan) return true;
        if (!in.seekg(contents + std::streamoff(length - 2))) return false;
    }
}

std::optional<cv::Size> jpegFrameSize(std::ifstream& in) {
    std::optional<cv::Size> stored;
    int orientation = 1;
    bool app1Seen = false;
    const bool walked = walkSegments(in, [&](int code, int length) {
        // Decoders turn the picture by the first APP1 block alone.
        if (code == kExifMarker && !app1Seen) {
            app1Seen = true;
            std::vector<unsigned char> exif(static_cast<size_t>(length));
            if (in.read(reinterpret_cast<char*>(exif.data()), length)) {
                orientation = exifOrientation(exif.data(), exif.size()).value_or(1);
            }
            return true;
        }
        if (isStartOfFrame(code)) {
            std::array<unsigned char, 5> frame{};
            if (in.read(reinterpret_cast<char*>(frame.data()), 5)) {
                stored = cv::Size(bigEndian16(&frame[3]), bigEndian16(&frame[1]));
            }
            return false;
        }
        return code != kStartOfScan;
    });
    if (!walked || !stored) return std::nullopt;
    // Orientations 5 to 8 turn the picture a quarter.
    return orientation >= 5 && orientation <= 8 ? cv::Size(stored->height, stored->width) : *stored;
}

}  // namespace

std::optional<cv::Size> claimedPhotoSize(const std::filesystem::path& file) {
    if (!isRegularFile(file)) return std::nullopt;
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

bool photoSizeAllowed(cv::Size size) {
    return size.width > 0 && size.height > 0 && size.width <= kMaxPhotoSide && size.height <= kMaxPhotoSide &&
           double(size.width) * double(size.height) <= kMaxPhotoPixels;
}

bool looksLikePhoto(const std::filesystem::path& file) {
    if (!isRegularFile(file)) return false;
    constexpr std::array<unsigned char, 2> kJpeg = {0xFF, 0xD8};
    constexpr std::array<unsigned char, 8> kPng = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::array<unsigned char, 8> head{};
    std::ifstream in(file, std::ios::binary);
    in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
    const auto read = static_cast<size_t>(in.gcount());
    return (read >= kJpeg.size() && std::equal(kJpeg.begin(), kJpeg.end(), head.begin())) ||
           (read >= kPng.size() && std::equal(kPng.begin(), kPng.end(), head.begin()));
}

bool jpegIsComplete(const std::filesystem::path& file) {
    if (!isRegularFile(file)) return true;
    std::ifstream in(file, std::ios::binary);
    std::array<unsigned char, 2> head{};
    if (!in.read(reinterpret_cast<char*>(head.data()), 2) || head[0] != 0xFF || head[1] != 0xD8) return true;
    bool scanFound = false;
    walkSegments(in, [&](int code, int) {
        scanFound = code == kStartOfScan;
        return true;
    });
    if (!scanFound) return true;  // the decoder refuses a file with no image data on its own
    // Inside compressed data a 0xFF is always followed by 0x00 or a restart code, so the
    // first 0xFF 0xD9 after the scan header is the end of the image.
    std::vector<char> buffer(1 << 16);
    bool afterFF = false;
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const char* at = buffer.data();
        const char* end = at + in.gcount();
        if (at == end) break;
        if (afterFF && static_cast<unsigned char>(*at) == kEndOfImage) return true;
        while (const void* found = std::memchr(at, 0xFF, static_cast<size_t>(end - at))) {
            at = static_cast<const char*>(found) + 1;
            if (at == end) break;
            if (static_cast<unsigned char>(*at) == kEndOfImage) return true;
        }
        afterFF = static_cast<unsigned char>(end[-1]) == 0xFF;
    }
    return false;
}

}  // namespace kivo
