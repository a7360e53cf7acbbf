/*
 * Runs the board search on one photograph of a document, and compares two sets of four board
 * corners. The comparisons pair corners by index, so both sets must go round the board in the same
 * order from the same start; inRoundOf turns one set to match the other. Distances are measured in
 * grid spacings rather than pixels, which lets one threshold serve boards of different size in the
 * picture.
 */
#include "detection/line_board.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <opencv2/imgproc.hpp>

namespace kivo {

std::optional<BoardSearch> searchBoardOnLine(Document& document, int line, const DetectionOptions& options) {
    // The range is checked before the entry is asked for, so a negative line or one past the end
    // gives nothing.
    if (line < 0 || line >= document.imageList.count()) return std::nullopt;
    const std::optional<ImageEntry> entry = document.entryAt(line);
    if (!entry) return std::nullopt;
    const cv::Mat photo = document.photos.load(document.photoFolder, entry->fileName);
    if (photo.empty()) return std::nullopt;
    return searchBoard(photo, options);
}

IppParams withCorners(const IppParams& before, const std::array<cv::Point2f, 4>& corners) {
    IppParams ipp;
    before.copyInto(ipp);
    ipp.setCorners(corners);
    ipp.computeCells();
    return ipp;
}

// Tries the four cyclic shifts and keeps the one with the smallest summed distance over all
// corners, the earliest on a tie. The direction round the board is kept: corners listed the other
// way round are not reversed.
std::array<cv::Point2f, 4> inRoundOf(const std::array<cv::Point2f, 4>& corners, const std::array<cv::Point2f, 4>& reference) {
    std::array<cv::Point2f, 4> best = corners;
    double bestDistance = -1.0;
    for (size_t rotation = 0; rotation < 4; ++rotation) {
        std::array<cv::Point2f, 4> turned;
        double distance = 0.0;
        for (size_t k = 0; k < 4; ++k) {
            turned[k] = corners[(k + rotation) % 4];
            distance += cv::norm(turned[k] - reference[k]);
        }
        if (bestDistance < 0.0 || distance < bestDistance) {
            bestDistance = distance;
            best = turned;
        }
    }
    return best;
}

namespace {

// How far each corner moved from from to to, in grid spacings of from beside it.
std::array<double, 4> cornerMoves(const std::array<cv::Point2f, 4>& from, const std::array<cv::Point2f, 4>& to) {
    std::array<double, 4> moves{};
    for (size_t k = 0; k < 4; ++k) {
        // The shorter of the two sides meeting at the corner, 18 spacings long, sets the scale:
        // with sides of 360 and 540 pixels a spacing is 20, and a move of 5 pixels counts as 0.25.
        // Neighbouring corners must differ, as the side is a divisor.
        const double side = std::min(cv::norm(from[k] - from[(k + 1) % 4]), cv::norm(from[k] - from[(k + 3) % 4]));
        moves[k] = cv::norm(to[k] - from[k]) / (side / 18.0);
    }
    return moves;
}

}  // namespace

double cornersMove(const std::array<cv::Point2f, 4>& from, const std::array<cv::Point2f, 4>& to) {
    const std::array<double, 4> moves = cornerMoves(from, to);
    return *std::max_element(moves.begin(), moves.end());
}

bool oneCornerAlone(const std::array<cv::Point2f, 4>& from, const std::array<cv::Point2f, 4>& to) {
    constexpr double kStayed = 0.1;  // spacings a corner may have moved by and lie where it was
    const std::array<double, 4> moves = cornerMoves(from, to);
    // Exactly three: when all four stayed the answer is false too.
    return std::count_if(moves.begin(), moves.end(), [](double move) { return move < kStayed; }) == 3;
}

bool onLinesOf(const std::array<cv::Point2f, 4>& corners, const std::array<cv::Point2f, 4>& found) {
    constexpr float kLast = 18.0f;
    constexpr double kOffLine = 0.2;  // spacings a corner may lie off a crossing
    const std::vector<cv::Point2f> grid = {{0, kLast}, {0, 0}, {kLast, 0}, {kLast, kLast}};
    const cv::Mat toGrid = cv::getPerspectiveTransform(std::vector<cv::Point2f>(corners.begin(), corners.end()), grid);
    std::vector<cv::Point2f> onGrid;
    cv::perspectiveTransform(std::vector<cv::Point2f>(found.begin(), found.end()), onGrid, toGrid);
    std::vector<cv::Point2f> crossings;
    bool shifted = false;
    for (size_t k = 0; k < onGrid.size(); ++k) {
        const cv::Point2f crossing(std::round(onGrid[k].x), std::round(onGrid[k].y));
        if (std::abs(onGrid[k].x - crossing.x) > kOffLine || std::abs(onGrid[k].y - crossing.y) > kOffLine) return false;
        // Rounded values are whole, so exact comparison holds. A board found one column over gives
        // (1, 18), (1, 0), (19, 0), (19, 18), which counts as shifted; crossings may lie beyond
        // 18.
        shifted = shifted || crossing != grid[k];
        crossings.push_back(crossing);
    }
    // The crossings bound a stretch of the board's own lines: a board turned across them can
    // have its corners near crossings too, each a different number of lines off.
    const bool alongTheLines = crossings[0].x == crossings[1].x && crossings[2].x == crossings[3].x &&
                               crossings[1].y == crossings[2].y && crossings[0].y == crossings[3].y;
    // The stretch need not be 18 lines long: a board found 17 columns wide passes as well.
    return shifted && alongTheLines;
}

bool boardsOverlap(const std::array<cv::Point2f, 4>& a, const std::array<cv::Point2f, 4>& b) {
    auto middleWithin = [](const std::array<cv::Point2f, 4>& of, const std::array<cv::Point2f, 4>& within) {
        const cv::Point2f middle = (of[0] + of[1] + of[2] + of[3]) * 0.25f;
        // Zero means on the outline, which counts as within.
        return cv::pointPolygonTest(std::vector<cv::Point2f>(within.begin(), within.end()), middle, false) >= 0;
    };
    // Both ways round, since a small board in a large one's corner may miss the large one's
    // middle.
    return middleWithin(a, b) || middleWithin(b, a);
}

}  // namespace kivo
