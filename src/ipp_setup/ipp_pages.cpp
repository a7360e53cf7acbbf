/*
 * Holds the arithmetic behind the grid, threshold and gamma pages, free of any widget. A grid
 * button is mapped to one field and a step of one pixel; the step is tried, tested against the
 * board image and taken back if it does not fit. Thresholds travel between the IPP and a
 * ThresholdValues, and values out of range fall back to the saved IPP.
 */
#include "ipp_setup/ipp_pages.h"

#include <algorithm>

#include "model/ipp_limits.h"

namespace kivo {

namespace {

struct GridLines {
    int left, right, top, bottom;
};

// Offsets shift both edges, while the added sizes move only the right and bottom ones. Left 36 and
// right 648 with offsetX 5 and addWidth -2 give 41 and 651.
GridLines linesOf(const IppParams& ipp) {
    return {ipp.gridLeft + ipp.offsetX, ipp.gridRight + ipp.addWidth + ipp.offsetX,
            ipp.gridTop + ipp.offsetY, ipp.gridBottom + ipp.addHeight + ipp.offsetY};
}

// Judges the grid after the step, and looks only at the limits that matter for that button.
// Widening never moves the left or top edge, so those are not tested.
bool allowed(const IppParams& ipp, GridButton button) {
    const GridLines lines = linesOf(ipp);
    switch (button) {
        case GridButton::Up:
        case GridButton::Down:
            return lines.top >= 0 && lines.bottom <= kBoardImageSize;
        case GridButton::Left:
        case GridButton::Right:
            return lines.left >= 0 && lines.right <= kBoardImageSize;
        case GridButton::NarrowerWidth:
            return lines.right <= kBoardImageSize &&
                   ipp.gridRight - ipp.gridLeft + ipp.addWidth >= 18 * kMinCellSize;
        case GridButton::WiderWidth:
            return lines.right <= kBoardImageSize;
        case GridButton::NarrowerHeight:
            return lines.bottom <= kBoardImageSize &&
                   ipp.gridBottom - ipp.gridTop + ipp.addHeight >= 18 * kMinCellSize;
        case GridButton::WiderHeight:
            return lines.bottom <= kBoardImageSize;
    }
    return false;
}

int& fieldOf(IppParams& ipp, GridButton button) {
    switch (button) {
        case GridButton::Up:
        case GridButton::Down: return ipp.offsetY;
        case GridButton::Left:
        case GridButton::Right: return ipp.offsetX;
        case GridButton::NarrowerWidth:
        case GridButton::WiderWidth: return ipp.addWidth;
        default: return ipp.addHeight;
    }
}

int stepOf(GridButton button) {
    switch (button) {
        case GridButton::Up:
        case GridButton::Left:
        case GridButton::NarrowerWidth:
        case GridButton::NarrowerHeight: return -1;
        default: return 1;
    }
}

}  // namespace

// With the left line at 0, Left tries -1, is refused and the offset is restored. The cells are
// recomputed either way.
bool pressGridButton(IppParams& ipp, GridButton button) {
    int& field = fieldOf(ipp, button);
    field += stepOf(button);
    const bool ok = allowed(ipp, button);
    if (!ok) field -= stepOf(button);
    ipp.computeCells();
    return ok;
}

void resetGrid(IppParams& ipp, const IppParams& saved) {
    ipp.offsetX = saved.offsetX;
    ipp.offsetY = saved.offsetY;
    ipp.addWidth = saved.addWidth;
    ipp.addHeight = saved.addHeight;
    ipp.computeCells();
}

// The order of the fields is that of a, b, c and d, and storeThresholds must mirror it.
ThresholdValues thresholdsOf(const IppParams& ipp) {
    return {ipp.intrusionCount, ipp.intrusionLevel, ipp.changeLevel, ipp.blackLevel};
}

void storeThresholds(IppParams& ipp, const ThresholdValues& values) {
    ipp.intrusionCount = values.a;
    ipp.intrusionLevel = values.b;
    ipp.changeLevel = values.c;
    ipp.blackLevel = values.d;
}

// Each value is judged alone, so one bad threshold does not undo the others. The saved value is
// used as it is, without a range check.
bool checkThresholdRanges(ThresholdValues& values, const IppParams& saved) {
    const ThresholdValues fallback = thresholdsOf(saved);
    bool kept = true;
    const auto check = [&kept](int& value, const ValueRange& range, int savedValue) {
        if (!range.holds(value)) {
            value = savedValue;
            kept = false;
        }
    };
    check(values.a, kRangeA, fallback.a);
    check(values.b, kRangeB, fallback.b);
    check(values.c, kRangeC, fallback.c);
    check(values.d, kRangeD, fallback.d);
    return kept;
}

int clampGamma(int gamma) { return std::clamp(gamma, kGammaLow, kGammaHigh); }

}  // namespace kivo
