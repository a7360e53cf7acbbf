/*
 * Checks that a grid, with offsets and added sizes applied, lies inside the board image and leaves
 * its 18 cells per side at least kMinCellSize on average; offsets cancel out of the size.
 */
#include "ipp_setup/ipp_limits.h"

namespace kivo {

bool gridFits(const IppParams& ipp) {
    const int left = ipp.gridLeft + ipp.offsetX;
    const int right = ipp.gridRight + ipp.addWidth + ipp.offsetX;
    const int top = ipp.gridTop + ipp.offsetY;
    const int bottom = ipp.gridBottom + ipp.addHeight + ipp.offsetY;
    const int width = ipp.gridRight - ipp.gridLeft + ipp.addWidth;
    const int height = ipp.gridBottom - ipp.gridTop + ipp.addHeight;
    return left >= 0 && right <= kBoardImageSize && top >= 0 && bottom <= kBoardImageSize &&
           width >= 18 * kMinCellSize && height >= 18 * kMinCellSize;
}

}  // namespace kivo
