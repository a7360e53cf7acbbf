// Walking through the photographs and editing the current photograph's line: the list, the
// arrow buttons, the slider, the menu jumps, SEL / USL, clearing and shortening moves.
#pragma once

#include "session/session.h"

namespace kivo {


// The user changed the list's selection (mouse or keys inside the list).
void onListSelectionChanged(Session& session);

void nextSelImage(Session& session);      // "->"
void previousSelImage(Session& session);  // "<-"
void nextLine(Session& session);          // ">"
void previousLine(Session& session);      // "<"
void firstImage(Session& session);        // "先頭画像"
void lastImage(Session& session);         // "最終画像"
void lastMove(Session& session);          // "最終手へ"
void sliderScrolled(Session& session, int position);

void toggleSelUsl(Session& session);  // "SEL / USL"
void uslAndNext(Session& session);    // "USL->"
void clearMoves(Session& session);    // "CLR"
void removeLastMove(Session& session);  // Backspace

}  // namespace kivo
