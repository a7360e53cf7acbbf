// A project file of any bytes: it is read or refused with ProjectFileError; what is read
// writes out (or is refused as unwritable), and that file reads back and writes the same bytes.
#include <cstdint>
#include <string>

#include "project/project_file.h"

namespace {

std::string written(const kivo::ProjectFileContents& contents) {
    kivo::IppTable table;
    kivo::applyIppBlocks(contents.ipps, table);
    return kivo::formatProjectFile(table, contents.gameInfo, contents.lines);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const auto anyPhoto = [](const std::string&) { return true; };
    std::string first;
    try {
        first = written(kivo::parseProjectText(bytes, anyPhoto));
    } catch (const kivo::ProjectFileError&) {
        return 0;
    }
    try {
        if (written(kivo::parseProjectText(first, anyPhoto)) != first) __builtin_trap();
    } catch (const kivo::ProjectFileError&) {
        __builtin_trap();  // a file the program wrote must read back
    }
    return 0;
}
