/*
 * Builds the SGF text of a game from the list lines between the "{" and "}" markers and writes it
 * to a file. Root properties come first, then the moves, whose colours simply alternate; of the
 * move colours read from the photographs, only the first reaches the text. The checked export
 * walks the range twice: one pass compares stone colours with the expected turn and asks the user
 * about differences, the next emits the moves. Both passes must skip the same moves, or their
 * turns drift apart. The recorded export goes straight to the second pass.
 */
#include "project/sgf_export.h"

#include <set>

#include "analysis/board_image.h"
#include "analysis/photo_loader.h"
#include "model/image_entry.h"
#include "model/list_summary.h"
#include "model/printf_format.h"
#include "project/atomic_file.h"
#include "project/new_project.h"

namespace kivo {

namespace {

// Only value is escaped, so name has to be a plain SGF identifier. An empty value still writes the
// property, as in PB[].
std::string property(const char* name, const std::string& value) {
    return std::string(name) + "[" + sgfEscape(value) + "]\n";
}

std::string oneDecimal(float value) { return printfFormat("%.1f", static_cast<double>(value)); }

// Results 0 and 1 are wins by resignation, 2 and 3 wins by points, 4 a draw; another code writes
// no RE at all. Result 3 with margin 2.5 gives RE[W+2.5].
std::string resultProperty(const GameInfo& info) {
    switch (info.result) {
        case 0: return "RE[B+R]\n";
        case 1: return "RE[W+R]\n";
        case 2:
        case 3: {
            const std::string winner = info.result == 2 ? "B+" : "W+";
            return "RE[" + winner + (info.margin > 0 ? oneDecimal(info.margin) : "0") + "]\n";
        }
        case 4: return "RE[0]\n";
        default: return "";
    }
}

const char* colourWord(int colour) { return colour == kColourBlack ? "黒" : "白"; }

// The grey board of one line's photograph, decoded once for all its moves.
struct LinePhotograph {
    // Borrowed, not owned. Null means the line has no usable IPP; set while grey is empty means
    // the photograph gave no image. writeSgf tells the two apart.
    const IppParams* ipp = nullptr;
    cv::Mat grey;
};

LinePhotograph loadLinePhotograph(const ImageEntry& entry, const IppTable& table,
                                  const std::filesystem::path& folder) {
    LinePhotograph photo;
    photo.ipp = table.usable(entry.ippIndex);
    if (photo.ipp) {
        photo.grey = greyBoardOf(loadPhotoPart(folder, entry.fileName, photo.ipp->transform), *photo.ipp);
    }
    return photo;
}

// kColourNone means the point could not be judged, not that it is empty: on a readable board
// whatever stoneColour does not call Black counts as White.
int colourOn(const LinePhotograph& photo, int m) {
    if (!photo.ipp || photo.grey.empty() || !isBoardPoint(m)) {
        return kColourNone;
    }
    return stoneColour(photo.grey, *photo.ipp, m) == StoneColour::Black ? kColourBlack
                                                                         : kColourWhite;
}

// Where the handicap stones stand on the start line's photograph: the black points there,
// when they are as many as the handicap has stones (free placement included); nothing
// otherwise, and the usual points are written.
std::vector<int> placedHandicapStones(const SgfExport& game, int start) {
    const int stones = handicapStonesOf(game.gameInfo.handicap);
    if (stones == 0 || start < 0) return {};
    const std::optional<ImageEntry> entry = tryParseLine(game.lines.text(start));
    if (!entry) return {};
    const LinePhotograph photo = loadLinePhotograph(*entry, game.ippTable, game.photoFolder);
    // An unreadable photograph leaves this empty, which cannot equal the non-zero stone count, so
    // the usual points are used then too.
    std::vector<int> black;
    for (int point = 0; point < kIntersections; ++point) {
        if (colourOn(photo, point) == kColourBlack) black.push_back(point);
    }
    return static_cast<int>(black.size()) == stones ? black : std::vector<int>();
}

// Lines of the range that take part: SEL, parsed; an unreadable line takes no part.
std::vector<std::pair<int, ImageEntry>> rangeLines(const LineList& lines, int start, int end) {
    std::vector<std::pair<int, ImageEntry>> range;
    // Both marker lines belong to the range, so start equal to end is a range of one line. A
    // missing marker (-1) or an end above the start gives no moves.
    if (start < 0 || end < start) return range;
    for (int i = start; i <= end; ++i) {
        ImageEntry entry;
        try {
            if (entry.parseLine(lines.text(i)) && entry.selected) range.emplace_back(i, entry);
        } catch (const LineFormatError&) {
        }
    }
    return range;
}

// The move nodes of the range, colours alternating from first, ten a line, and the closing ")".
std::string moveNodes(const std::vector<std::pair<int, ImageEntry>>& range, int first) {
    std::string text;
    // Carried across photographs, as is sinceBreak: a new line of the list restarts neither the
    // colours nor the count of ten. 23 moves break after the 10th and the 20th.
    int colour = first;
    int sinceBreak = 0;
    for (const auto& [index, entry] : range) {
        for (int k = 0; k < entry.moveCount; ++k) {
            const int m = entry.moves[static_cast<size_t>(k)];
            if (!isBoardPoint(m)) continue;  // only an edited project file holds such a move
            text += std::string(";") + (colour == kColourBlack ? "B" : "W") + "[" + sgfPoint(m) + "]";
            if (++sinceBreak == 10) {
                text += "\n";
                sinceBreak = 0;
            }
            colour = colour == kColourWhite ? kColourBlack : kColourWhite;
        }
    }
    return text + ")\n";
}

// Expects bare LF line ends, since a CR is put before each LF without looking at what precedes it.
std::string withCrLf(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 20);
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// moveNumber counts from 1 within this photograph's line, not within the game.
std::string formatMessage(const std::string& fileName, int moveNumber, int colour, int turn) {
    return fileName + "の第" + std::to_string(moveNumber) + "手で石色(" + colourWord(colour) +
           ")と手番(" + colourWord(turn) + "のはず)が不一致";
}

}  // namespace

int findRangeLine(const LineList& lines, const std::string& prefix) {
    const int n = lines.count();
    for (int i = 1; i < n; ++i) {
        if (lines.text(i).compare(0, prefix.size(), prefix) == 0) return i;
    }
    if (n > 0 && lines.text(0).compare(0, prefix.size(), prefix) == 0) return 0;
    return -1;
}

std::string sgfEscape(const std::string& text) {
    std::string escaped;
    for (char c : text) {
        // UTF-8 continuation bytes are never ']' or '\', so escaping bytes is escaping
        // characters here.
        if (c == ']' || c == '\\') escaped += '\\';
        escaped += c;
    }
    return escaped;
}

// Column letter first, then row letter, both from the top left. On 19 lines, index 72 is column
// 15, row 3: "pd". The index must be a board point; moveNodes checks that before calling.
std::string sgfPoint(int index) {
    return {static_cast<char>('a' + index % kBoardLines), static_cast<char>('a' + index / kBoardLines)};
}

// Leaves the "(" of the game tree open; moveNodes writes the closing ")".
std::string sgfRootProperties(const GameInfo& info, const std::vector<int>& placedStones) {
    std::string root = "(;GM[1]SZ[19]CA[UTF-8]\n";
    root += property("AP", "Kivo ver 1.0");
    root += property("PB", info.blackPlayer);
    root += property("PW", info.whitePlayer);
    root += property("DT", info.date);
    if (const int stones = handicapStonesOf(info.handicap); stones > 0) {
        // Indexed by the handicap setting itself, not by the number of stones.
        const std::vector<int>& usual = HandicapPoints[static_cast<size_t>(info.handicap)];
        // Compared as sets, so order does not matter: stones found on the usual points are written
        // in the table's order.
        const bool placedAsUsual = placedStones.empty() || std::set<int>(usual.begin(), usual.end()) ==
                                                               std::set<int>(placedStones.begin(), placedStones.end());
        root += "HA[" + std::to_string(stones) + "]AB";
        for (int point : placedAsUsual ? usual : placedStones) root += "[" + sgfPoint(point) + "]";
        root += "\n";
    }
    root += "KM[" + oneDecimal(info.komi) + "]\n";
    root += resultProperty(info);
    root += property("PC", info.place);
    root += property("GC", info.comment);
    root += property("EV", info.eventName);
    return root;
}

// Loads the photograph on every call. To judge many points of one line, load it once and use
// colourOn, as writeSgf does.
int stoneColourAt(const std::string& line, int m, const IppTable& table,
                  const std::filesystem::path& photoFolder) {
    ImageEntry entry;
    try {
        if (!entry.parseLine(line)) return kColourNone;
    } catch (const LineFormatError&) {
        return kColourNone;
    }
    return colourOn(loadLinePhotograph(entry, table, photoFolder), m);
}

std::string proposedSgfName(const std::filesystem::path& photoFolder) {
    return folderName(photoFolder.string()) + ".sgf";
}

SgfOutcome writeSgf(const SgfExport& game, const std::filesystem::path& out, Prompter& prompter,
                    const std::function<void(int)>& showLine) {
    // Shared by the finished and the aborted export, so a write failure in either surfaces as
    // SgfWriteError.
    const auto save = [&out](const std::string& sgf) {
        try {
            writeFileAtomically(out, withCrLf(sgf));
        } catch (const FileWriteError& error) {
            throw SgfWriteError(std::string("file open error\n") + error.what());
        }
    };
    const int start = findRangeLine(game.lines, "{");
    const int end = findRangeLine(game.lines, "}");
    std::string text = sgfRootProperties(game.gameInfo, placedHandicapStones(game, start));

    const std::vector<std::pair<int, ImageEntry>> range = rangeLines(game.lines, start, end);

    bool first = true;
    int turn = kColourNone;
    int firstColour = kColourNone;
    for (const auto& [index, entry] : range) {
        // Spares loading a photograph that has no move to check.
        if (entry.moveCount <= 0) continue;
        const LinePhotograph photo = loadLinePhotograph(entry, game.ippTable, game.photoFolder);
        if (photo.ipp && photo.grey.empty()) {
            // Without the photograph no colour can be checked: say so once, not as a mismatch,
            // and keep counting the turns.
            showLine(index);
            if (prompter.askAbort(entry.fileName + " を読み込めないため、この画像の着手の石色を確認できません")) {
                save(text);
                return SgfOutcome::Aborted;
            }
            for (int k = 0; k < entry.moveCount; ++k) {
                if (!isBoardPoint(entry.moves[static_cast<size_t>(k)])) continue;
                if (first) {
                    // With no colour to read, the opening move is taken as Black. firstColour
                    // stays kColourNone, which the move pass also starts as Black.
                    turn = kColourBlack;
                    first = false;
                } else {
                    turn = turn == kColourWhite ? kColourBlack : kColourWhite;
                }
            }
            continue;
        }
        for (int k = 0; k < entry.moveCount; ++k) {
            // Skipped as the move pass skips it, so that both count the same turns.
            if (!isBoardPoint(entry.moves[static_cast<size_t>(k)])) continue;
            const int colour = colourOn(photo, entry.moves[static_cast<size_t>(k)]);
            // The first move sets the turn and is not itself checked.
            if (first) {
                firstColour = colour;
                turn = colour;
                first = false;
                continue;
            }
            // The turn follows strict alternation, not the colour seen, even after an ignored
            // mismatch. Seen B, W, W, B: the third move is reported against B and the fourth
            // against W.
            turn = turn == kColourWhite ? kColourBlack : kColourWhite;
            if (colour == turn) continue;
            showLine(index);
            if (prompter.askAbort(formatMessage(entry.fileName, k + 1, colour, turn))) {
                save(text);
                return SgfOutcome::Aborted;
            }
        }
    }

    text += moveNodes(range, firstColour == kColourWhite ? kColourWhite : kColourBlack);
    save(text);
    return SgfOutcome::Written;
}

// Asks nothing and checks no move colours; the only photograph it may read is the start line's,
// for the handicap stones.
void writeRecordedSgf(const SgfExport& game, const std::filesystem::path& out) {
    const int start = findRangeLine(game.lines, "{");
    const int end = findRangeLine(game.lines, "}");
    std::string text = sgfRootProperties(game.gameInfo, placedHandicapStones(game, start));
    // The recording plays white first exactly when it set a handicap.
    text += moveNodes(rangeLines(game.lines, start, end),
                      handicapStonesOf(game.gameInfo.handicap) > 0 ? kColourWhite : kColourBlack);
    try {
        writeFileAtomically(out, withCrLf(text));
    } catch (const FileWriteError& error) {
        throw SgfWriteError(std::string("file open error\n") + error.what());
    }
}

}  // namespace kivo
