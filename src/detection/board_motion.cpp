#include "detection/board_motion.h"

#include <algorithm>

#include <opencv2/imgproc.hpp>

#include "model/ipp_params.h"

namespace kivo {

namespace {

constexpr int kLineReach = 3;   // board pixels: over half a grid line
constexpr int kSlack = 2;       // a line within this of where the IPP puts it still lies on it
constexpr int kLines = 19;
constexpr double kFaintest = 0.5;  // grey levels: less line than this anywhere tells nothing
// Where the IPP's corners put the outer lines of the board image, and their spacing.
const int kGridFirst = static_cast<int>(targetCorners()[1].x);
const int kSpacing = static_cast<int>(targetCorners()[2].x - targetCorners()[1].x) / (kLines - 1);

// How much darker the pixel is than both its neighbours kLineReach away across the line.
int darkerThanBeside(const cv::Mat& grey, int x, int y, bool vertical) {
    const int dx = vertical ? kLineReach : 0;
    const int dy = vertical ? 0 : kLineReach;
    if (x - dx < 0 || y - dy < 0 || x + dx >= grey.cols || y + dy >= grey.rows) return 0;
    const int beside = std::min(grey.at<uchar>(y - dy, x - dx), grey.at<uchar>(y + dy, x + dx));
    return std::max(0, beside - grey.at<uchar>(y, x));
}

// The lines of a part of the grid, by their numbers from the top-left one.
struct GridPart {
    int firstColumn = 0, lastColumn = kLines - 1;
    int firstRow = 0, lastRow = kLines - 1;
};

// The mean of the strongest response within kSlack of each point of the line at across,
// from the grid line numbered first to the one numbered last; vertical lines run down the
// image.
double meanAlong(const cv::Mat& grey, bool vertical, int across, int first, int last) {
    double sum = 0.0;
    int count = 0;
    for (int along = kGridFirst + first * kSpacing; along <= kGridFirst + last * kSpacing; along += 2) {
        int strongest = 0;
        for (int d = -kSlack; d <= kSlack; ++d) {
            strongest = std::max(strongest, vertical ? darkerThanBeside(grey, across + d, along, true)
                                                     : darkerThanBeside(grey, along, across + d, false));
        }
        sum += strongest;
        ++count;
    }
    return sum / count;
}

std::optional<double> alignmentOver(const cv::Mat& grey, const GridPart& part) {
    // Each direction alone: a board moved sideways still has its rows on the grid.
    double worst = 1.0;
    for (bool vertical : {true, false}) {
        const int first = vertical ? part.firstColumn : part.firstRow;
        const int last = vertical ? part.lastColumn : part.lastRow;
        const int alongFirst = vertical ? part.firstRow : part.firstColumn;
        const int alongLast = vertical ? part.lastRow : part.lastColumn;
        double on = 0.0, off = 0.0;
        for (int k = first; k <= last; ++k) {
            const int at = kGridFirst + k * kSpacing;
            on += meanAlong(grey, vertical, at, alongFirst, alongLast);
            // Halfway between the lines, where the wood shows when the grid lies right.
            if (k < last) {
                off += meanAlong(grey, vertical, at + kSpacing / 2, alongFirst, alongLast) * (last - first + 1) / (last - first);
            }
        }
        if ((on + off) / (2 * (last - first + 1)) < kFaintest) return std::nullopt;
        worst = std::min(worst, (on - off) / (on + off));
    }
    return worst;
}

cv::Mat blurredGrey(const cv::Mat& board) {
    cv::Mat grey = board;
    if (board.channels() == 3) cv::cvtColor(board, grey, cv::COLOR_BGR2GRAY);
    cv::GaussianBlur(grey, grey, cv::Size(3, 3), 0);
    return grey;
}

}  // namespace

GridFit gridFit(const cv::Mat& board) {
    const cv::Mat grey = blurredGrey(board);
    GridFit fit;
    fit.whole = alignmentOver(grey, GridPart());
    constexpr int kNear = 5;  // lines from the edge
    constexpr int kFar = kLines - 1 - kNear;
    for (const GridPart& corner : {GridPart{0, kNear, 0, kNear}, GridPart{kFar, kLines - 1, 0, kNear},
                                    GridPart{0, kNear, kFar, kLines - 1}, GridPart{kFar, kLines - 1, kFar, kLines - 1}}) {
        if (const std::optional<double> alignment = alignmentOver(grey, corner)) {
            fit.worstCorner = std::min(fit.worstCorner.value_or(1.0), *alignment);
        }
    }
    return fit;
}

bool CameraWatch::offTheLines(double alignment) const {
    constexpr size_t kFewest = 4;      // photographs on the lines to tell their alignment by
    constexpr double kLeastDrop = 0.6;  // of their median, a photograph off the lines falls below
    if (alignment >= options_.misaligned) return false;
    if (aligned_.size() < kFewest) return true;
    std::vector<double> sorted(aligned_.begin(), aligned_.end());
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<long>(sorted.size() / 2), sorted.end());
    return alignment < kLeastDrop * sorted[sorted.size() / 2];
}

void CameraWatch::observe(int line, double alignment) {
    constexpr size_t kRemembered = 8;
    if (!offTheLines(alignment)) {
        aligned_.push_back(alignment);
        if (aligned_.size() > kRemembered) aligned_.pop_front();
        runStart_ = -1;
        runLength_ = 0;
        return;
    }
    if (runLength_ == 0) runStart_ = line;
    ++runLength_;
}

std::optional<int> CameraWatch::movedAt() const {
    if (runLength_ >= options_.stay) return runStart_;
    return std::nullopt;
}

std::optional<int> CameraWatch::offGridSince() const {
    if (runLength_ > 0) return runStart_;
    return std::nullopt;
}

void CameraWatch::restart() {
    runStart_ = -1;
    runLength_ = 0;
}

void CameraWatch::newGrid() {
    restart();
    aligned_.clear();
}

}  // namespace kivo
