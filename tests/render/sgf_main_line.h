// Reads the main line of an SGF game: the setup stones of the root and the moves along the
// first variation at every branch.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "render/go_rules.h"

namespace kivo::render {

struct SgfMove {
    char colour = 'B';
    int index = -1;  // -1 is a pass
};

struct GameRecord {
    Position setup = emptyPosition();  // AB / AW stones
    std::vector<SgfMove> moves;
};

class SgfError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws SgfError for text that holds no game tree or a board size other than 19.
GameRecord readSgfMainLine(const std::string& text);

// "pd dp pp" or "B[pd] W[dp]"-free shorthand: points separated by blanks or commas,
// alternating from black; "tt" or "pass" is a pass.
GameRecord movesFromList(const std::string& list);

// The first count moves as the SGF nodes a record of them holds: ";B[pd];W[dp]...".
std::string sgfMoveNodes(const GameRecord& game, int count);

}  // namespace kivo::render
