// The allowed values of the IPP fields that the user sets: thresholds A to D, gamma, and
// the grid's offsets and added sizes. The dialog, kivo-cli and the project file reader hold
// every IPP to them.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "model/ipp_params.h"

namespace kivo {

struct ValueRange {
    char letter;
    int low;
    int high;
    bool holds(int value) const { return value >= low && value <= high; }
};

constexpr ValueRange kRangeA{'A', 5, 200};   // intrusionCount
constexpr ValueRange kRangeB{'B', 1, 255};   // intrusionLevel
constexpr ValueRange kRangeC{'C', 1, 200};   // changeLevel
constexpr ValueRange kRangeD{'D', 1, 150};   // blackLevel
constexpr int kGammaLow = 1;
constexpr int kGammaHigh = 300;

// The smallest grid spacing the grid page allows: keeps the brightness test's inner half
// from collapsing to nothing.
constexpr int kMinCellSize = 2;

// True when the grid's lines lie inside the 684 x 684 board image and every cell is at
// least kMinCellSize wide and high.
bool gridFits(const IppParams& ipp);

// Why four corners (bottom-left, top-left, top-right, bottom-right) cannot straighten a
// board whatever the photograph: points that coincide or lie on one line, edges that cross,
// the mirrored order. Nothing for a convex quadrilateral in the picking order.
std::optional<std::string> shapeProblem(const std::array<cv::Point2f, 4>& corners);

// Why four corners (bottom-left, top-left, top-right, bottom-right, photograph pixels)
// cannot straighten a board in a photograph of size: points that coincide or lie on one
// line, edges that cross, the mirrored order, or a point outside the photograph. Nothing
// when they form a convex quadrilateral in the picking order inside the photograph.
std::optional<std::string> cornersProblem(const std::array<cv::Point2f, 4>& corners, cv::Size size);

}  // namespace kivo
