// The board finder on a project's photographs.
#pragma once

#include <optional>

#include "detection/board_detection.h"
#include "model/ipp_params.h"
#include "document/document.h"

namespace kivo {

// The search for the board on the photograph of line; nothing when the line or its
// photograph cannot be read.
std::optional<BoardSearch> searchBoardOnLine(Document& document, int line, const DetectionOptions& options = {});

// An IPP like before (thresholds, gamma, grid offsets and widths) on new corners.
IppParams withCorners(const IppParams& before, const std::array<cv::Point2f, 4>& corners);

// corners started at the one nearest reference's first, so that a board found again keeps
// the orientation its IPP was set in.
std::array<cv::Point2f, 4> inRoundOf(const std::array<cv::Point2f, 4>& corners, const std::array<cv::Point2f, 4>& reference);

// How far apart two sets of corners are, in grid spacings of the first: the largest move.
double cornersMove(const std::array<cv::Point2f, 4>& from, const std::array<cv::Point2f, 4>& to);

// Whether either board's middle lies within the other's corners: a camera knocked or nudged
// leaves the board over much of where it was; a board wholly apart is another one.
bool boardsOverlap(const std::array<cv::Point2f, 4>& a, const std::array<cv::Point2f, 4>& b);

// Whether all corners but one lie where they were, within a tenth of a spacing: a camera or a
// board knocked moves them all, while the finder may place the corner of a crowd a fraction of
// a spacing off on its own, where stones hide its lines.
bool oneCornerAlone(const std::array<cv::Point2f, 4>& from, const std::array<cv::Point2f, 4>& to);

// Whether found lies on the lines of the board with corners (in their order), extended, each
// of its corners on a crossing a whole number of lines from its own and not all on their own,
// its sides along those lines: the same board found a line or more off, where stones hide
// its edge, not a board moved.
bool onLinesOf(const std::array<cv::Point2f, 4>& corners, const std::array<cv::Point2f, 4>& found);

}  // namespace kivo
