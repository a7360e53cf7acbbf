// A new project's base IPP proposed from the board found on its first photograph that shows
// it.
#pragma once

#include "session/session.h"

namespace kivo {

// The first photographs of a new project that its board is sought on, in turn.
constexpr int kBoardSoughtPhotographs = 10;

// When the base IPP is not set and the board is found on one of the first ten photographs
// (the first where it is), shows the board straightened by the corners found, with the grid
// where they put it, and asks "盤を検出しました。この四隅でベースIPPを設定しますか？". Yes
// sets the base IPP from them as the IPP dialog would; No, or no board found, leaves
// everything as it was. True when set.
bool proposeDetectedBaseIpp(Session& session);

}  // namespace kivo
