#include "detection/grid_refinement.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include <opencv2/calib3d.hpp>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include "detection/both_ways.h"
#include "detection/grid_comb.h"
#include "detection/stone_discs.h"
#include "detection/thin_lines.h"

namespace kivo {

namespace {

constexpr int kLast = kGridLines - 1;
constexpr double kMargin = 1.5;  // spacings straightened beyond the outer lines
constexpr int kMaxShifts = kLast;  // moves by a whole line, at most
constexpr size_t kMinPieces = 8;  // line pieces found, at least, to fit a grid to
constexpr double kRidgeContrast = 1.5;  // a line stands this many times over its surroundings
constexpr double kRidgeFloor = 0.5;     // grey levels per pixel of piece a line is darker, at least
constexpr double kInLine = 1.0 / 12;    // spacings a piece lies off its fitted line, at most, to continue it
constexpr int kEdgeStretches = 3;       // stretches from each end the board's margin is sought in
constexpr int kStonesBeyond = 6;        // stones on a line beyond the grid, at least, to call it on
constexpr double kLeanAlike = 0.15;     // spacings a stone's lean may differ from most stones'
constexpr int kPiecesOneWay = kGridLines * kLast;  // of the column lines, or of the row lines
constexpr size_t kMostPieces = 2 * kPiecesOneWay;
constexpr int kMostRounds = 8;          // of fitting the grid to its lines, however far it still moves
constexpr double kOuterLinesShown = 1.0 / 3;  // of the outer stretches' pieces on lines, at least, on the board
constexpr int kFreePieces = 6;  // of an outer stretch with no stone at either end, at least, to judge it by them
constexpr double kSettled = 0.05;       // spacings a corner moves, at most, in the round that settles the grid
constexpr double kSureFit = 0.9;        // a grid slow to settle and less sure is fitted again from there,
constexpr double kClearlyMore = 0.1;    // and taken as fitted again where that is this much surer
constexpr double kWanderedConfidence = 0.5;  // at most, of a grid that never settled on the lines
constexpr int kCrowd = 150;  // stones on the grid's intersections, at least, that hide most pieces of line
constexpr double kSurerByAFew = 0.03;  // of a crowd's grid fitted from a line beside it, to be taken

// The grid moved by whole lines along its columns (x) and its rows (y).
cv::Matx33d movedBy(const cv::Point2d& lines) { return cv::Matx33d(1, 0, lines.x, 0, 1, lines.y, 0, 0, 1); }

cv::Point2d apply(const cv::Matx33d& h, const cv::Point2d& p) {
    const cv::Vec3d v = h * cv::Vec3d(p.x, p.y, 1.0);
    return {v[0] / v[2], v[1] / v[2]};
}

// The photograph straightened through the grid, spacing pixels per spacing, with the column
// lines and the row lines as ridges; grid coordinate g lies at pixel (g + kMargin) * spacing.
struct StraightLines : ThinLines {
    cv::Mat grey;  // the straightened photograph itself, where stones are sought
};

StraightLines straightenedLines(const cv::Mat& grey, const cv::Matx33d& gridToImage, int spacing) {
    const cv::Matx33d toGrid(1.0 / spacing, 0, -kMargin, 0, 1.0 / spacing, -kMargin, 0, 0, 1);
    const int side = static_cast<int>(std::lround((kLast + 2 * kMargin) * spacing));
    cv::Mat straight;
    cv::warpPerspective(grey, straight, cv::Mat(gridToImage * toGrid), cv::Size(side, side),
                        cv::INTER_LINEAR | cv::WARP_INVERSE_MAP, cv::BORDER_CONSTANT);
    const int reach = std::max(2, spacing / 8);
    return {thinDarkLines(straight, reach), straight};
}

struct Ridge {
    double offset = 0.0;    // pixels from where the grid puts the line
    double strength = 0.0;  // the ridge's height over the strongest one elsewhere across the piece
    bool found = false;
};

// The ridge across a piece of line: profile holds its sum along the piece's length, for
// offsets -reach .. reach. It is found when the strongest ridge lies near the middle and stands
// well above anything further out, which a lone edge, texture or a stone does not.
Ridge ridgeIn(const std::vector<double>& profile, int near, int length) {
    Ridge ridge;
    const int middle = static_cast<int>(profile.size() / 2);
    const auto peak = std::max_element(profile.begin(), profile.end());
    const int at = static_cast<int>(peak - profile.begin());
    double elsewhere = 0.0;
    for (int i = 0; i < static_cast<int>(profile.size()); ++i) {
        if (std::abs(i - at) > near) elsewhere = std::max(elsewhere, profile[static_cast<size_t>(i)]);
    }
    ridge.strength = *peak - elsewhere;
    if (at == 0 || at + 1 == static_cast<int>(profile.size())) return ridge;
    // A parabola through the peak and its neighbours places it between pixels.
    const double left = profile[static_cast<size_t>(at - 1)], right = profile[static_cast<size_t>(at + 1)];
    const double curvature = left - 2.0 * *peak + right;
    const double shift = curvature < 0.0 ? 0.5 * (left - right) / curvature : 0.0;
    ridge.offset = at + shift - middle;
    ridge.found = std::abs(ridge.offset) <= near && *peak > kRidgeContrast * elsewhere + kRidgeFloor * length;
    return ridge;
}

// The ridge across one piece of a line, the stretch from crossing line piece to the next
// (a negative piece or one past the last lies outside the grid). A column line runs down
// the straightened image at x = position; a row line across it.
Ridge ridgeAcross(const StraightLines& straight, bool column, double position, int piece, int spacing) {
    const cv::Mat& lines = straight.along(column);
    const int reach = spacing * 2 / 5;
    const int from = static_cast<int>(std::lround((piece + kMargin + 0.15) * spacing));
    const int to = static_cast<int>(std::lround((piece + 1 + kMargin - 0.15) * spacing));
    std::vector<double> profile(static_cast<size_t>(2 * reach + 1), 0.0);
    const int centre = static_cast<int>(std::lround(position));
    // What lies off the straightened image adds nothing: both ranges are cut to it, and the
    // sums run along its rows.
    const int alongSize = column ? lines.rows : lines.cols, acrossSize = column ? lines.cols : lines.rows;
    const int alongFrom = std::max(from, 0), alongTo = std::min(to, alongSize);
    const int firstK = std::max(-reach, -centre), lastK = std::min(reach, acrossSize - 1 - centre);
    if (column) {
        for (int y = alongFrom; y < alongTo; ++y) {
            const std::uint8_t* row = lines.ptr<std::uint8_t>(y);
            for (int k = firstK; k <= lastK; ++k) profile[static_cast<size_t>(k + reach)] += row[centre + k];
        }
    } else {
        for (int k = firstK; k <= lastK; ++k) {
            const std::uint8_t* row = lines.ptr<std::uint8_t>(centre + k);
            int sum = 0;
            for (int x = alongFrom; x < alongTo; ++x) sum += row[x];
            profile[static_cast<size_t>(k + reach)] += sum;
        }
    }
    Ridge ridge = ridgeIn(profile, std::max(1, spacing / 6), to - from);
    ridge.offset += centre - position;
    return ridge;
}

// Whether grid line index of one direction runs over the stretch from crossing line piece to
// the next where the grid puts it.
bool lineContinues(const StraightLines& lines, bool column, int index, int piece, int spacing) {
    const Ridge ridge = ridgeAcross(lines, column, (index + kMargin) * spacing, piece, spacing);
    return ridge.found && std::abs(ridge.offset) <= kInLine * spacing;
}

// How many lines of one direction continue over one stretch between crossing lines, each
// where the grid puts it: inside the grid they do, beyond its edge there is only wood, or
// a carpet or a cloth whose dark specks stand out here and there but seldom in line.
int linesContinuing(const StraightLines& lines, bool column, int piece, int spacing) {
    int continuing = 0;
    for (int index = 0; index < kGridLines; ++index) continuing += lineContinues(lines, column, index, piece, spacing);
    return continuing;
}

// The median count of lines continuing over the grid's own stretches that the photograph
// shows: counts[k + 1] for stretch k, -1 .. 18, -1 where the stretch lies off the
// photograph; -1 when none of them shows.
int typicalCount(const std::array<int, kGridLines + 1>& counts) {
    std::vector<int> inside;
    for (size_t k = 1; k < kGridLines; ++k) {
        if (counts[k] >= 0) inside.push_back(counts[k]);
    }
    if (inside.empty()) return -1;
    std::nth_element(inside.begin(), inside.begin() + static_cast<long>(inside.size() / 2), inside.end());
    return inside[inside.size() / 2];
}

// Whether one of the grid's stretches next to an end (atStart: its first) holds under a
// third of the lines most of its stretches hold: the margin between the board's outer line
// and its edge lies inside the grid there. Only where most lines show: stones hide them.
bool marginInside(const std::array<int, kGridLines + 1>& counts, int typical, bool atStart) {
    if (3 * typical < kGridLines) return false;
    for (int k = 0; k < kEdgeStretches; ++k) {
        const int count = counts[static_cast<size_t>(atStart ? k + 1 : kLast - k)];
        if (count >= 0 && 3 * count < typical) return true;
    }
    return false;
}

// Which way the grid should move by a whole line along one direction, from how many lines
// continue over each of its stretches between crossing lines: counts[k + 1] for stretch k,
// -1 .. 18, and -1 where the stretch lies off the photograph, which shows nothing there.
double endShift(const std::array<int, kGridLines + 1>& counts) {
    const int before = counts.front(), first = counts[1], last = counts[kLast], after = counts.back();
    const int typical = typicalCount(counts);
    if (std::find(counts.begin(), counts.end(), -1) == counts.end()) {
        // The lines stopping at the board's margin a stretch or two inside one end, where they
        // run on past the other, show that the grid hangs off the board at the first, even
        // where the grain of a table passes for lines running on past both ends.
        const bool marginAtStart = marginInside(counts, typical, true), marginAtEnd = marginInside(counts, typical, false);
        if (marginAtStart && !marginAtEnd && 2 * after > typical) return 1.0;
        if (marginAtEnd && !marginAtStart && 2 * before > typical) return -1.0;
        // The lines run on past one outer line, which a comb settled one line off shows,
        // while they stop short of the other. A board's edge, dark as a grid line may look,
        // has no lines running up to it.
        if (before > last && before > after) return -1.0;
        if (after > first && after > before) return 1.0;
        return 0.0;
    }
    // The photograph cuts the grid: judge each end by what shows of it, against the count
    // of a stretch in the middle of what shows. Lines running on past an end call the grid
    // on; an outer stretch with far fewer lines hangs off the board and calls it back.
    if (typical < 0) return 0.0;
    auto runsOn = [&](int beyond) { return beyond >= 0 && 2 * beyond > typical; };
    auto hangsOff = [&](int outer) { return outer >= 0 && 2 * outer < typical; };
    const bool back = runsOn(before) || hangsOff(last);
    const bool on = runsOn(after) || hangsOff(first);
    return back == on ? 0.0 : back ? -1.0 : 1.0;
}

// How many stones stand on one grid line: a row (across) or a column, -1 .. 19.
int stonesAlong(const StoneDiscs& discs, bool row, int index, int spacing) {
    int stones = 0;
    for (int k = 0; k < kGridLines; ++k) {
        const cv::Point2d grid = row ? cv::Point2d(k, index) : cv::Point2d(index, k);
        if (discs.at((grid + cv::Point2d(kMargin, kMargin)) * spacing, spacing)) ++stones;
    }
    return stones;
}

// The stones on the grid's outer lines across its rows (or its columns), and on the lines
// beyond them. Where the board is full its lines hardly show, but its stones stand on the
// board's intersections only.
struct StoneEnds {
    int before = 0, first = 0, last = 0, after = 0;

    // Stones beyond one end, a third of a line and clearly more than on the outer line at
    // the other end: the grid has slipped one line past the board's edge there.
    static bool outnumber(int beyond, int outer) { return beyond >= kStonesBeyond && beyond > 2 * outer + 2; }
    double shift() const {
        const bool back = outnumber(before, last), on = outnumber(after, first);
        return back == on ? 0.0 : back ? -1.0 : 1.0;
    }
    // Whether a move by a whole line would leave stones beyond the grid that call it back.
    bool against(double move) const { return move > 0.0 ? outnumber(first, after) : move < 0.0 && outnumber(last, before); }
};

StoneEnds stoneEnds(const StoneDiscs& discs, bool row, int spacing) {
    return {stonesAlong(discs, row, -1, spacing), stonesAlong(discs, row, 0, spacing), stonesAlong(discs, row, kLast, spacing),
            stonesAlong(discs, row, kGridLines, spacing)};
}

// Whether most of one stretch between crossing lines lies in the photograph: a column
// line's stretch runs down from row piece, a row line's across from column piece.
bool stretchInPhoto(cv::Size size, const cv::Matx33d& gridToImage, bool column, int piece) {
    const cv::Rect photo(0, 0, size.width, size.height);
    int inside = 0;
    for (int index = 0; index < kGridLines; ++index) {
        const cv::Point2d middle = column ? cv::Point2d(index, piece + 0.5) : cv::Point2d(piece + 0.5, index);
        if (photo.contains(apply(gridToImage, middle))) ++inside;
    }
    return 3 * inside >= 2 * kGridLines;
}

// Which way, by a whole line, the grid should move along each direction; lines and discs
// are the photograph straightened through it.
cv::Point2d outerShift(const cv::Mat& grey, const cv::Matx33d& gridToImage, const StraightLines& lines, const StoneDiscs& discs,
                       int spacing) {
    cv::Point2d shift(0, 0);
    forBothWays([&](bool column) {
        // Pieces of the column lines tell where the rows end, and the other way round.
        const bool endsShow = stretchInPhoto(grey.size(), gridToImage, column, -1) &&
                              stretchInPhoto(grey.size(), gridToImage, column, kLast);
        std::array<int, kGridLines + 1> counts{};
        for (int piece = -1; piece <= kLast; ++piece) {
            counts[static_cast<size_t>(piece + 1)] =
                endsShow || stretchInPhoto(grey.size(), gridToImage, column, piece) ? linesContinuing(lines, column, piece, spacing) : -1;
        }
        // The lines decide unless the stones call their move back; where they show too
        // little to decide, the stones do.
        const double byLines = endShift(counts);
        const StoneEnds stones = stoneEnds(discs, column, spacing);
        (column ? shift.y : shift.x) = byLines != 0.0 && !stones.against(byLines) ? byLines : stones.shift();
    });
    return shift;
}

// Whether the lines of one direction are seen to stop at one end of the grid: the stretch
// beyond its outer crossing line lies in the photograph, and hardly any line runs on over it.
bool seenToStop(const cv::Mat& grey, const cv::Matx33d& gridToImage, const StraightLines& lines, bool column, int piece,
                int spacing) {
    return stretchInPhoto(grey.size(), gridToImage, column, piece) && 4 * linesContinuing(lines, column, piece, spacing) <= kGridLines;
}

// Whether the grid's place along each direction is seen: all its 19 lines show in the
// photograph, or the board's lines stop at one of its ends, at least. A board cut by the
// photograph on both sides shows no end, and a grid a line or two further on would fit it
// as well. lines: the photograph straightened through the grid.
bool placeSeen(const cv::Mat& grey, const cv::Matx33d& gridToImage, const StraightLines& lines, int spacing) {
    const cv::Rect photo(0, 0, grey.cols, grey.rows);
    bool whole = true;
    for (const cv::Point2d corner : {cv::Point2d(0, 0), cv::Point2d(kLast, 0), cv::Point2d(0, kLast), cv::Point2d(kLast, kLast)}) {
        whole = whole && photo.contains(apply(gridToImage, corner));
    }
    if (whole) return true;
    for (bool column : {true, false}) {
        if (!seenToStop(grey, gridToImage, lines, column, -1, spacing) && !seenToStop(grey, gridToImage, lines, column, kLast, spacing)) {
            return false;
        }
    }
    return true;
}

// Which intersections hold a stone, row by row. Their tops lean alike, the same way and about
// as far; a grid that lies off the board's, stretched or turned, finds stones near its
// intersections too, but each off by as much as the grid is there.
using Stones = std::array<bool, kGridLines * kGridLines>;

Stones stonesLeaningAlike(const StoneDiscs& discs, int spacing) {
    std::array<std::optional<cv::Point2d>, kGridLines * kGridLines> lean;
    // Each intersection apart, shared among the threads there are.
    cv::parallel_for_(cv::Range(0, kGridLines * kGridLines), [&](const cv::Range& range) {
        for (int k = range.start; k < range.end; ++k) {
            lean[static_cast<size_t>(k)] =
                discs.at(cv::Point2d(k % kGridLines + kMargin, k / kGridLines + kMargin) * spacing, spacing);
        }
    });
    std::vector<double> xs, ys;
    for (int k = 0; k < kGridLines * kGridLines; ++k) {
        if (!lean[static_cast<size_t>(k)]) continue;
        xs.push_back(lean[static_cast<size_t>(k)]->x);
        ys.push_back(lean[static_cast<size_t>(k)]->y);
    }
    Stones stone{};
    if (xs.empty()) return stone;
    std::nth_element(xs.begin(), xs.begin() + static_cast<long>(xs.size() / 2), xs.end());
    std::nth_element(ys.begin(), ys.begin() + static_cast<long>(ys.size() / 2), ys.end());
    const cv::Point2d typical(xs[xs.size() / 2], ys[ys.size() / 2]);
    for (size_t k = 0; k < stone.size(); ++k) {
        stone[k] = lean[k] && std::abs(lean[k]->x - typical.x) <= kLeanAlike && std::abs(lean[k]->y - typical.y) <= kLeanAlike;
    }
    return stone;
}

// A piece of a grid line, from crossing line piece to the next.
struct Piece {
    bool column = false;
    int index = 0, piece = 0;
};

struct Measured {
    std::vector<cv::Point2f> gridPoints, imagePoints;
    std::array<int, 2> found{};  // pieces found, of the row lines and of the column lines
    std::vector<Piece> missing;
};

// Every piece of every grid line found again: where the grid puts its middle, and where
// the photograph shows it.
Measured measureLines(const StraightLines& lines, const cv::Matx33d& gridToImage, int spacing) {
    // The column lines and the row lines apart on two threads, then the columns' pieces first.
    std::array<Measured, 2> ways;
    forBothWays([&](bool column) {
        Measured& measured = ways[column ? 0 : 1];
        for (int index = 0; index < kGridLines; ++index) {
            for (int piece = 0; piece < kLast; ++piece) {
                const Ridge ridge = ridgeAcross(lines, column, (index + kMargin) * spacing, piece, spacing);
                if (!ridge.found) {
                    measured.missing.push_back({column, index, piece});
                    continue;
                }
                ++measured.found[column];
                const double across = index + ridge.offset / spacing;
                const double along = piece + 0.5;
                const cv::Point2d seen = column ? cv::Point2d(across, along) : cv::Point2d(along, across);
                const cv::Point2d meant = column ? cv::Point2d(index, along) : cv::Point2d(along, index);
                measured.gridPoints.emplace_back(meant);
                measured.imagePoints.emplace_back(apply(gridToImage, seen));
            }
        }
    });
    Measured measured = std::move(ways[0]);
    const Measured& rows = ways[1];
    measured.gridPoints.insert(measured.gridPoints.end(), rows.gridPoints.begin(), rows.gridPoints.end());
    measured.imagePoints.insert(measured.imagePoints.end(), rows.imagePoints.begin(), rows.imagePoints.end());
    measured.missing.insert(measured.missing.end(), rows.missing.begin(), rows.missing.end());
    measured.found[0] += rows.found[0];
    measured.found[1] += rows.found[1];
    return measured;
}

// The stones at the two ends of a piece.
std::pair<bool, bool> stonesAtEnds(const Stones& stone, const Piece& p) {
    auto stoneAt = [&](int column, int row) { return stone[static_cast<size_t>(row * kGridLines + column)]; };
    return p.column ? std::make_pair(stoneAt(p.index, p.piece), stoneAt(p.index, p.piece + 1))
                    : std::make_pair(stoneAt(p.piece, p.index), stoneAt(p.piece + 1, p.index));
}

// Whether a piece runs between two stones, which hide it.
bool hiddenByStones(const Stones& stone, const Piece& p) {
    const auto [first, second] = stonesAtEnds(stone, p);
    return first && second;
}

// Whether a stone stands at either end of a piece. Seen from beside the table, or blurred, a
// stone hides most of a piece running from it too.
bool besideAStone(const Stones& stone, const Piece& p) {
    const auto [first, second] = stonesAtEnds(stone, p);
    return first || second;
}

// The share of the lines that run over the grid's outer stretches, the first and the last
// between crossing lines, in the direction where fewer do: over both together, and over the
// end where fewer do. Pieces between two stones do not count, nor a direction whose outer
// stretches lie off the photograph, nor a stretch that hides nearly all its pieces (1 then).
// On the board every line runs over both but where a hand lies; a grid slipped partly off
// the board, a line or two over the table or another board, finds them at one end at most,
// however many pieces it finds in between. At one end, the pieces with no stone at either
// end count on their own too, where enough of them are: seen low from beside, the tops of a
// crowd on the far edge hide that stretch all but between them, while a stretch over the
// margin or the table shows no lines there either.
struct OuterStretches {
    double both = 1.0;
    double oneEnd = 1.0;
};

OuterStretches outerStretchesOnLines(const cv::Mat& grey, const cv::Matx33d& gridToImage, const StraightLines& lines,
                                     const Stones& stone, int spacing) {
    OuterStretches share;
    for (bool column : {true, false}) {
        if (!stretchInPhoto(grey.size(), gridToImage, column, 0) || !stretchInPhoto(grey.size(), gridToImage, column, kLast - 1)) continue;
        int continuing = 0, counted = 0;
        for (const int piece : {0, kLast - 1}) {
            int endContinuing = 0, endCounted = 0, freeContinuing = 0, freeCounted = 0;
            for (int index = 0; index < kGridLines; ++index) {
                const Piece p{column, index, piece};
                if (hiddenByStones(stone, p)) continue;
                const bool continues = lineContinues(lines, column, index, piece, spacing);
                endContinuing += continues;
                ++endCounted;
                if (besideAStone(stone, p)) continue;
                freeContinuing += continues;
                ++freeCounted;
            }
            if (endCounted >= kGridLines / 2) {
                double endShare = static_cast<double>(endContinuing) / endCounted;
                if (freeCounted >= kFreePieces) endShare = std::max(endShare, static_cast<double>(freeContinuing) / freeCounted);
                share.oneEnd = std::min(share.oneEnd, endShare);
            }
            continuing += endContinuing;
            counted += endCounted;
        }
        if (counted >= kGridLines / 2) share.both = std::min(share.both, static_cast<double>(continuing) / counted);
    }
    return share;
}

// The share of the pieces with their line where the grid puts it, in the direction that has
// fewer: a grid whose rows lie on the board's rows but whose columns are spaced wrong finds
// half its pieces, all in one direction. The pieces that hidden says the stones hide do not
// count, down to a quarter of them counting: a crowded board shows few.
double shareFound(const Measured& measured, const Stones& stone, bool (*hidden)(const Stones&, const Piece&)) {
    std::array<int, 2> hiddenMissing{};
    for (const Piece& p : measured.missing) hiddenMissing[p.column] += hidden(stone, p);
    double share = 1.0;
    for (const int column : {0, 1}) {
        const int counted = std::max(kPiecesOneWay - hiddenMissing[column], kPiecesOneWay / 4);
        share = std::min(share, static_cast<double>(measured.found[column]) / counted);
    }
    return share;
}

// Where the grid lies at half the board's spacing one way, every other line of that way lies
// on the board's lines and the ones between run over the middles of its squares, along the
// edges where stones touch in a crowd: the share of pieces found on the inner lines of one
// parity, in the way and parity where it is lowest, when it falls well below the other
// parity's; 1 otherwise. The pieces that stones hide at both ends do not count.
double alternateShare(const Measured& measured, const Stones& stone) {
    constexpr double kAlike = 0.6;  // of the other parity's share, at least, on the board's own grid
    std::array<std::array<int, 2>, 2> counted{}, missing{};  // by way (row lines, column lines), then parity
    for (const int column : {0, 1}) {
        for (int index = 1; index < kLast; ++index) {
            for (int piece = 0; piece < kLast; ++piece) {
                counted[column][index % 2] += !hiddenByStones(stone, {column == 1, index, piece});
            }
        }
    }
    for (const Piece& p : measured.missing) {
        if (p.index > 0 && p.index < kLast && !hiddenByStones(stone, p)) ++missing[p.column][p.index % 2];
    }
    double lowest = 1.0;
    for (const int column : {0, 1}) {
        if (std::min(counted[column][0], counted[column][1]) < kGridLines) continue;
        const auto share = [&](int parity) {
            return 1.0 - static_cast<double>(missing[column][parity]) / counted[column][parity];
        };
        const double low = std::min(share(0), share(1)), high = std::max(share(0), share(1));
        if (low < kAlike * high) lowest = std::min(lowest, low);
    }
    return lowest;
}

// A grid fitted to the lines; whether it still moved after the rounds asked for, and whether
// it never settled at all.
struct LineFit {
    cv::Matx33d gridToImage;
    bool slow = false;
    bool wandered = false;
};

// The grid moved onto the measured lines, rounds times, and on while it still moves and finds
// most of its pieces: a grid that started a little off the board's lines finds only those
// near it at first, and one on no board's lines wanders on from round to round. Nothing
// when too few pieces are found.
std::optional<LineFit> fittedToLines(const cv::Mat& grey, cv::Matx33d gridToImage, int rounds,
                                     const DetectionOptions& options) {
    bool settled = false;
    int round = 0;
    for (; round < kMostRounds && (round < rounds || !settled); ++round) {
        const Measured measured = measureLines(straightenedLines(grey, gridToImage, options.refineSpacing), gridToImage,
                                               options.refineSpacing);
        if (measured.gridPoints.size() < kMinPieces) return std::nullopt;
        // Within a tenth of the grid's average spacing in the photograph.
        const double photoSpacing =
            cv::norm(apply(gridToImage, {kLast, kLast}) - apply(gridToImage, {0, 0})) / (kLast * std::sqrt(2.0));
        const cv::Mat h = cv::findHomography(measured.gridPoints, measured.imagePoints, cv::RANSAC, 0.1 * photoSpacing);
        if (h.empty()) return std::nullopt;
        double moved = 0.0;
        for (const cv::Point2d corner : {cv::Point2d(0, 0), cv::Point2d(0, kLast), cv::Point2d(kLast, 0), cv::Point2d(kLast, kLast)}) {
            moved = std::max(moved, cv::norm(apply(cv::Matx33d(h), corner) - apply(gridToImage, corner)));
        }
        settled = moved <= kSettled * photoSpacing || measured.gridPoints.size() < kMostPieces / 2;
        gridToImage = cv::Matx33d(h);
    }
    return LineFit{gridToImage, round > rounds, !settled};
}

// The grid fitted from start: moved onto the lines, by whole lines while they run on past its
// edges, and judged; whether it was slow to settle on the lines, and whether it never did.
struct FittedGrid {
    std::optional<GridFit> fit;
    bool slow = false;
    bool wandered = false;
};

FittedGrid fittedGrid(const cv::Mat& grey, const cv::Matx33d& start, const DetectionOptions& options) {
    const int spacing = options.refineSpacing;
    FittedGrid fitted;
    cv::Matx33d gridToImage = start;
    std::vector<cv::Point2d> places{cv::Point2d(0, 0)};  // where the moves have taken the grid, in lines
    for (int step = 0;; ++step) {
        // A grid moved by a whole line lies on the same lines as before, but for the one at
        // each end: a round fits it to them again.
        const int rounds = step == 0 ? options.refinements : 1;
        const std::optional<LineFit> onLines = fittedToLines(grey, gridToImage, rounds, options);
        if (!onLines) return fitted;
        gridToImage = onLines->gridToImage;
        fitted.slow |= onLines->slow;
        fitted.wandered |= onLines->wandered;
        // A grid that stays where it is is judged on the same straightening.
        const StraightLines lines = straightenedLines(grey, gridToImage, spacing);
        const StoneDiscs discs(lines.grey);
        const cv::Point2d shift = outerShift(grey, gridToImage, lines, discs, spacing);
        if (shift == cv::Point2d(0, 0)) {
            GridFit& fit = fitted.fit.emplace();
            fit.gridToImage = gridToImage;
            const Stones stones = stonesLeaningAlike(discs, spacing);
            fit.stones = static_cast<int>(std::count(stones.begin(), stones.end(), true));
            const Measured measured = measureLines(lines, fit.gridToImage, spacing);
            fit.confidence = shareFound(measured, stones, hiddenByStones);
            // A dense board seen from beside, or blurred, hides the pieces running from its
            // stones as well. That counts once the lines run over each outer stretch: a grid
            // slipped a line onto the board's margin, where the lines of the crowd inside hold
            // it, finds none over one of them.
            const OuterStretches outer = outerStretchesOnLines(grey, fit.gridToImage, lines, stones, spacing);
            if (outer.oneEnd >= kOuterLinesShown) fit.confidence = std::max(fit.confidence, shareFound(measured, stones, besideAStone));
            // Lines over fewer than a third of the outer stretches' pieces: the grid is not the board's.
            if (outer.both < kOuterLinesShown) fit.confidence = std::min(fit.confidence, outer.both);
            // Every other line on the board's lines, the rest between them: half the board's spacing.
            const double alternate = alternateShare(measured, stones);
            fit.halfSpaced = alternate < 1.0;
            fit.confidence = std::min(fit.confidence, alternate);
            fit.placeSeen = placeSeen(grey, fit.gridToImage, lines, spacing);
            return fitted;
        }
        // A grid whose lines still run on past its edge after this many moves is not the
        // board's, however many of its pieces lie on lines; nor is one sent back to where it
        // was, its lines and its stones each calling it another way.
        if (step == kMaxShifts) return fitted;
        places.push_back(places.back() + shift);
        if (std::find(places.begin(), places.end() - 1, places.back()) != places.end() - 1) return fitted;
        gridToImage = gridToImage * movedBy(shift);
    }
}

// The surest of the grids fitted from fit's grid through each of the changes, where it is
// surer than fit by margin and its place is seen.
std::optional<GridFit> surestRefitted(const cv::Mat& grey, const GridFit& fit, const std::vector<cv::Matx33d>& changes,
                                      double margin, const DetectionOptions& options) {
    std::optional<GridFit> surest;
    for (const cv::Matx33d& change : changes) {
        std::optional<GridFit> refitted = refineGrid(grey, fit.gridToImage * change, options);
        if (!refitted || !refitted->placeSeen || refitted->confidence < fit.confidence + margin) continue;
        if (!surest || refitted->confidence > surest->confidence) surest = std::move(refitted);
    }
    return surest;
}

}  // namespace

std::optional<GridFit> surerNearby(const cv::Mat& grey, const GridFit& fit, const DetectionOptions& options) {
    // Only a grid that is reported, on a crowd, and can be beaten: where the lines show, the first
    // fit is right, and a doubtful grid on a crowd seen from beside can be beaten by one a line
    // off the board's.
    if (fit.confidence < options.minConfidence || fit.stones < kCrowd || fit.confidence + kSurerByAFew > 1.0) {
        return std::nullopt;
    }
    const std::vector<cv::Matx33d> lineBeside{movedBy({1, 0}), movedBy({-1, 0}), movedBy({0, 1}), movedBy({0, -1})};
    return surestRefitted(grey, fit, lineBeside, kSurerByAFew, options);
}

std::optional<GridFit> atTwiceTheSpacing(const cv::Mat& grey, const GridFit& fit, const DetectionOptions& options) {
    if (!fit.halfSpaced) return std::nullopt;
    // Centred on the grid, on its odd lines and on its even ones: the fitting moves it on by
    // whole lines to where the board ends.
    const std::vector<cv::Matx33d> doubled{{2, 0, -9, 0, 1, 0, 0, 0, 1}, {2, 0, -8, 0, 1, 0, 0, 0, 1},
                                           {1, 0, 0, 0, 2, -9, 0, 0, 1}, {1, 0, 0, 0, 2, -8, 0, 0, 1}};
    return surestRefitted(grey, fit, doubled, kClearlyMore, options);
}

std::optional<GridFit> refineGrid(const cv::Mat& grey, const cv::Matx33d& start, const DetectionOptions& options) {
    FittedGrid fitted = fittedGrid(grey, start, options);
    // A grid slow to settle may have stopped on its way from a line off the board's onto them,
    // stretched between the two, and find only part of its pieces: fitted again from there,
    // it goes on onto the lines and finds clearly more of them. A grid on no board's lines
    // finds a few more at most.
    if (fitted.fit && fitted.slow && fitted.fit->confidence < kSureFit) {
        FittedGrid again = fittedGrid(grey, fitted.fit->gridToImage, options);
        if (again.fit && again.fit->confidence >= fitted.fit->confidence + kClearlyMore) fitted = std::move(again);
    }
    // Moved on in every round it was given, however many pieces it finds: on no board's lines.
    if (fitted.fit && fitted.wandered) fitted.fit->confidence = std::min(fitted.fit->confidence, kWanderedConfidence);
    return fitted.fit;
}

}  // namespace kivo
