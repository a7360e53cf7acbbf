/*
 * Turns SGF text or a plain list of points into a GameRecord, and moves back into SGF nodes. The
 * SGF reader is one forward scan that gathers a property with its bracketed values and hands it to
 * applyProperty, which keeps stones and moves, checks the board size and ignores other properties.
 * The scan and readValue share one position in the text, which only moves forward.
 */
#include "render/sgf_main_line.h"

#include <cctype>
#include <sstream>

namespace kivo::render {

namespace {

struct Property {
    std::string name;
    std::vector<std::string> values;
};

// Expects pos on the '[' and leaves it just past the closing ']'. A backslash is dropped and the
// character after it kept as text, so an escaped ']' does not end the value.
std::string readValue(const std::string& text, size_t& pos) {
    std::string value;
    ++pos;  // '['
    while (pos < text.size() && text[pos] != ']') {
        if (text[pos] == '\\' && pos + 1 < text.size()) {
            ++pos;
        }
        value += text[pos++];
    }
    if (pos >= text.size()) {
        throw SgfError("SGF: unterminated property value");
    }
    ++pos;  // ']'
    return value;
}

void applyProperty(const Property& property, GameRecord& record) {
    // A record without SZ is taken as 19 x 19.
    if (property.name == "SZ" && !property.values.empty()) {
        if (property.values[0] != "19") {
            throw SgfError("SGF: only 19 x 19 games can be rendered, not SZ[" +
                           property.values[0] + "]");
        }
    } else if (property.name == "AB" || property.name == "AW") {
        for (const std::string& value : property.values) {
            const int index = pointIndex(value);
            if (index >= 0) {
                // The second letter of the name is the colour: AB stores 'B', AW stores 'W'.
                record.setup[static_cast<size_t>(index)] = property.name[1];
            }
        }
    } else if ((property.name == "B" || property.name == "W") && !property.values.empty()) {
        record.moves.push_back({property.name[0], pointIndex(property.values[0])});
    }
}

}  // namespace

GameRecord readSgfMainLine(const std::string& text) {
    GameRecord record;
    bool inTree = false;
    size_t pos = 0;
    // The main line is complete at the first ')': every '(' before it opens the first
    // variation of its branch point.
    while (pos < text.size()) {
        const char c = text[pos];
        if (c == '(') {
            inTree = true;
            ++pos;
        } else if (c == ')') {
            // In (;B[pd](;W[dp])(;W[dd])) the scan stops after W[dp], so the second variation is
            // never read.
            break;
        } else if (std::isupper(static_cast<unsigned char>(c)) && inTree) {
            Property property;
            while (pos < text.size() && std::isalpha(static_cast<unsigned char>(text[pos]))) {
                // Lower-case letters are passed over, so the long form "Black" is read as B.
                if (std::isupper(static_cast<unsigned char>(text[pos]))) {
                    property.name += text[pos];
                }
                ++pos;
            }
            while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) {
                ++pos;
            }
            while (pos < text.size() && text[pos] == '[') {
                property.values.push_back(readValue(text, pos));
                while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) {
                    ++pos;
                }
            }
            applyProperty(property, record);
        } else {
            ++pos;
        }
    }
    if (!inTree) {
        throw SgfError("SGF: no game tree found");
    }
    return record;
}

GameRecord movesFromList(const std::string& list) {
    GameRecord record;
    std::string normalised = list;
    for (char& c : normalised) {
        if (c == ',') c = ' ';
    }
    std::istringstream words(normalised);
    std::string word;
    char colour = 'B';
    while (words >> word) {
        const int index = word == "pass" ? -1 : pointIndex(word);
        // Only the two spellings of a pass may come without a point on the board.
        if (index < 0 && word != "pass" && word != "tt") {
            throw SgfError("not a board point: " + word);
        }
        record.moves.push_back({colour, index});
        // A pass uses up a turn as well: "pd pass dp" gives black, white, black.
        colour = colour == 'B' ? 'W' : 'B';
    }
    return record;
}

std::string sgfMoveNodes(const GameRecord& game, int count) {
    std::string nodes;
    // A count beyond the end gives all moves, and zero or less gives empty text.
    for (int i = 0; i < count && i < static_cast<int>(game.moves.size()); ++i) {
        const SgfMove& move = game.moves[static_cast<size_t>(i)];
        nodes += std::string(";") + move.colour + "[" + pointName(move.index) + "]";
    }
    return nodes;
}

}  // namespace kivo::render
