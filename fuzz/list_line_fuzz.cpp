// A list line of any bytes: parsing never fails but with LineFormatError, and what it reads
// writes out as a line that reads back the same.
#include <cstdint>
#include <string>

#include "model/image_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string line(reinterpret_cast<const char*>(data), size);
    kivo::ImageEntry entry;
    try {
        if (!entry.parseLine(line)) return 0;
    } catch (const kivo::LineFormatError&) {
        return 0;
    }
    kivo::ImageEntry again;
    if (!again.parseLine(entry.formatLine())) __builtin_trap();
    const bool sameMarkers = again.gameStart == entry.gameStart && again.gameEnd == (entry.gameEnd && !entry.gameStart) &&
                             again.selected == entry.selected && again.ippStart == entry.ippStart;
    if (!sameMarkers || again.fileName != entry.fileName || again.ippIndex != entry.ippIndex) __builtin_trap();
    const int moves = entry.moveCount > 0 ? entry.moveCount : 0;
    if ((again.moveCount > 0 ? again.moveCount : 0) != moves) __builtin_trap();
    for (int i = 0; i < moves; ++i) {
        if (again.moves[static_cast<std::size_t>(i)] != entry.moves[static_cast<std::size_t>(i)]) __builtin_trap();
    }
    return 0;
}
