// The orientation tag of a JPEG's EXIF block: decoders turn a photograph by it, so a part
// of the stored image is not the same part of the photograph unless it is 1 (normal).
#pragma once

#include <cstddef>
#include <optional>

namespace kivo {

// data: the APP1 marker's contents, "Exif\0\0" (not checked) and a TIFF block. The orientation (1 to 8) of
// the first image directory; 0 when the tag is there but its value cannot be read; nothing
// when the block has no such tag or is not a TIFF block. Every offset is checked against size.
std::optional<int> exifOrientation(const unsigned char* data, std::size_t size);

}  // namespace kivo
