/*
 * Keeps the geometry and gamma table of an IPP and answers which cell a point hits and whether a
 * cell is dark. Corners give the transform onto the board image, the grid fields give the cells,
 * and gamma gives the lookup table; these derived values change only through their own methods.
 * Offsets stay out of the stored cells and are added wherever a cell is used. IppTable guards
 * access by index and tells which entries are ready for analysis.
 */
#include "model/ipp_params.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

namespace kivo {

// The targets span 612 pixels, which makes 18 spacings of 34, the same square as the default grid.
const std::array<cv::Point2f, 4>& targetCorners() {
    static const std::array<cv::Point2f, 4> kTargets = {
        cv::Point2f(36.0f, 648.0f), cv::Point2f(36.0f, 36.0f), cv::Point2f(648.0f, 36.0f),
        cv::Point2f(648.0f, 648.0f)};
    return kTargets;
}

IppParams::IppParams() : gammaLut(1, 256, CV_8U) {
    corners.fill(cv::Point2f(-1.0f, -1.0f));
    resetGrid();
    setGamma(100);
}

void IppParams::copyInto(IppParams& target) const {
    target = *this;
    // The assignment above shares the matrix data, so both matrices are cloned afterwards to part
    // them.
    target.transform = transform.clone();
    target.gammaLut = gammaLut.clone();
}

void IppParams::resetGrid() {
    gridLeft = 36;
    gridRight = 648;
    gridTop = 36;
    gridBottom = 648;
    offsetX = 0;
    offsetY = 0;
    addWidth = 0;
    addHeight = 0;
    computeCells();
}

// Run this after changing a grid or added-size field, or the cells stay stale. Cells are centred
// on their intersections: by default w is 34, so k = 20 (row 1, column 1) starts at 34 + 36 - 17 =
// 53.
void IppParams::computeCells() {
    const float w = static_cast<float>(gridRight - gridLeft + addWidth) / 18.0f;
    const float h = static_cast<float>(gridBottom - gridTop + addHeight) / 18.0f;
    for (int k = 0; k < kIntersections; ++k) {
        const int col = k % kBoardLines;
        const int row = k / kBoardLines;
        CellRect& cell = cells[static_cast<size_t>(k)];
        cell.x = static_cast<int>((static_cast<float>(col) * w + static_cast<float>(gridLeft)) -
                                  w * 0.5f);
        cell.y = static_cast<int>((static_cast<float>(row) * h + static_cast<float>(gridTop)) -
                                  h * 0.5f);
        cell.width = w;
        cell.height = h;
    }
}

// Values above 100 brighten: 200 gives exponent 0.5, which maps 64 to 128. A table of the right
// shape is refilled in place, so plain copies sharing it see the new values too; copyInto
// separates them first.
void IppParams::setGamma(int value) {
    gamma = value;
    if (gammaLut.empty() || gammaLut.total() != 256 || gammaLut.type() != CV_8U) {
        gammaLut.create(1, 256, CV_8U);
    }
    const float g = static_cast<float>(value / 100.0);
    const double exponent = 1.0 / g;
    uchar* table = gammaLut.ptr<uchar>();
    for (int i = 0; i < 256; ++i) {
        const double v = std::pow(i / 255.0, exponent) * 255.0;
        // nearbyint rounds half to even in the default rounding mode
        table[i] = cv::saturate_cast<uchar>(std::nearbyint(v));
    }
}

// The corners must come in the order of targetCorners, since points are paired by position. The
// transform becomes a new matrix, so copies made earlier keep theirs.
void IppParams::setCorners(const std::array<cv::Point2f, 4>& photoCorners) {
    corners = photoCorners;
    transform = cv::getPerspectiveTransform(corners.data(), targetCorners().data());
}

// The loops include x1 and y1 while the divisor does not. Default cell 0 runs from 27 to 44 both
// ways: 324 pixels are summed and divided by 289, so an even brightness of 100 reads as 112.
bool IppParams::cellMeanAtMost(const cv::Mat& board, int k, int level) const {
    CV_Assert(board.type() == CV_8UC1);
    if (k < 0 || k >= kIntersections) {
        return false;
    }
    const CellRect& cell = cells[static_cast<size_t>(k)];
    const float bx = static_cast<float>(cell.x + offsetX);
    const float by = static_cast<float>(cell.y + offsetY);
    const int x0 = static_cast<int>(cell.width * 0.25f + bx);
    const int x1 = static_cast<int>((cell.width * 3.0f) * 0.25f + bx);
    const int y0 = static_cast<int>(cell.height * 0.25f + by);
    const int y1 = static_cast<int>((cell.height * 3.0f) * 0.25f + by);
    // Also keeps the divisor below from being zero.
    if (x1 <= x0 || y1 <= y0) {
        return false;
    }
    const long long divisor = static_cast<long long>(y1 - y0) * (x1 - x0);

    // Clipping shortens the sum but not the divisor, so a cell partly off the image reads darker.
    const int cx0 = std::max(x0, 0);
    const int cx1 = std::min(x1, board.cols - 1);
    const int cy0 = std::max(y0, 0);
    const int cy1 = std::min(y1, board.rows - 1);
    long long sum = 0;
    for (int y = cy0; y <= cy1; ++y) {
        const uchar* row = board.ptr<uchar>(y);
        for (int x = cx0; x <= cx1; ++x) {
            sum += row[x];
        }
    }
    // Integer division drops the fraction, so a mean of 150.9 still passes level 150.
    return sum / divisor <= level;
}

cv::Rect2f cellScreenRect(const IppParams& ipp, int k) {
    const CellRect& cell = ipp.cells[static_cast<size_t>(k)];
    return {static_cast<float>(cell.x + ipp.offsetX), static_cast<float>(cell.y + ipp.offsetY),
            cell.width, cell.height};
}

// Right and bottom edges are exclusive; where truncation makes cells overlap, the lower index
// wins. With the default grid (60, 60) gives 20, and x below 19 hits nothing.
std::optional<int> hitCell(const IppParams& ipp, double px, double py) {
    for (int k = 0; k < kIntersections; ++k) {
        const CellRect& cell = ipp.cells[static_cast<size_t>(k)];
        const double left = cell.x + ipp.offsetX;
        const double top = cell.y + ipp.offsetY;
        const double right = (static_cast<float>(cell.x) + cell.width) +
                             static_cast<float>(ipp.offsetX);
        const double bottom = (static_cast<float>(cell.y) + cell.height) +
                              static_cast<float>(ipp.offsetY);
        if (px >= left && px < right && py >= top && py < bottom) {
            return k;
        }
    }
    return std::nullopt;
}

IppIndexError::IppIndexError(int index)
    : std::out_of_range("IPP番号 " + std::to_string(index) + " は 0 から 19 の範囲外です") {}

IppParams& IppTable::at(int index) {
    if (!isValidIndex(index)) {
        throw IppIndexError(index);
    }
    return entries[static_cast<size_t>(index)];
}

const IppParams& IppTable::at(int index) const {
    if (!isValidIndex(index)) {
        throw IppIndexError(index);
    }
    return entries[static_cast<size_t>(index)];
}

// Answers null where at would throw, and also for an entry with corners but no transform.
const IppParams* IppTable::usable(int index) const {
    if (!isValidIndex(index)) {
        return nullptr;
    }
    const IppParams& entry = entries[static_cast<size_t>(index)];
    return entry.isUnset() || entry.transform.empty() ? nullptr : &entry;
}

void IppTable::reset() {
    for (IppParams& entry : entries) {
        // The x of -1 is what isUnset tests. The old transform stays in place, so the corners
        // alone mark the entry as unusable.
        entry.corners.fill(cv::Point2f(-1.0f, 0.0f));
        entry.resetGrid();
        entry.setGamma(100);
    }
}

}  // namespace kivo
