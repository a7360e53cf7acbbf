// What the board finder tells the user, in the program's words.
#pragma once

#include <string>

#include "detection/board_detection.h"

namespace kivo {

// "盤の左側と下側が写真の外に切れています" for the sides that cut the board; empty when none does.
std::string cutSidesNote(const CutSides& cut);

// "盤を検出できませんでした (…)", saying why: no lines, no grid, or a doubtful one and how
// sure it was (and which sides cut it, if any).
std::string noBoardMessage(const BoardSearch& search);

}  // namespace kivo
