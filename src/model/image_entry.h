// One photograph's state as carried by its line in the image list. The line is the store;
// an ImageEntry lives only while a command reads, changes and writes back one line.
#pragma once

#include <array>
#include <stdexcept>
#include <string>

namespace kivo {

constexpr int kMaxMoves = 100;
constexpr int kIntersections = 361;
constexpr int kBoardLines = 19;

// A move index that names an intersection (0 .. 360), not a pass or an edited-in value.
inline bool isBoardPoint(int index) { return index >= 0 && index < kIntersections; }

// Raised by parseLine for a line whose marker field is too short to hold the markers.
class LineFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ImageEntry {
    int parsed = 0;
    std::string fileName;  // bare name inside the photo folder, UTF-8 in memory
    int selected = 0;      // 1: SEL, taken into the game; 0: USL, left out
    int gameStart = 0;
    int gameEnd = 0;
    int ippStart = 0;  // an additional IPP begins at this photograph
    int moveCount = 0;  // valid entries of moves; a negative count is kept and writes no move field
    std::array<int, kMaxMoves> moves{};  // intersection indices in playing order
    int ippIndex = -1;  // IPP that applies; -1 until a base IPP exists

    // Fills the entry from a list line. Returns false and changes nothing for an empty
    // line. Throws LineFormatError when the text before the first ';' is shorter than
    // two characters. A move count above 100 keeps only the first 100 moves.
    bool parseLine(const std::string& line);

    // The canonical list line, e.g. "{    a.jpg; 0; 1,  72,;".
    std::string formatLine() const;

    bool hasMove(int index) const;
};

// The line that a new project creates for a photograph: USL, no markers, IPP -1, no moves.
std::string newListLine(const std::string& fileName);

// Character tests on a raw line, for the readers that look only at characters.
bool isSelLine(const std::string& line);  // second character is not 'x'
bool carriesIppMarker(const std::string& line);  // third character is '='

}  // namespace kivo
