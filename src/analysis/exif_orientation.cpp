#include "analysis/exif_orientation.h"

#include <cstdint>

namespace kivo {

namespace {

// "Exif" and two zero bytes. OpenCV's decoder passes over these six bytes unread and turns the
// picture by whatever TIFF block follows, so they are not looked at here either.
constexpr std::size_t kExifHeader = 6;
constexpr unsigned kOrientationTag = 0x0112;
constexpr unsigned kShortType = 3;

// Reads the TIFF block's numbers in its own byte order.
struct TiffReader {
    const unsigned char* data;
    std::size_t size;
    bool bigEndian;

    std::optional<std::uint32_t> read(std::size_t at, std::size_t bytes) const {
        if (at > size || bytes > size - at) return std::nullopt;
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < bytes; ++i) {
            const std::size_t index = bigEndian ? at + i : at + bytes - 1 - i;
            value = value << 8 | data[index];
        }
        return value;
    }
};

}  // namespace

std::optional<int> exifOrientation(const unsigned char* data, std::size_t size) {
    if (size < kExifHeader + 8) return std::nullopt;
    const unsigned char* tiff = data + kExifHeader;
    const std::size_t tiffSize = size - kExifHeader;
    TiffReader reader{tiff, tiffSize, false};
    if (tiff[0] == 'M' && tiff[1] == 'M') {
        reader.bigEndian = true;
    } else if (tiff[0] != 'I' || tiff[1] != 'I') {
        return std::nullopt;
    }
    if (reader.read(2, 2) != 42u) return std::nullopt;
    const std::optional<std::uint32_t> directory = reader.read(4, 4);
    if (!directory) return std::nullopt;
    const std::optional<std::uint32_t> count = reader.read(*directory, 2);
    if (!count) return std::nullopt;
    for (std::uint32_t i = 0; i < *count; ++i) {
        const std::size_t entry = std::size_t{*directory} + 2 + 12 * std::size_t{i};
        const std::optional<std::uint32_t> tag = reader.read(entry, 2);
        if (!tag) return std::nullopt;
        if (*tag != kOrientationTag) continue;
        const std::optional<std::uint32_t> value = reader.read(entry + 8, 2);
        if (reader.read(entry + 2, 2) != kShortType || !value || *value < 1 || *value > 8) return 0;
        return static_cast<int>(*value);
    }
    return std::nullopt;
}

}  // namespace kivo
