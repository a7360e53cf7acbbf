// The game as an SGF file: the root properties from the game information, then the moves
// of the SEL lines from the start line to the end line, colours strictly alternating from
// the colour found for the first move. Before any move is written every move is checked
// against the stone on its photograph.
#pragma once

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "model/game_info.h"
#include "model/ipp_params.h"
#include "platform/line_list.h"
#include "platform/prompter.h"

namespace kivo {

constexpr int kColourNone = 0;
constexpr int kColourWhite = 1;
constexpr int kColourBlack = 2;

class SgfWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The start or end line: the first line beginning with prefix, looking at lines 1 to the
// end first and at line 0 last; -1 when there is none.
int findRangeLine(const LineList& lines, const std::string& prefix);

// A property value with "]" and "\" escaped.
std::string sgfEscape(const std::string& text);

// "(;GM[1]SZ[19]CA[UTF-8]\n" through "EV[...]\n", with "\n" line ends. With a handicap, AB
// holds placedStones when they are given and differ from the handicap's usual points.
std::string sgfRootProperties(const GameInfo& info, const std::vector<int>& placedStones = {});

// The SGF point of an intersection: column letter, then row letter; "aa" is index 0.
std::string sgfPoint(int index);

// The stone colour at intersection m of the line's photograph: kColourBlack, kColourWhite,
// or kColourNone when the line's IPP is not usable or the photograph cannot be read.
int stoneColourAt(const std::string& line, int m, const IppTable& table,
                  const std::filesystem::path& photoFolder);

struct SgfExport {
    const LineList& lines;
    const IppTable& ippTable;
    const GameInfo& gameInfo;
    std::filesystem::path photoFolder;
};

enum class SgfOutcome { Written, Aborted, Failed };

// Checks and writes the game to out (UTF-8, CR LF). A mismatch first calls showLine with
// the line's index (so the photograph is on screen), then asks prompter with the abort /
// ignore box. Abort leaves a file with the root properties only. Each photograph is decoded
// once however many moves it holds. Throws SgfWriteError when the file cannot be written,
// leaving any old file intact; the caller must have found a start line.
SgfOutcome writeSgf(const SgfExport& game, const std::filesystem::path& out, Prompter& prompter,
                    const std::function<void(int)>& showLine);

// The game as the automatic recording wrote it, without the colour check: the check reads
// every photograph of the game, which a record that grows while it is played cannot afford
// after each photograph. Throws SgfWriteError as writeSgf does; the old file stays then.
void writeRecordedSgf(const SgfExport& game, const std::filesystem::path& out);

// The default file name: the photo folder's name with ".sgf".
std::string proposedSgfName(const std::filesystem::path& photoFolder);

}  // namespace kivo
