// Shows the current photograph and the previous selected one in the board windows, draws
// what is known about the position on the current board, and derives the moves of a
// photograph that has none from its change against the previous one.
#pragma once

#include "session/session.h"

namespace kivo {

// Overlay colours (blue, green, red).
const cv::Scalar kGridColour(100, 150, 0);
const cv::Scalar kChangeColour(0, 0, 200);
const cv::Scalar kPlayedColour(238, 0, 255);
const cv::Scalar kHandicapColour(50, 150, 150);
const cv::Scalar kDarkNumberColour(0, 255, 0);
const cv::Scalar kBrightNumberColour(255, 0, 0);

// Refreshes both windows for the current line. With deriveMoves 1 a current line without
// moves receives the moves implied by the change against the line at previousIndex. A
// photograph that cannot be read, or whose IPP number names no set IPP, is shown as it can
// be and said so in the window title; it is never analysed.
void displayPosition(Session& session, int deriveMoves);

// Select line i, move the slider, compare with the nearest SEL line above, display with
// move derivation and refresh the status lines.
void goToLine(Session& session, int index);

// The view's part of the reset of New and Open: no board-click handler, no previous
// photograph, the slider at the top, the project folder's copy not yet needed.
void resetView(Session& session);

// The rectangle of cell k on screen, and its centre one pixel above the geometric one.
cv::Rect cellOnScreen(const IppParams& ipp, int k);
cv::Point cellCentre(const IppParams& ipp, int k);

}  // namespace kivo
