// The moves of a photograph that has none, derived from its change against the previous SEL
// photograph: one changed intersection is a move, two are a move and a capture of one stone
// or two moves, told apart by the stone colours. The position display draws with it and
// derives while it shows a line; the batch tool derives with no screen.
#pragma once

#include <vector>

#include <opencv2/core.hpp>

#include "document/document.h"

namespace kivo {

struct BoardChange {
    std::vector<int> changed;  // intersections changed at the current IPP's level C
    std::vector<int> moves;    // the moves derived; empty when none were asked or found
};

// Compares the grey boards of a line and of the previous SEL line, each with its own IPP.
// With derive the moves are derived from up to two changed intersections, the colour of the
// previous line's last move (from previousEntry) telling whose turn it was.
BoardChange compareBoards(const cv::Mat& currentGrey, const IppParams& current,
                          const cv::Mat& previousGrey, const IppParams& previous,
                          const ImageEntry& previousEntry, bool derive);

// Derives the moves of line index from its change against line previous and writes them
// into the line, comparing as the display does: the current board as it is straightened,
// the previous one with its IPP's gamma. Nothing is written, and false returned, when the line has
// moves, either photograph cannot be read, an IPP is not set, or nothing can be derived.
bool deriveLineMoves(Document& document, int index, int previous);

}  // namespace kivo
