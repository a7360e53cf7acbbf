// The ".kbq" project file: CP932 text with LF line ends and "//" comment lines, in four
// sections: banner, the set IPPs, the game information and the image list lines verbatim.
#pragma once

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "model/game_info.h"
#include "model/ipp_params.h"

namespace kivo {

constexpr const char* kAppBanner = "Kivo ver 1.0";

class ProjectFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct IppBlock {
    int number = 0;
    IppParams params;  // transform and cells rebuilt when the corners are set
};

struct ProjectFileContents {
    std::vector<IppBlock> ipps;
    GameInfo gameInfo;
    std::vector<std::string> lines;  // list lines whose photograph exists, in file order
    std::vector<std::string> droppedPhotos;  // photographs of list lines left out: not in the folder
    // The file ended before its list: what was missing reads as empty values and defaults.
    bool endedEarly = false;
    int lastLine = 0;  // the last line read before the list, when the file ended early
    // The file line at which the list breaks off in the middle of a line (0: it does not).
    // That line was read as far as it goes, so its last value may be cut short.
    int listCutAt = 0;
};

// Parses the bytes of a project file. photoExists decides which list lines are kept; it is
// only asked about bare file names. Throws ProjectFileError naming the line for text that
// is not CP932, a list line whose marker field is too short, an IPP count above 20, an
// IPP number outside 0..19, and IPP values the dialog refuses (a grid outside the board
// image, thresholds or gamma out of range). Missing lines read as empty values and defaults.
ProjectFileContents parseProjectText(const std::string& bytes,
                                     const std::function<bool(const std::string&)>& photoExists);

// Reads file; photographs are looked for in the file's own folder. Errors name the file.
ProjectFileContents readProjectFile(const std::filesystem::path& file);

// The CP932 bytes of the file. Throws ProjectFileError naming the field for a value that
// would not read back the same: a character CP932 cannot hold, a line break, a game
// information text beginning with "//", an empty list line.
std::string formatProjectFile(const IppTable& table, const GameInfo& info,
                              const std::vector<std::string>& lines);

// Formats and writes atomically; a failure leaves the old file intact and throws.
void writeProjectFile(const std::filesystem::path& file, const IppTable& table,
                      const GameInfo& info, const std::vector<std::string>& lines);

// Puts what was read into the project: the table is reset (thresholds of unset entries
// kept) and the blocks fill their entries.
void applyIppBlocks(const std::vector<IppBlock>& blocks, IppTable& table);

}  // namespace kivo
