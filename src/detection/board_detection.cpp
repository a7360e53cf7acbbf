#include "detection/board_detection.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include <opencv2/imgproc.hpp>

#include "detection/both_ways.h"
#include "detection/crowded_combs.h"
#include "detection/grid_comb.h"
#include "detection/grid_outline.h"
#include "detection/grid_refinement.h"
#include "detection/line_segments.h"
#include "detection/photo_greys.h"
#include "detection/thin_lines.h"

namespace kivo {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kLineReach = 4;         // straightened pixels: over half a grid line, well under a spacing
constexpr int kBackgroundWidth = 11;  // the neighbourhood a line's peak rises over
constexpr int kCombPasses = 1;  // fits of each comb again over the other's span
constexpr int kProfileBands = 6;
constexpr int kSmallestSide = 64;  // pixels
constexpr double kBeyondShare = 0.3;  // of the segments' length beyond the surest grid, at least, to seek a board there
// The families beyond the surest grid that another board is sought among, with the strongest
// there: the first two, or all the search looks for where the strongest holds as many segments
// as a crowded board's lines broken by its stones. Those can make two families too near alike
// to be a grid, and its rows, which show fewer edges, come anywhere from third to fifth.
constexpr size_t kApartFamilies = 2;
constexpr size_t kBrokenLines = 180;  // segments

cv::Mat scaled(const cv::Mat& grey, double scale) {
    if (scale == 1.0) return grey;
    cv::Mat resized;
    cv::resize(grey, resized, cv::Size(), scale, scale, scale < 1.0 ? cv::INTER_AREA : cv::INTER_LINEAR);
    return resized;
}

// The photograph at the detail scale. Down to half its size a line stays dark in the pixels
// nearest it when interpolated, at an eighth of the cost of averaging areas.
cv::Mat detailOf(const cv::Mat& grey, double scale) {
    if (scale <= 0.5 || scale == 1.0) return scaled(grey, scale);
    cv::Mat resized;
    cv::resize(grey, resized, cv::Size(), scale, scale, cv::INTER_LINEAR);
    return resized;
}

// The direction of the lines through vp at point p, in degrees, 0 .. 180.
double directionAt(const cv::Vec3d& vp, const cv::Point2d& p) {
    const cv::Point2d towards = std::abs(vp[2]) < 1e-12 ? cv::Point2d(vp[0], vp[1]) : cv::Point2d(vp[0] / vp[2], vp[1] / vp[2]) - p;
    double degrees = std::atan2(towards.y, towards.x) * 180.0 / kPi;
    if (degrees < 0) degrees += 180.0;
    return std::fmod(degrees, 180.0);
}

// How strongly each column (axis 0) or row (axis 1) of lines shows a thin dark line running
// along it, over the rise and fall of its neighbourhood: texture around the board sums to
// a smooth background, grid lines to sharp peaks. The span across is summed in a few
// bands apart, as the straightening leaves lines a little aslant.
std::vector<WeightedPosition> lineProfile(const cv::Mat& lines, int axis, cv::Range span) {
    std::vector<WeightedPosition> profile;
    for (int band = 0; band < kProfileBands; ++band) {
        const cv::Range part(span.start + span.size() * band / kProfileBands, span.start + span.size() * (band + 1) / kProfileBands);
        if (part.size() <= 0) continue;
        cv::Mat sums, smooth;
        cv::reduce(axis == 0 ? lines.rowRange(part) : lines.colRange(part), sums, axis == 0 ? 0 : 1, cv::REDUCE_SUM, CV_32F);
        cv::blur(sums, smooth, axis == 0 ? cv::Size(kBackgroundWidth, 1) : cv::Size(1, kBackgroundWidth), cv::Point(-1, -1),
                 cv::BORDER_REFLECT);
        for (int i = 0; i < static_cast<int>(sums.total()); ++i) {
            const double rise = sums.at<float>(i) - smooth.at<float>(i);
            if (rise > 0) profile.push_back({static_cast<double>(i), rise});
        }
    }
    return profile;
}

// The pixels a comb covers, and a spacing more either side, within 0 .. size.
cv::Range combSpan(const Comb& comb, int size) {
    const int from = static_cast<int>(std::floor(comb.first - comb.spacing));
    const int to = static_cast<int>(std::ceil(comb.first + kGridLines * comb.spacing));
    return {std::clamp(from, 0, size - 1), std::clamp(to, 1, size)};
}

// The combs of the columns and the rows of a straightened image. Each is fitted again
// over the other's span only, where the board is, so the table around it counts less.
std::optional<std::pair<Comb, Comb>> gridCombs(const cv::Mat& straight, const DetectionOptions& options) {
    const ThinLines lines = thinDarkLines(straight, kLineReach);
    // A column's comb sums its lines down the rows the span covers, a row's across the columns.
    auto fitted = [&](bool column, cv::Range span) {
        return fitComb(lineProfile(lines.along(column), column ? 0 : 1, span), options);
    };
    std::optional<Comb> columns, rows;
    forBothWays([&](bool column) { (column ? columns : rows) = fitted(column, cv::Range(0, straight.rows)); });
    for (int pass = 0; pass < kCombPasses && columns && rows; ++pass) {
        const Comb acrossColumns = *rows, acrossRows = *columns;
        forBothWays([&](bool column) {
            (column ? columns : rows) = fitted(column, column ? combSpan(acrossColumns, straight.rows) : combSpan(acrossRows, straight.cols));
        });
    }
    if (!columns || !rows) return std::nullopt;
    return std::make_pair(*columns, *rows);
}

// A pair of line families straightened, and the combs of its columns and its rows.
struct CombedPair {
    cv::Mat straight;
    cv::Matx33d straightToPixels;
    Comb columns, rows;

    // How clearly the weaker comb stands out from what lies between its teeth: a wall or a
    // table edge paired with the board's lines gives a comb of texture.
    double contrast() const { return std::min(columns.contrast, rows.contrast); }
};

// Two line families combed: the plane is rectified so that the first family runs along x and
// the second along y, equally spaced; the part the families cover is straightened, and a comb
// fitted to its dark lines along each axis places the 19 lines. Nothing when the families
// cannot be a grid. Families in working pixels, the straightening to detail pixels.
std::optional<CombedPair> combedPair(const cv::Mat& detail, const cv::Matx33d& workingToDetail, const SegmentSet& set,
                                     const LineFamily& rows, const LineFamily& columns, const DetectionOptions& options) {
    cv::Point2d centroid(0, 0);
    double total = 0.0;
    for (const LineFamily* family : {&rows, &columns}) {
        for (int index : family->members) {
            const Segment& s = set.segments[static_cast<size_t>(index)];
            centroid += s.middle() * s.length;
            total += s.length;
        }
    }
    centroid /= total;
    double between = std::abs(directionAt(rows.vanishingPoint, centroid) - directionAt(columns.vanishingPoint, centroid));
    between = std::min(between, 180.0 - between);
    if (between < options.minFamilyAngle) return std::nullopt;

    const cv::Vec3d rowPoint = set.frame.toCentred(rows.vanishingPoint);
    const cv::Vec3d columnPoint = set.frame.toCentred(columns.vanishingPoint);
    const cv::Vec3d origin = set.frame.toCentred(centroid);
    cv::Vec3d horizon = rowPoint.cross(columnPoint);
    if (horizon.dot(origin) < 0) horizon = -horizon;
    // Rows keep their y, columns their x, once the horizon is sent to infinity.
    const cv::Vec3d xAxis = columnPoint.cross(origin);
    const cv::Vec3d yAxis = rowPoint.cross(origin);
    const cv::Matx33d rectify = cv::Matx33d(xAxis[0], xAxis[1], xAxis[2], yAxis[0], yAxis[1], yAxis[2], horizon[0], horizon[1],
                                            horizon[2]) *
                                cv::Matx33d(1.0 / set.frame.scale, 0, -set.frame.centre.x / set.frame.scale, 0,
                                            1.0 / set.frame.scale, -set.frame.centre.y / set.frame.scale, 0, 0, 1);

    // The rows' reach along x among the columns' reach along y, and the other way round:
    // other edges that share a vanishing point (a table, a wall) lie outside.
    auto reach = [&](const LineFamily& family, int axis, const cv::Vec2d& within) {
        std::vector<WeightedPosition> ends;
        for (int index : family.members) {
            const Segment& s = set.segments[static_cast<size_t>(index)];
            const cv::Vec3d a = rectify * cv::Vec3d(s.a.x, s.a.y, 1.0);
            const cv::Vec3d b = rectify * cv::Vec3d(s.b.x, s.b.y, 1.0);
            if (a[2] <= 0 || b[2] <= 0) continue;
            const double across = (a[1 - axis] / a[2] + b[1 - axis] / b[2]) / 2.0;
            if (across < within[0] || across > within[1]) continue;
            ends.push_back({a[axis] / a[2], s.length});
            ends.push_back({b[axis] / b[2], s.length});
        }
        if (ends.size() < 4) return cv::Vec2d(0, 0);
        const auto [from, to] = weightedQuantiles(ends, 0.03, 0.97);
        return cv::Vec2d(from, to);
    };
    const double unbounded = std::numeric_limits<double>::max();
    cv::Vec2d rangeY = reach(columns, 1, {-unbounded, unbounded});
    cv::Vec2d rangeX = reach(rows, 0, {-unbounded, unbounded});
    for (int pass = 0; pass < 2; ++pass) {
        const cv::Vec2d y = reach(columns, 1, rangeX);
        const cv::Vec2d x = reach(rows, 0, rangeY);
        rangeX = x;
        rangeY = y;
    }
    if (!(rangeX[1] > rangeX[0]) || !(rangeY[1] > rangeY[0])) return std::nullopt;

    const int side = options.roughSize;
    const double grow = 0.08;
    const double width = (rangeX[1] - rangeX[0]) * (1 + 2 * grow);
    const double height = (rangeY[1] - rangeY[0]) * (1 + 2 * grow);
    const cv::Matx33d straightToRectified(width / side, 0, rangeX[0] - grow * (rangeX[1] - rangeX[0]), 0, height / side,
                                          rangeY[0] - grow * (rangeY[1] - rangeY[0]), 0, 0, 1);
    const cv::Matx33d straightToPixels = workingToDetail * rectify.inv() * straightToRectified;
    cv::Mat straight;
    cv::warpPerspective(detail, straight, cv::Mat(straightToPixels), cv::Size(side, side), cv::INTER_LINEAR | cv::WARP_INVERSE_MAP,
                        cv::BORDER_REPLICATE);
    const std::optional<std::pair<Comb, Comb>> found = gridCombs(straight, options);
    if (!found) return std::nullopt;
    return CombedPair{straight, straightToPixels, found->first, found->second};
}

// The grid that a column comb and a row comb of a combed pair place, in detail pixels.
cv::Matx33d gridOf(const CombedPair& pair, const Comb& columns, const Comb& rows) {
    return pair.straightToPixels * cv::Matx33d(columns.spacing, 0, columns.first, 0, rows.spacing, rows.first, 0, 0, 1);
}

// The first grids of a combed pair, in detail pixels. When the stones call for combs at twice
// the spacing, the grid as the lines place it follows that one: an empty board's squares can
// pass for stones too.
std::vector<cv::Matx33d> roughGrids(const CombedPair& pair) {
    const auto [columnsOnStones, rowsOnStones] = combsOnStones(pair.straight, pair.columns, pair.rows);
    std::vector<cv::Matx33d> grids{gridOf(pair, columnsOnStones, rowsOnStones)};
    if (columnsOnStones.spacing != pair.columns.spacing || rowsOnStones.spacing != pair.rows.spacing) {
        grids.push_back(gridOf(pair, pair.columns, pair.rows));
    }
    return grids;
}

// The grids of a combed pair with one comb taken at twice its spacing, on its even and on its
// odd teeth, where that comb runs more than a spacing past the straightened image: the
// straightening took in part of the board only (a far half under stones shows few edges), and
// 19 teeth over the lines it shows settle at half their spacing.
std::vector<cv::Matx33d> doubledGrids(const CombedPair& pair) {
    auto overhangs = [](const Comb& comb, int size) {
        return comb.first < -comb.spacing || comb.first + (kGridLines - 1) * comb.spacing > size + comb.spacing;
    };
    auto doubled = [](Comb comb, int tooth) {
        comb.first += tooth * comb.spacing;
        comb.spacing *= 2;
        return comb;
    };
    std::vector<cv::Matx33d> grids;
    for (const int tooth : {0, 1}) {
        if (overhangs(pair.rows, pair.straight.rows)) {
            grids.push_back(gridOf(pair, pair.columns, doubled(pair.rows, tooth)));
        }
        if (overhangs(pair.columns, pair.straight.cols)) {
            grids.push_back(gridOf(pair, doubled(pair.columns, tooth), pair.rows));
        }
    }
    return grids;
}

// The corners in picking order: clockwise on the screen from the one furthest down and left.
std::array<cv::Point2f, 4> pickingOrder(std::array<cv::Point2f, 4> corners) {
    const cv::Point2f centre = (corners[0] + corners[1] + corners[2] + corners[3]) * 0.25f;
    std::sort(corners.begin(), corners.end(), [&](const cv::Point2f& a, const cv::Point2f& b) {
        return std::atan2(a.y - centre.y, a.x - centre.x) < std::atan2(b.y - centre.y, b.x - centre.x);
    });
    // Angles grow going clockwise on the screen (y down); start at the bottom-left.
    const auto first = std::max_element(corners.begin(), corners.end(),
                                        [](const cv::Point2f& a, const cv::Point2f& b) { return a.y - a.x < b.y - b.x; });
    std::rotate(corners.begin(), first, corners.end());
    return corners;
}

// The board a grid shows on a photograph of size, corners in photograph pixels.
DetectedBoard boardOf(const GridFit& fit, double detailScale, cv::Size size) {
    DetectedBoard board;
    board.confidence = fit.confidence;
    const cv::Point2d gridCorners[4] = {{0, 0}, {0, kGridLines - 1}, {kGridLines - 1, kGridLines - 1}, {kGridLines - 1, 0}};
    for (int k = 0; k < 4; ++k) {
        const cv::Vec3d p = fit.gridToImage * cv::Vec3d(gridCorners[k].x, gridCorners[k].y, 1.0);
        const cv::Point2f corner(static_cast<float>(p[0] / p[2] / detailScale), static_cast<float>(p[1] / p[2] / detailScale));
        board.corners[static_cast<size_t>(k)] = corner;
        // Off the photograph as an IPP's corners are refused.
        board.cut.left |= corner.x < 0.0f;
        board.cut.top |= corner.y < 0.0f;
        board.cut.right |= corner.x >= static_cast<float>(size.width);
        board.cut.bottom |= corner.y >= static_cast<float>(size.height);
    }
    board.corners = pickingOrder(board.corners);
    return board;
}

// The photograph at the scales the search works at.
struct Scales {
    cv::Mat detail;               // where the grid lines are found
    double detailScale = 1.0;     // detail pixels per photograph pixel
    cv::Matx33d workingToDetail;  // from the pixels the segments were found in
    cv::Size photo;
};

// The surest grid wholly in the photograph, the surest one the photograph cuts, and the
// surest one whose place the photograph does not show.
struct Grids {
    std::optional<GridFit> whole, cut, unplaced;

    // A whole board that is sure enough before a cut one (the camera is set up for the game
    // being recorded; a board on the next table is the one the photograph cuts); among
    // doubtful ones the surer.
    std::optional<GridFit> best(double minConfidence) const {
        if (!cut || (whole && whole->confidence >= minConfidence)) return whole;
        if (!whole || cut->confidence >= minConfidence || cut->confidence > whole->confidence) return cut;
        return whole;
    }
};

// The grids the line families of a set of segments give, pair by pair until a clear whole one.
// Pairs among the first familiesTried families are combed, or, when firstPairOnly, the first
// with the strongest family that can be a grid at all; those whose combs hardly stand out are
// refined only when unclearPairs.
struct SearchReach {
    size_t familiesTried = 0;
    bool unclearPairs = true;
    bool firstPairOnly = false;
};

Grids gridsAmong(const SegmentSet& set, LineFamilies& families, SearchReach reach, const Scales& scales, const DetectionOptions& options) {
    Grids grids;
    auto clearGrid = [&] { return grids.whole && grids.whole->confidence >= options.clearConfidence; };
    auto refinedAll = [&](const std::vector<cv::Matx33d>& roughs) {
        for (const cv::Matx33d& rough : roughs) {
            const std::optional<GridFit> fit = refineGrid(scales.detail, rough, options);
            if (!fit) continue;
            std::optional<GridFit>& kept = !fit->placeSeen                                                ? grids.unplaced
                                           : boardOf(*fit, scales.detailScale, scales.photo).cut.any() ? grids.cut
                                                                                                        : grids.whole;
            if (!kept || fit->confidence > kept->confidence) kept = fit;
        }
    };
    // The combs at twice their spacing only when the pair's first grids are not clear.
    auto refined = [&](const CombedPair& pair) {
        refinedAll(roughGrids(pair));
        if (!clearGrid()) refinedAll(doubledGrids(pair));
        return clearGrid();
    };
    // Families come strongest first, and the board's two are nearly always the first pair:
    // a clear grid there ends the search, before any other family is sought. Pairs whose
    // combs hardly stand out are refined only once no clearer pair has given a clear grid.
    std::vector<CombedPair> waiting;
    bool clear = false;
    const size_t firsts = reach.firstPairOnly ? 1 : reach.familiesTried;
    for (size_t i = 0; i < firsts && families.at(i) && !clear; ++i) {
        for (size_t j = i + 1; j < reach.familiesTried && families.at(j) && !clear; ++j) {
            std::optional<CombedPair> pair =
                combedPair(scales.detail, scales.workingToDetail, set, *families.at(i), *families.at(j), options);
            if (!pair) continue;
            if (pair->contrast() >= options.clearCombs) clear = refined(*pair);
            else if (reach.unclearPairs) waiting.push_back(std::move(*pair));
            if (reach.firstPairOnly) break;
        }
    }
    for (size_t k = 0; k < waiting.size() && !clear; ++k) clear = refined(waiting[k]);
    return grids;
}

// The board the camera is more likely set up for, where the next table's board is in view:
// the surest grid found, or a board sought beyond it, or, when that grid is doubtful (combed
// over both boards, say), on it. A board shown whole comes before one the photograph cuts, and
// a larger one, as nearer boards are, before a smaller one.
GridFit recordedBoard(const SegmentSet& set, const GridFit& surest, const Scales& scales, const DetectionOptions& options) {
    const PartedSegments parted = partedByGrid(set, scales.workingToDetail.inv() * surest.gridToImage);
    const bool doubtful = surest.confidence < options.minConfidence;
    std::vector<GridFit> boards;
    if (!doubtful) boards.push_back(surest);
    auto seek = [&](const SegmentSet& among) {
        LineFamilies families(among, options);
        const bool crowd = families.at(0) && families.at(0)->members.size() >= kBrokenLines;
        const SearchReach reach{crowd ? static_cast<size_t>(options.vanishingCandidates) : kApartFamilies, false, true};
        const std::optional<GridFit> found =
            gridsAmong(among, families, reach, scales, options).best(options.minConfidence);
        if (!found || found->confidence < options.minConfidence) return;
        if (doubtful || !gridsOverlap(surest.gridToImage, found->gridToImage)) boards.push_back(*found);
    };
    if (parted.beyondShare >= kBeyondShare) seek(parted.beyond);
    if (doubtful) seek(parted.on);
    auto cut = [&](const GridFit& fit) { return boardOf(fit, scales.detailScale, scales.photo).cut.any(); };
    const auto chosen = std::min_element(boards.begin(), boards.end(), [&](const GridFit& a, const GridFit& b) {
        if (cut(a) != cut(b)) return !cut(a);
        return gridArea(a.gridToImage) > gridArea(b.gridToImage);
    });
    // A board the photograph cuts, found only once the grids first found were doubtful: those
    // may lie on the board the camera is set up for, and the clear one be the next table's.
    if (chosen == boards.end() || (doubtful && cut(*chosen))) return surest;
    return *chosen;
}

// Whether a board's 19 lines could show a few pixels apart both ways.
bool searchable(const cv::Mat& photo) {
    return !photo.empty() && photo.depth() == CV_8U && std::min(photo.cols, photo.rows) >= kSmallestSide;
}

// The photograph at the detail scale: the lines themselves are found at up to the detail size,
// large photographs shrink, small ones stay as they are.
Scales detailScales(const cv::Mat& photo, const DetectionOptions& options) {
    Scales scales;
    scales.detailScale = std::min(1.0, options.detailSize / static_cast<double>(std::max(photo.cols, photo.rows)));
    scales.detail = spreadGreys(detailOf(lightnessOf(photo), scales.detailScale));
    scales.photo = photo.size();
    return scales;
}

}  // namespace

BoardSearch searchBoard(const cv::Mat& photo, const DetectionOptions& options) {
    BoardSearch search;
    if (!searchable(photo)) return search;
    // Small photographs are enlarged too: thin grid lines need a few pixels to show as edges.
    const double scale = options.workingSize / static_cast<double>(std::max(photo.cols, photo.rows));
    Scales scales = detailScales(photo, options);
    // The edges are sought in the detail shrunk once more: from a large photograph that is
    // halving it, a fraction of the cost of averaging the photograph's own pixels.
    const SegmentSet set = findSegments(scaled(scales.detail, scale / scales.detailScale), options);
    LineFamilies families(set, options);
    if (!families.at(1)) return search;
    search.reason = NoBoardReason::NoGrid;
    scales.workingToDetail = cv::Matx33d(scales.detailScale / scale, 0, 0, 0, scales.detailScale / scale, 0, 0, 0, 1);

    const Grids grids = gridsAmong(set, families, {static_cast<size_t>(options.vanishingCandidates), true}, scales, options);
    std::optional<GridFit> best = grids.best(options.minConfidence);
    if (best) best = recordedBoard(set, *best, scales, options);
    if (best) {
        std::optional<GridFit> nearby = surerNearby(scales.detail, *best, options);
        if (nearby) best = std::move(nearby);
        // Only once the search has found no board: a doubtful grid at half the board's spacing.
        if (best->confidence < options.minConfidence) {
            std::optional<GridFit> wider = atTwiceTheSpacing(scales.detail, *best, options);
            if (wider) best = std::move(wider);
        }
    }
    if (best && best->confidence >= options.minConfidence) {
        search.board = boardOf(*best, scales.detailScale, photo.size());
    } else if (grids.unplaced && grids.unplaced->confidence >= options.minConfidence) {
        search.reason = NoBoardReason::NoEnd;
        search.doubtful = boardOf(*grids.unplaced, scales.detailScale, photo.size());
    } else if (best || grids.unplaced) {
        search.reason = NoBoardReason::Doubtful;
        search.doubtful = boardOf(best ? *best : *grids.unplaced, scales.detailScale, photo.size());
    }
    return search;
}

std::optional<DetectedBoard> boardAround(const cv::Mat& photo, const std::array<cv::Point2f, 4>& corners,
                                         const DetectionOptions& options) {
    if (!searchable(photo)) return std::nullopt;
    const Scales scales = detailScales(photo, options);
    std::vector<cv::Point2f> detailCorners;
    for (const cv::Point2f& corner : corners) detailCorners.push_back(corner * static_cast<float>(scales.detailScale));
    // Corners that make no quadrilateral place no grid.
    if (!cv::isContourConvex(detailCorners) || cv::contourArea(detailCorners) < 1.0) return std::nullopt;
    const float last = kGridLines - 1;
    const std::vector<cv::Point2f> gridCorners{{0, last}, {0, 0}, {last, 0}, {last, last}};
    const cv::Matx33d gridToDetail(cv::getPerspectiveTransform(gridCorners, detailCorners));
    const std::optional<GridFit> fit = refineGrid(scales.detail, gridToDetail, options);
    if (!fit) return std::nullopt;
    return boardOf(*fit, scales.detailScale, photo.size());
}

std::optional<DetectedBoard> detectBoardCorners(const cv::Mat& photo, const DetectionOptions& options) {
    return searchBoard(photo, options).board;
}

}  // namespace kivo
