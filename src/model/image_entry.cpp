#include "model/image_entry.h"

#include <algorithm>
#include <vector>

#include "model/lenient_number.h"
#include "model/printf_format.h"

namespace kivo {

namespace {

constexpr size_t kMarkerWidth = 5;

// At most maxParts parts, the last holding the rest: a line may be megabytes long, and
// only its first fields and moves are ever read.
std::vector<std::string> splitAt(const std::string& text, char separator, size_t maxParts) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t end = parts.size() + 1 < maxParts ? text.find(separator, start) : std::string::npos;
        if (end == std::string::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}


}  // namespace

bool ImageEntry::parseLine(const std::string& line) {
    if (line.empty()) {
        return false;
    }
    // Markers with the name, the IPP number, the moves, and the rest.
    const std::vector<std::string> fields = splitAt(line, ';', 4);
    const std::string& markers = fields[0];
    if (markers.size() < 2) {
        // A long line is shown by its start, cut between two UTF-8 characters.
        size_t shown = std::min<size_t>(line.size(), 60);
        while (shown < line.size() && shown > 0 && (static_cast<unsigned char>(line[shown]) & 0xC0) == 0x80) --shown;
        throw LineFormatError("画像リストの行が短すぎます: \"" + line.substr(0, shown) +
                              (shown < line.size() ? "..." : "") + "\"");
    }
    fileName = markers.size() > kMarkerWidth ? markers.substr(kMarkerWidth) : std::string();
    gameStart = markers[0] == '{';
    gameEnd = markers[0] == '}';
    selected = markers[1] == ' ';
    ippStart = markers.size() > 2 && markers[2] == '=';

    if (fields.size() > 1) {
        ippIndex = readLenientInt(fields[1]);
        if (fields.size() > 2) {
            const std::vector<std::string> parts = splitAt(fields[2], ',', kMaxMoves + 2);
            moveCount = std::min(readLenientInt(parts[0]), kMaxMoves);
            for (int i = 0; i < moveCount; ++i) {
                const size_t part = static_cast<size_t>(i) + 1;
                moves[static_cast<size_t>(i)] =
                    part < parts.size() ? readLenientInt(parts[part]) : 0;
            }
        } else {
            moveCount = 0;
        }
    }
    parsed = 1;
    return true;
}

std::string ImageEntry::formatLine() const {
    std::string line;
    line += gameStart ? '{' : (gameEnd ? '}' : ' ');
    line += selected ? ' ' : 'x';
    line += ippStart ? '=' : ' ';
    line += "  ";
    line += fileName;
    line += ';';
    line += printfFormat("% 2d;", ippIndex);
    if (moveCount >= 0) {
        const int written = std::min(moveCount, kMaxMoves);
        line += printfFormat("% 2d,", written);
        // Each move takes four columns ("  72," and " 180,"), as every stored line has it.
        for (int i = 0; i < written; ++i) {
            line += printfFormat("% 4d,", moves[static_cast<size_t>(i)]);
        }
        line += ';';
    }
    return line;
}

bool ImageEntry::hasMove(int index) const {
    const int count = std::clamp(moveCount, 0, kMaxMoves);
    return std::find(moves.begin(), moves.begin() + count, index) != moves.begin() + count;
}

std::string newListLine(const std::string& fileName) { return " x   " + fileName + "; -1;   ;"; }

bool isSelLine(const std::string& line) { return line.size() < 2 || line[1] != 'x'; }

bool carriesIppMarker(const std::string& line) { return line.size() > 2 && line[2] == '='; }

}  // namespace kivo
