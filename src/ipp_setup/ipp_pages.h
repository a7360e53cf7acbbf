// The logic of the grid, threshold and gamma pages of the IPP dialog.
#pragma once

#include "model/ipp_params.h"

namespace kivo {

enum class GridButton { Up, Down, Left, Right, NarrowerWidth, WiderWidth, NarrowerHeight, WiderHeight };

// Moves or stretches the grid by one pixel when the grid stays inside the board image
// (and, for the narrowing buttons, every cell keeps at least two pixels); recomputes the
// cells. True when the change was made.
bool pressGridButton(IppParams& ipp, GridButton button);

// "リセット" of the grid page: offsets and added sizes as the dialog opened.
void resetGrid(IppParams& ipp, const IppParams& saved);

// The four thresholds as the threshold page shows them.
struct ThresholdValues {
    int a = 12;   // intrusionCount
    int b = 25;   // intrusionLevel
    int c = 40;   // changeLevel
    int d = 150;  // blackLevel
};

ThresholdValues thresholdsOf(const IppParams& ipp);
void storeThresholds(IppParams& ipp, const ThresholdValues& values);

// Puts every value outside its range back to the dialog's saved IPP; true when nothing
// had to be put back.
bool checkThresholdRanges(ThresholdValues& values, const IppParams& saved);

// The gamma page's slider holds 1 to 300.
int clampGamma(int gamma);

}  // namespace kivo
