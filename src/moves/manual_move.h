// Entering moves by clicking intersections in "現局面": the mouse handler only records the
// event and asks the view to repaint; the view's paint turns a left press into a move.
#pragma once

#include "session/session.h"

namespace kivo {

constexpr int kMaxClickedMoves = 99;

// Registers the board-click handler on "現局面" when the base IPP is set and none is.
void registerClickHandler(Session& session);
void removeClickHandler(Session& session);

// The handler: records every event; a left press also marks a click pending and asks for
// a repaint.
void onBoardMouse(Session& session, int event, int x, int y, int flags);

// The paint's share of the work: registers the handler when due, then handles a pending
// click. The caller gives the keyboard focus back to the view afterwards.
void handleViewPaint(Session& session);

// Appends the intersection under (px, py), in board pixels, to the current line: refused
// with a message for a duplicate or a full list; ignored outside every cell, without a
// current line or with an IPP number outside the table.
void enterMoveAt(Session& session, double px, double py);

}  // namespace kivo
