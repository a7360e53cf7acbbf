// An IPP (image processing parameters): where the board lies in a photograph, how the
// 19 x 19 grid lies in the straightened 684 x 684 board image, the four detection
// thresholds and the gamma. Geometry is single precision with truncation toward zero,
// exactly as the stored thresholds were calibrated.
#pragma once

#include <array>
#include <optional>
#include <stdexcept>
#include <string>

#include <opencv2/core.hpp>

#include "model/image_entry.h"

namespace kivo {

constexpr int kBoardImageSize = 684;
constexpr int kIppCount = 20;

// Where the perspective puts corners 0..3: bottom-left, top-left, top-right, bottom-right.
const std::array<cv::Point2f, 4>& targetCorners();

// One intersection's sampling rectangle in board pixels, without the IPP's offsets.
struct CellRect {
    int x = 0;
    int y = 0;
    float width = 0.0f;
    float height = 0.0f;
};

struct IppParams {
    std::array<cv::Point2f, 4> corners;  // photograph pixels; unset while corners[0].x == -1
    int gridLeft = 36;
    int gridRight = 648;
    int gridTop = 36;
    int gridBottom = 648;
    int offsetX = 0;  // added to every cell wherever it is sampled, hit-tested or drawn
    int offsetY = 0;
    int addWidth = 0;  // pixels added to the grid width before it is split into 18 spacings
    int addHeight = 0;
    int intrusionLevel = 25;  // B: difference level for the intrusion count
    int blackLevel = 150;     // D: highest cell mean that reads as a black stone
    int intrusionCount = 12;  // A: more changed intersections than this is an intrusion
    int changeLevel = 40;     // C: difference level for changed intersections
    cv::Mat transform;        // 3 x 3 CV_64F, photograph -> board; empty while unset
    std::array<CellRect, kIntersections> cells;
    int gamma = 100;  // hundredths
    cv::Mat gammaLut;  // 1 x 256 CV_8U, kept in step with gamma

    // Defaults, default grid, identity gamma table; the transform stays empty.
    IppParams();

    // Copying shares transform and gammaLut with the source (OpenCV headers), which is
    // what readers beside the source want; copyInto gives the target its own matrices.
    IppParams(const IppParams&) = default;
    IppParams& operator=(const IppParams&) = default;
    void copyInto(IppParams& target) const;

    bool isUnset() const { return corners[0].x == -1.0f; }
    void resetGrid();
    void computeCells();
    void setGamma(int value);

    // Sets the corners and recomputes the transform onto targetCorners.
    void setCorners(const std::array<cv::Point2f, 4>& photoCorners);

    // The cell brightness test on an 8-bit single-channel board image: true when the mean
    // over the inner half of cell k is at most level. The mean divides by the product of
    // the spans, not by the pixel count; the thresholds are calibrated to that. Pixels
    // outside the image count as 0, and a cell with no span is never "at most".
    bool cellMeanAtMost(const cv::Mat& board, int k, int level) const;
};

// The sampling rectangle of cell k on screen, offsets applied.
cv::Rect2f cellScreenRect(const IppParams& ipp, int k);

// The hit test of a click at (px, py) in board pixels: the first cell whose rectangle,
// offsets applied, holds the point; nothing in the margin.
std::optional<int> hitCell(const IppParams& ipp, double px, double py);

// Raised when an IPP number outside 0..19 would be used as an index.
class IppIndexError : public std::out_of_range {
public:
    explicit IppIndexError(int index);
};

struct IppTable {
    std::array<IppParams, kIppCount> entries;

    static bool isValidIndex(int index) { return index >= 0 && index < kIppCount; }

    // Throws IppIndexError for an index outside 0..19.
    IppParams& at(int index);
    const IppParams& at(int index) const;

    // The entry for a line's IPP number when it can be used for analysis: in range and set.
    const IppParams* usable(int index) const;

    bool baseIsSet() const { return !entries[0].isUnset(); }

    // The reset of New and Open: corners unset, grid reset, gamma 100; thresholds kept.
    void reset();
};

}  // namespace kivo
