#include "recording/board_reading.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <opencv2/imgproc.hpp>

namespace kivo {

namespace {

struct Patch {
    float lightness = 0.0f;
    float saturation = 0.0f;
};

// The brighter half of a square patch: grid lines and star points are thin and dark, so
// they fall into the other half and do not make an empty intersection look like a stone.
Patch readPatch(const cv::Mat& board, const cv::Mat& grey, float cx, float cy, float half,
                std::vector<std::pair<uchar, cv::Vec3b>>& pixels) {
    const cv::Rect wanted(static_cast<int>(std::lround(cx - half)), static_cast<int>(std::lround(cy - half)),
                          static_cast<int>(std::lround(2 * half)) + 1, static_cast<int>(std::lround(2 * half)) + 1);
    const cv::Rect area = wanted & cv::Rect(0, 0, board.cols, board.rows);
    Patch patch;
    if (area.empty()) return patch;
    pixels.clear();
    for (int y = area.y; y < area.y + area.height; ++y) {
        const uchar* g = grey.ptr<uchar>(y);
        const cv::Vec3b* c = board.ptr<cv::Vec3b>(y);
        for (int x = area.x; x < area.x + area.width; ++x) pixels.emplace_back(g[x], c[x]);
    }
    const auto middle = pixels.begin() + static_cast<std::ptrdiff_t>(pixels.size() / 2);
    std::nth_element(pixels.begin(), middle, pixels.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    cv::Vec3f sum(0, 0, 0);
    float light = 0.0f;
    for (auto it = middle; it != pixels.end(); ++it) {
        light += it->first;
        sum += cv::Vec3f(it->second[0], it->second[1], it->second[2]);
    }
    const float n = static_cast<float>(pixels.end() - middle);
    const float high = std::max({sum[0], sum[1], sum[2]}) / n;
    const float low = std::min({sum[0], sum[1], sum[2]}) / n;
    patch.lightness = light / n;
    patch.saturation = high > 0.0f ? (high - low) / high : 0.0f;
    return patch;
}

// How much darker the two grid lines through a point are than the wood between them: the
// darkest row and the darkest column of the square patch around it against the patch's
// middling row and column, the weaker of the two. The lines may lie a few pixels off the
// grid's place, so the darkest row and column are sought that far around it. 0 where a
// stone hides the lines, or where a lamp's reflection washes them out.
float crossDepthAt(const cv::Mat& grey, float cx, float cy, float half, float slack, std::vector<float>& sums) {
    const int side = static_cast<int>(std::lround(2 * half)) + 1;
    const cv::Rect area = cv::Rect(static_cast<int>(std::lround(cx - half)), static_cast<int>(std::lround(cy - half)),
                                   side, side) &
                          cv::Rect(0, 0, grey.cols, grey.rows);
    if (area.width < 3 || area.height < 3) return 0.0f;
    // The patch's row sums, then its column sums.
    sums.assign(static_cast<size_t>(area.height + area.width), 0.0f);
    for (int y = 0; y < area.height; ++y) {
        const uchar* row = grey.ptr<uchar>(area.y + y) + area.x;
        for (int x = 0; x < area.width; ++x) {
            sums[static_cast<size_t>(y)] += row[x];
            sums[static_cast<size_t>(area.height + x)] += row[x];
        }
    }
    float depth = 1.0f;
    for (const bool rows : {true, false}) {
        const auto first = sums.begin() + (rows ? 0 : area.height);
        const int count = rows ? area.height : area.width;
        const float centre = rows ? cy - static_cast<float>(area.y) : cx - static_cast<float>(area.x);
        float darkest = 255.0f * static_cast<float>(rows ? area.width : area.height);
        for (int i = 0; i < count; ++i) {
            if (std::abs(static_cast<float>(i) - centre) <= slack) darkest = std::min(darkest, first[i]);
        }
        const auto middle = first + count / 2;
        std::nth_element(first, middle, first + count);
        const float middling = *middle;
        depth = std::min(depth, middling > 0.0f ? std::max(0.0f, 1.0f - darkest / middling) : 0.0f);
    }
    return depth;
}

// Two-means on one feature: the centres start at low and high and move to the data.
struct TwoClusters {
    float low = 0.0f, high = 0.0f;
    bool bothSeen = false;  // each has enough members
    double spread = 0.0;    // the values' scatter about their own centre, pooled over both
};

TwoClusters clustered(const std::vector<float>& values, float low, float high, int minMembers) {
    TwoClusters clusters;
    for (int round = 0; round < 20; ++round) {
        const float cut = (low + high) / 2;
        double sum[2] = {0, 0}, squares[2] = {0, 0};
        int count[2] = {0, 0};
        for (float v : values) {
            const int side = v < cut ? 0 : 1;
            sum[side] += v;
            squares[side] += double(v) * v;
            ++count[side];
        }
        const float newLow = count[0] >= minMembers ? static_cast<float>(sum[0] / count[0]) : low;
        const float newHigh = count[1] >= minMembers ? static_cast<float>(sum[1] / count[1]) : high;
        clusters.bothSeen = count[0] >= minMembers && count[1] >= minMembers;
        double variance = 0;
        for (int side = 0; side < 2; ++side) {
            if (count[side] > 0) variance += squares[side] - sum[side] * sum[side] / count[side];
        }
        clusters.spread = std::sqrt(variance / std::max<size_t>(values.size(), 1));
        if (newLow == low && newHigh == high) break;
        low = newLow;
        high = newHigh;
    }
    clusters.low = low;
    clusters.high = high;
    return clusters;
}

// Both centres, where the data really has two clusters; nothing where one has too few members,
// or the two are halves of one hump (a gap under three spreads).
std::optional<std::pair<float, float>> bothMeans(const std::vector<float>& values, float low, float high,
                                                 int minMembers) {
    const TwoClusters clusters = clustered(values, low, high, minMembers);
    if (clusters.bothSeen && clusters.high - clusters.low > 3 * clusters.spread) {
        return std::pair<float, float>{clusters.low, clusters.high};
    }
    return std::nullopt;
}

// The two centres from their priors. A cluster is only learnt when the data really has two:
// otherwise the missing cluster stays at its prior, so that an empty board or a position with
// no white stone still reads.
std::pair<float, float> twoMeans(const std::vector<float>& values, float lowPrior, float highPrior, int minMembers) {
    const std::optional<std::pair<float, float>> both = bothMeans(values, lowPrior, highPrior, minMembers);
    if (both) return *both;
    // One hump: it belongs to whichever prior lies nearer its mean.
    double mean = 0;
    for (float v : values) mean += v;
    mean /= std::max<size_t>(values.size(), 1);
    if (values.empty()) return {lowPrior, highPrior};
    return std::abs(mean - lowPrior) < std::abs(mean - highPrior) ? std::pair<float, float>{static_cast<float>(mean), highPrior}
                                                                 : std::pair<float, float>{lowPrior, static_cast<float>(mean)};
}

// 1.48 times the median absolute deviation: the standard deviation of the bulk of the
// values (the empty intersections), which the stones among them hardly move.
float robustSpread(std::vector<float> values) {
    if (values.empty()) return 0.0f;
    const float centre = median(values);
    for (float& v : values) v = std::abs(v - centre);
    return 1.4826f * median(values);
}

// 1.48 times the median deviation of the values above their median: the standard deviation
// of the bulk on its upper side.
float spreadAbove(std::vector<float> values) {
    if (values.empty()) return 0.0f;
    const float centre = median(values);
    std::vector<float> above;
    for (const float v : values) {
        if (v >= centre) above.push_back(v - centre);
    }
    return 1.4826f * median(above);
}

// Whether point k lies off the board's outer lines, where the margin and the table come into
// its patch.
bool offTheOuterLines(size_t k) {
    const size_t row = k / kBoardLines, col = k % kBoardLines;
    return row > 0 && col > 0 && row + 1 < kBoardLines && col + 1 < kBoardLines;
}

// The outer line that point k lies on, 0 to 3 (the first and last rows, the first and last
// columns); -1 off them and at the corners, where the lines meet in an L.
int outerLineOf(size_t k) {
    const size_t row = k / kBoardLines, col = k % kBoardLines;
    const bool firstOrLastRow = row == 0 || row + 1 == kBoardLines, firstOrLastCol = col == 0 || col + 1 == kBoardLines;
    if (firstOrLastRow == firstOrLastCol) return -1;
    if (firstOrLastRow) return row == 0 ? 0 : 1;
    return col == 0 ? 2 : 3;
}

// The point offset places away along point k's outer line, while it lies on that line.
std::optional<size_t> alongOuterLine(size_t k, int offset) {
    const int line = outerLineOf(k);
    const int step = line == 0 || line == 1 ? 1 : kBoardLines;
    const int j = static_cast<int>(k) + offset * step;
    if (j < 0 || j >= kIntersections || outerLineOf(static_cast<size_t>(j)) != line) return std::nullopt;
    return static_cast<size_t>(j);
}

// How deep the T shows at the point offset places along point k's outer line, where it reads
// empty.
std::optional<float> emptyDepthAlong(const BoardFeatures& features, const BoardReading& reading, size_t k, int offset) {
    const std::optional<size_t> j = alongOuterLine(k, offset);
    if (!j || reading.stones[*j] != Stone::Empty) return std::nullopt;
    return features.crossDepth[*j];
}

constexpr size_t kFewestAlong = 3;      // empty points, at least, whose Ts a point's is judged against
constexpr float kHiddenAlong = 0.012f;  // a seventh of a T that shows plainly

// How deep the T shows at the empty points along the same outer line as point k, the nearest
// three either side, or six where stones crowd the line (the corners left out): the median,
// where at least three of them read empty. Points whose T is all but gone are left out: white
// stones beside k that read empty as it does would make the line look faded where it is not.
std::optional<float> medianDepthAlong(const BoardFeatures& features, const BoardReading& reading, size_t k) {
    std::vector<float> depths;
    for (const int reach : {3, 6}) {
        depths.clear();
        for (int offset = -reach; offset <= reach; ++offset) {
            if (offset == 0) continue;
            const std::optional<float> depth = emptyDepthAlong(features, reading, k, offset);
            if (depth && *depth >= kHiddenAlong) depths.push_back(*depth);
        }
        if (depths.size() >= kFewestAlong) break;
    }
    if (depths.size() < kFewestAlong) return std::nullopt;
    return median(depths);
}

// How deep the T shows at the empty points all round the edge but point k: the median, where at
// least three of them read empty.
std::optional<float> medianDepthRound(const BoardFeatures& features, const BoardReading& reading, size_t k) {
    std::vector<float> depths;
    for (size_t j = 0; j < kIntersections; ++j) {
        if (j != k && outerLineOf(j) >= 0 && reading.stones[j] == Stone::Empty && features.crossDepth[j] >= kHiddenAlong) {
            depths.push_back(features.crossDepth[j]);
        }
    }
    if (depths.size() < kFewestAlong) return std::nullopt;
    return median(depths);
}

// How deep the lines cross at the points that counted picks (empty ones off the outer lines,
// where the lines cross fully): the median, 0 where there are none.
template <class Counted>
float typicalCrossDepth(const std::array<float, kIntersections>& crossDepth, const Counted& counted) {
    std::vector<float> depths;
    for (size_t k = 0; k < kIntersections; ++k) {
        if (counted(k)) depths.push_back(crossDepth[k]);
    }
    return depths.empty() ? 0.0f : median(depths);
}

// The values at or above cut (above true) or below it.
std::vector<float> onSide(const std::vector<float>& values, float cut, bool above) {
    std::vector<float> side;
    for (const float v : values) {
        if ((v >= cut) == above) side.push_back(v);
    }
    return side;
}

// Each cue counts only beyond the scatter of the empty intersections.
float lightCutOf(const ReadingCalibration& calibration, const RecordingOptions& options) {
    return std::max(calibration.whiteLightCut(), calibration.emptyLightCentre + options.whiteOutlier * calibration.lightSpread);
}

// The cut for a white stone that hides its lines, off the outer lines: nearer the empty
// points, whose upper side is tight there, as a white stone walled in by white stones, dim
// under a tinted lamp and seen from beside, stands less out of its wood than the cut between
// the two.
float innerLightCutOf(const ReadingCalibration& calibration, const RecordingOptions& options) {
    const float gap = calibration.whiteLightCentre - calibration.emptyLightCentre;
    const float nearer = calibration.emptyLightCentre +
                         std::max(options.whiteOutlier * calibration.innerLightAbove, options.innerCutShare * gap);
    return std::min(lightCutOf(calibration, options), nearer);
}

// Under a lamp that washes one colour out, the white stones take the lamp's colour and stand
// out of the wood by less than halfway to the prior, on the empty points' side of the first
// cut: their centre is sought from the greyest points, where those gather apart from the
// empty points by more than these scatter. The empty points stay the hump nearer their prior:
// under a lamp that makes the white stones more coloured than the wood, the greyer hump is the
// empty points'.
std::optional<float> greyerWhites(const std::vector<float>& saturation, const RecordingOptions& options) {
    if (saturation.empty()) return std::nullopt;
    std::vector<float> sorted = saturation;
    const auto greyest = sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() * 2 / 100);
    std::nth_element(sorted.begin(), greyest, sorted.end());
    const TwoClusters both = clustered(saturation, *greyest, options.emptyPrior, options.minClusterPoints);
    const float lead = both.high - both.low;
    const float scatter = robustSpread(onSide(saturation, (both.low + both.high) / 2, true));
    const bool emptyAbove = std::abs(both.high - options.emptyPrior) < std::abs(both.low - options.emptyPrior);
    if (both.bothSeen && emptyAbove && lead >= 2 * options.leastWhiteLead && lead > options.whiteOutlier * scatter) {
        return both.low;
    }
    return std::nullopt;
}

float saturationCutOf(const ReadingCalibration& calibration, const RecordingOptions& options) {
    return std::min(calibration.whiteCut(), calibration.emptyCentre - options.whiteOutlier * calibration.saturationSpread);
}

// On a pale, nearly grey board the wood's colour is noise: the stones that are plainly white
// by their lightness are then no greyer than the wood, and greyness would call empty wood
// white. The cue counts unless the wood is grey or those stones say so.
bool saturationSeparatesWhite(const std::vector<const BoardFeatures*>& photos, const ReadingCalibration& calibration,
                              const RecordingOptions& options) {
    constexpr size_t kEnoughWhites = 3;
    // Wood no more coloured than a camera's colour noise: its greyness is that noise.
    constexpr float kGreyWood = 0.05f;
    std::vector<float> wood;
    for (const BoardFeatures* photo : photos) {
        for (const WoodSample& sample : photo->wood) wood.push_back(sample.saturation);
    }
    if (!wood.empty() && median(wood) < kGreyWood) return false;
    const float lightCut = lightCutOf(calibration, options);
    std::vector<float> whites;
    for (const BoardFeatures* photo : photos) {
        for (size_t k = 0; k < kIntersections; ++k) {
            if (photo->lightRatio[k] >= lightCut) whites.push_back(photo->saturationRatio[k]);
        }
    }
    return whites.size() < kEnoughWhites || median(whites) < saturationCutOf(calibration, options);
}

// A stone's height in grid spacings: about 9 mm on a 22 mm grid.
constexpr double kStoneHeight = 0.4;

// Where a stone at board-image point at shows most of itself: seen from the side, its top lies
// beyond its base, away from the camera, by its height times the cotangent of the camera's
// elevation, which the straightening shows as the depth foreshortened against the width. The
// middle of the stone as seen is half of that beyond the point; straight from above, the point.
cv::Point2f seenMiddle(const cv::Mat& toPhoto, cv::Point2f at, float spacing) {
    auto project = [&](cv::Point2f p) {
        const double* h = toPhoto.ptr<double>();
        const double w = h[6] * p.x + h[7] * p.y + h[8];
        return cv::Point2d((h[0] * p.x + h[1] * p.y + h[2]) / w, (h[3] * p.x + h[4] * p.y + h[5]) / w);
    };
    // The photograph's scale along the board image's axes near p, per board-image pixel.
    auto scalesAt = [&](cv::Point2f p, cv::Matx22d& directions) {
        const float d = spacing / 2;
        const cv::Point2d dx = (project(p + cv::Point2f(d, 0)) - project(p - cv::Point2f(d, 0))) / (2.0 * d);
        const cv::Point2d dy = (project(p + cv::Point2f(0, d)) - project(p - cv::Point2f(0, d))) / (2.0 * d);
        cv::Matx21d scales;
        cv::Matx22d left;
        cv::SVD::compute(cv::Matx22d(dx.x, dy.x, dx.y, dy.y), scales, left, directions);
        return scales;
    };
    cv::Matx22d directions, unused;
    const cv::Matx21d scales = scalesAt(at, directions);
    if (scales(1) <= 0.0) return at;
    const double sine = std::min(1.0, scales(1) / scales(0));
    const double cotangent = std::sqrt(1.0 - sine * sine) / sine;
    // The direction of depth on the board image, turned toward the far side, where the
    // photograph's scale gets smaller.
    cv::Point2f away(static_cast<float>(directions(1, 0)), static_cast<float>(directions(1, 1)));
    if (scalesAt(at + away * spacing, unused)(0) > scalesAt(at - away * spacing, unused)(0)) away = -away;
    return at + away * static_cast<float>(0.5 * kStoneHeight * cotangent * spacing);
}

// The wood beside an intersection: the medians over the 4 x 4 square centres around it. A
// stone set a little off its point may cover one of the nearest four, never most of sixteen.
// Those off the photograph, where the board fills it, are left out. So are those that the
// stones beside them hide: where they hide most of the sixteen, in a crowd of stones, the
// open wood is sought a ring of centres further out, as far as three rings, and within the
// grid first: the centres half a spacing beyond it may lie past a narrow margin, on the
// table. light and saturation: room for the centres gathered, kept between calls.
WoodSample localWood(const std::array<WoodSample, kWoodSamples>& wood, int row, int col,
                     const std::array<bool, kWoodSamples>* hidden, std::vector<float>& light,
                     std::vector<float>& saturation) {
    constexpr size_t kEnoughOpen = 4;
    constexpr int kFurthestRing = 3;
    light.clear();
    const auto collect = [&](int ring, bool leaveHidden, bool leaveOutside, bool leaveDark) {
        light.clear();
        saturation.clear();
        // The centres beyond the grid on the point's own side are kept: an outer point's patch
        // is as near them.
        const auto first = [&](int line) { return leaveOutside && line > 0 ? 1 : 0; };
        const auto last = [&](int line) {
            return leaveOutside && line < kBoardLines - 1 ? kBoardLines - 1 : kBoardLines;
        };
        for (int r = std::max(row - 1 - ring, first(row)); r <= std::min(row + 2 + ring, last(row)); ++r) {
            for (int c = std::max(col - 1 - ring, first(col)); c <= std::min(col + 2 + ring, last(col)); ++c) {
                const size_t i = static_cast<size_t>(r * (kBoardLines + 1) + c);
                if (leaveDark && wood[i].lightness <= kDarkWood) continue;
                if (leaveHidden && (*hidden)[i]) continue;
                light.push_back(wood[i].lightness);
                saturation.push_back(wood[i].saturation);
            }
        }
    };
    if (hidden != nullptr) {
        for (const bool leaveOutside : {true, false}) {
            for (int ring = 0; ring <= kFurthestRing && light.size() < kEnoughOpen; ++ring) {
                collect(ring, true, leaveOutside, true);
            }
        }
    }
    if (light.size() < kEnoughOpen) collect(0, false, false, true);
    if (light.empty()) collect(0, false, false, false);
    return {median(light), median(saturation)};
}

// Whether a centre among the 4 x 4 around point (row, col) is hidden.
bool anyHidden(const std::array<bool, kWoodSamples>& hidden, int row, int col) {
    for (int r = std::max(row - 1, 0); r <= std::min(row + 2, kBoardLines); ++r) {
        for (int c = std::max(col - 1, 0); c <= std::min(col + 2, kBoardLines); ++c) {
            if (hidden[static_cast<size_t>(r * (kBoardLines + 1) + c)]) return true;
        }
    }
    return false;
}

// A centre's place as (1, row, col) and its lightness.
using PlacedLight = std::pair<cv::Vec3d, double>;

// The plane through the lightness of centres, least squares; nothing through fewer than six,
// which the end of a game may leave open.
std::optional<cv::Vec3d> planeThrough(const std::vector<PlacedLight>& centres) {
    constexpr size_t kFewest = 6;
    if (centres.size() < kFewest) return std::nullopt;
    cv::Matx33d sums = cv::Matx33d::zeros();
    cv::Vec3d weighed(0, 0, 0);
    for (const auto& [place, lightness] : centres) {
        sums += place * place.t();
        weighed += place * lightness;
    }
    cv::Vec3d plane;
    if (!cv::solve(sums, weighed, plane, cv::DECOMP_CHOLESKY)) return std::nullopt;
    return plane;
}

// The open wood's light across the board: the plane through the lightness of the centres that
// open marks, as a lamp's light falls off over the board. A few open centres in the shade of
// the stones beside them bend it: it is placed again without those further off it than two and
// a half times the centres' scatter about it. Nothing when too few are open to place it.
class OpenWoodAcross {
public:
    OpenWoodAcross(const std::array<WoodSample, kWoodSamples>& wood, const std::array<bool, kWoodSamples>& open) {
        constexpr int kSide = kBoardLines + 1;
        constexpr double kOutlying = 2.5;  // times the scatter
        std::vector<PlacedLight> centres;
        for (int row = 0; row < kSide; ++row) {
            for (int col = 0; col < kSide; ++col) {
                const size_t i = static_cast<size_t>(row * kSide + col);
                if (!open[i] || wood[i].lightness <= kDarkWood) continue;
                centres.emplace_back(cv::Vec3d(1.0, row, col), wood[i].lightness);
            }
        }
        plane_ = planeThrough(centres);
        if (!plane_) return;
        const auto offBy = [&](const PlacedLight& centre) { return centre.second - plane_->dot(centre.first); };
        double squares = 0.0;
        for (const PlacedLight& centre : centres) squares += offBy(centre) * offBy(centre);
        const double limit = kOutlying * std::sqrt(squares / static_cast<double>(centres.size()));
        std::vector<PlacedLight> onIt;
        for (const PlacedLight& centre : centres) {
            if (std::abs(offBy(centre)) <= limit) onIt.push_back(centre);
        }
        if (const std::optional<cv::Vec3d> again = planeThrough(onIt)) plane_ = again;
    }

    std::optional<float> at(int row, int col) const {
        if (!plane_) return std::nullopt;
        return static_cast<float>(plane_->dot(cv::Vec3d(1.0, row, col)));
    }

private:
    std::optional<cv::Vec3d> plane_;
};

// How lit the board's wood is around square centre (row, col): the median over the 7 x 7
// centres around it; the light changes little over seven spacings, a lamp's reflection
// included. Where the stones crowd (twelve of them beside a black stone, a quarter), most
// of them show a stone, white ones a white stone's lightness: the median is taken over those
// that open marks, no stone beside them, the square widening until enough are in it. Where
// none lies within six spacings, deep in a crowd, white tops can make most of the centres
// around: the open wood across the board places the light there, where that is the darker.
// Elsewhere a lit patch of wood (a reflection, a bright spot) makes the points around it read
// light, and its centres would not count as open.
float woodLevel(const std::array<WoodSample, kWoodSamples>& wood, const std::array<bool, kWoodSamples>& open,
                const std::array<bool, kWoodSamples>& besideBlack, const OpenWoodAcross& openAcross, int row, int col,
                std::vector<float>& around) {
    constexpr int kReach = 3;
    constexpr int kFurthestReach = 6;
    constexpr size_t kEnoughOpen = 5;
    constexpr int kCrowd = 12;  // centres beside a black stone
    constexpr int kSide = kBoardLines + 1;
    const auto collect = [&](int reach, bool openOnly) {
        around.clear();
        int black = 0;
        for (int r = std::max(row - reach, 0); r <= std::min(row + reach, kSide - 1); ++r) {
            for (int c = std::max(col - reach, 0); c <= std::min(col + reach, kSide - 1); ++c) {
                const size_t i = static_cast<size_t>(r * kSide + c);
                black += besideBlack[i] ? 1 : 0;
                if (wood[i].lightness > kDarkWood && (open[i] || !openOnly)) around.push_back(wood[i].lightness);
            }
        }
        return black;
    };
    const int besideBlacks = collect(kReach, false);
    const float overAll = around.empty() ? 0.0f : median(around);
    if (besideBlacks < kCrowd) return overAll;
    for (int reach = kReach; reach <= kFurthestReach; ++reach) {
        collect(reach, true);
        if (around.size() >= kEnoughOpen) return median(around);
    }
    const std::optional<float> across = openAcross.at(row, col);
    return across ? std::min(*across, overAll) : overAll;
}

// The cuts of a first reading, before any photograph calibrates them: halfway to the black
// stones' prior, and a white stone a little lighter than its wood already.
float firstBlackCut(const RecordingOptions& options) { return (options.blackPrior + options.emptyPrior) / 2; }
float firstWhiteCut(const RecordingOptions& options) { return options.emptyPrior + options.whiteSuspect; }

// The points read by their lightness against their wood alone, before any wood is known to be
// hidden.
BoardReading firstReading(const BoardFeatures& features, const RecordingOptions& options) {
    const float blackBelow = firstBlackCut(options);
    const float whiteFrom = firstWhiteCut(options);
    BoardReading reading;
    for (size_t k = 0; k < kIntersections; ++k) {
        const float ratio = features.lightRatio[k];
        reading.stones[k] = ratio < blackBelow ? Stone::Black : ratio >= whiteFrom ? Stone::White : Stone::Empty;
    }
    return reading;
}

// The square centres inside the grid whose four points first read empty: wood no stone is near.
std::array<bool, kWoodSamples> openCentres(const BoardFeatures& features, const RecordingOptions& options) {
    const BoardReading first = firstReading(features, options);
    std::array<bool, kWoodSamples> open{};
    for (int row = 1; row < kBoardLines; ++row) {
        for (int col = 1; col < kBoardLines; ++col) {
            bool empty = true;
            for (int r = row - 1; r <= row; ++r) {
                for (int c = col - 1; c <= col; ++c) empty = empty && first.stones[static_cast<size_t>(r * kBoardLines + c)] == Stone::Empty;
            }
            const size_t i = static_cast<size_t>(row * (kBoardLines + 1) + col);
            open[i] = empty && features.wood[i].lightness > kDarkWood;
        }
    }
    return open;
}

// The median saturation of the lit centres inside the grid, of only the open ones where
// openOnly; 0 where none is.
float colourOver(const std::array<WoodSample, kWoodSamples>& wood, const std::array<bool, kWoodSamples>& open,
                 bool openOnly) {
    constexpr int kSide = kBoardLines + 1;
    std::vector<float> colours;
    for (int row = 1; row < kBoardLines; ++row) {
        for (int col = 1; col < kBoardLines; ++col) {
            const size_t i = static_cast<size_t>(row * kSide + col);
            if (wood[i].lightness > kDarkWood && (open[i] || !openOnly)) colours.push_back(wood[i].saturation);
        }
    }
    return colours.empty() ? 0.0f : median(colours);
}

// How light the open centres nearest point (row, col) are: the median of those within three
// spacings, or further out to six where fewer than five are; nothing where even then too few.
std::optional<float> openWoodAround(const std::array<WoodSample, kWoodSamples>& wood, const std::array<bool, kWoodSamples>& open,
                                    int row, int col, std::vector<float>& lights) {
    constexpr int kReach = 3;
    constexpr int kFurthestReach = 6;
    constexpr size_t kEnoughOpen = 5;
    for (int reach = kReach; reach <= kFurthestReach; ++reach) {
        lights.clear();
        for (int r = std::max(row + 1 - reach, 1); r <= std::min(row + reach, kBoardLines - 1); ++r) {
            for (int c = std::max(col + 1 - reach, 1); c <= std::min(col + reach, kBoardLines - 1); ++c) {
                const size_t i = static_cast<size_t>(r * (kBoardLines + 1) + c);
                if (open[i]) lights.push_back(wood[i].lightness);
            }
        }
        if (lights.size() >= kEnoughOpen) return median(lights);
    }
    return std::nullopt;
}

// The square centres that the stones beside them hide. A stone's edge, its shadow or, seen
// from beside the table, its top reaches into the centres around it: the lighter half of a
// centre is what is read there, so a sliver of a white stone makes the wood look lighter,
// and a black stone over most of it makes it look darker. Either makes the points around
// it look wrong against their wood, most where stones crowd. A centre counts as hidden when
// a stone of a first reading stands at one of its four corners (black ones plainly darker
// than their wood, white ones already a little lighter, as a white stone among white stones
// looks, or hiding their lines, a little darker too) and it differs from the wood around it
// the way that stone would make it. Nothing when no centre is hidden.
std::optional<std::array<bool, kWoodSamples>> woodHiddenByStones(const BoardFeatures& features,
                                                                 const RecordingOptions& options) {
    constexpr int kSide = kBoardLines + 1;
    const std::array<WoodSample, kWoodSamples>& wood = features.wood;
    const std::array<float, kIntersections>& lightRatio = features.lightRatio;
    const std::array<float, kIntersections>& crossDepth = features.crossDepth;
    const float blackBelow = firstBlackCut(options);
    const float whiteFrom = firstWhiteCut(options);
    const BoardReading firstRead = firstReading(features, options);
    // A white stone among white stones may read no lighter than the wood they make look light,
    // or a little darker where their tops cover most of its sixteen centres; it hides its
    // lines, as the empty points, off the outer lines, do not. On an outer line its T is hidden
    // against the Ts along that line: the white stones on the edge cover the centres beyond it.
    const float typicalDepth = typicalCrossDepth(crossDepth, [&](size_t k) {
        return offTheOuterLines(k) && firstRead.stones[k] == Stone::Empty;
    });
    const auto hidesItsLines = [&](size_t k) {
        if (offTheOuterLines(k)) return crossDepth[k] < options.crossHidden * typicalDepth;
        const std::optional<float> along = medianDepthAlong(features, firstRead, k);
        return along && crossDepth[k] < options.crossHidden * *along;
    };
    std::array<bool, kIntersections> whiteSuspect{};
    std::vector<float> hidingLines;
    for (size_t k = 0; k < kIntersections; ++k) {
        const bool hides = lightRatio[k] >= blackBelow && hidesItsLines(k);
        whiteSuspect[k] = lightRatio[k] >= whiteFrom || hides;
        if (hides) hidingLines.push_back(lightRatio[k]);
    }
    // Under a tinted lamp the white stones stand less out of the wood; a sliver of one moves
    // a centre by as much less. The change that hides a centre lighter is at most half of
    // what the white stones stand out by.
    std::vector<float> whites;
    for (const float ratio : lightRatio) {
        if (ratio >= whiteFrom) whites.push_back(ratio);
    }
    const float lighterBy = whites.empty() ? options.hiddenWoodChange
                                           : std::clamp((median(whites) - options.emptyPrior) / 2, options.whiteSuspect,
                                                        options.hiddenWoodChange);
    std::array<bool, kWoodSamples> besideWhite{}, besideBlack{}, open{};
    for (int row = 0; row < kSide; ++row) {
        for (int col = 0; col < kSide; ++col) {
            const size_t i = static_cast<size_t>(row * kSide + col);
            for (int r = std::max(row - 1, 0); r <= std::min(row, kBoardLines - 1); ++r) {
                for (int c = std::max(col - 1, 0); c <= std::min(col, kBoardLines - 1); ++c) {
                    const size_t k = static_cast<size_t>(r * kBoardLines + c);
                    besideWhite[i] = besideWhite[i] || whiteSuspect[k];
                    besideBlack[i] = besideBlack[i] || lightRatio[k] < blackBelow;
                }
            }
            // The centres beyond the outer lines may lie past the board's edge, on the table.
            const bool withinGrid = row > 0 && col > 0 && row < kBoardLines && col < kBoardLines;
            open[i] = withinGrid && !besideWhite[i] && !besideBlack[i];
        }
    }
    const OpenWoodAcross openAcross(wood, open);
    // Under a lamp that makes white stones as light as the wood (those that hide their lines
    // no lighter than a first white cut), only their colour shows, greyer than the wood or,
    // where the lamp washes one colour out, more coloured: a centre beside one whose colour is
    // that far off the open wood's is hidden too, where it is no darker than the wood around
    // it and the open wood across the board. A black stone's shadow greys the wood, and
    // darkens it; a lamp's reflection greys it and lightens all the wood around past the open
    // wood across the board. On a pale board the colour is too faint to tell them apart.
    constexpr float kColouredWood = 0.35f;
    std::vector<float> around;
    for (size_t i = 0; i < kWoodSamples; ++i) {
        if (open[i]) around.push_back(wood[i].saturation);
    }
    const float openColour = around.empty() ? 0.0f : median(around);
    const bool byColour = openColour >= kColouredWood &&
                          hidingLines.size() >= static_cast<size_t>(options.minClusterPoints) &&
                          median(hidingLines) < whiteFrom;
    const auto tinted = [&](int row, int col, float level) {
        const size_t i = static_cast<size_t>(row * kSide + col);
        const std::optional<float> across = openAcross.at(row, col);
        return byColour && across && wood[i].lightness >= std::max(*across, level) &&
               level <= *across * (1.0f + options.hiddenWoodChange) &&
               std::abs(wood[i].saturation / openColour - 1.0f) >= options.hiddenWoodTint;
    };
    std::array<bool, kWoodSamples> hidden{};
    bool any = false;
    for (int row = 0; row < kSide; ++row) {
        for (int col = 0; col < kSide; ++col) {
            const size_t i = static_cast<size_t>(row * kSide + col);
            if ((!besideWhite[i] && !besideBlack[i]) || wood[i].lightness <= kDarkWood) continue;
            const float level = woodLevel(wood, open, besideBlack, openAcross, row, col, around);
            if (level <= kDarkWood) continue;
            const float change = wood[i].lightness / level - 1.0f;
            const bool lighter = change >= lighterBy || tinted(row, col, level);
            if ((lighter && besideWhite[i]) || (change <= -options.hiddenWoodChange && besideBlack[i])) {
                hidden[i] = true;
                any = true;
            }
        }
    }
    if (!any) return std::nullopt;
    return hidden;
}

}  // namespace

float median(std::vector<float>& values) {
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

BoardFeatures measureBoard(const cv::Mat& board, const IppParams& ipp, const RecordingOptions& options) {
    CV_Assert(board.type() == CV_8UC3);
    cv::Mat grey;
    cv::cvtColor(board, grey, cv::COLOR_BGR2GRAY);
    const float w = static_cast<float>(ipp.gridRight - ipp.gridLeft + ipp.addWidth) / 18.0f;
    const float h = static_cast<float>(ipp.gridBottom - ipp.gridTop + ipp.addHeight) / 18.0f;
    const float left = static_cast<float>(ipp.gridLeft + ipp.offsetX);
    const float top = static_cast<float>(ipp.gridTop + ipp.offsetY);
    const float spacing = std::min(w, h);
    std::vector<std::pair<uchar, cv::Vec3b>> pixels;

    BoardFeatures features;
    for (int row = 0; row <= kBoardLines; ++row) {
        for (int col = 0; col <= kBoardLines; ++col) {
            const Patch patch = readPatch(board, grey, left + (static_cast<float>(col) - 0.5f) * w,
                                          top + (static_cast<float>(row) - 0.5f) * h,
                                          options.woodPatch * spacing, pixels);
            features.wood[static_cast<size_t>(row * (kBoardLines + 1) + col)] = {patch.lightness, patch.saturation};
        }
    }
    cv::Mat toPhoto;
    cv::invert(ipp.transform, toPhoto);
    std::array<Patch, kIntersections> points;
    std::vector<float> sums;
    for (int k = 0; k < kIntersections; ++k) {
        const cv::Point2f at(left + static_cast<float>(k % kBoardLines) * w, top + static_cast<float>(k / kBoardLines) * h);
        const cv::Point2f middle = seenMiddle(toPhoto, at, spacing);
        features.lean[static_cast<size_t>(k)] = cv::Point2f((middle.x - at.x) / w, (middle.y - at.y) / h);
        points[static_cast<size_t>(k)] = readPatch(board, grey, middle.x, middle.y, options.pointPatch * spacing, pixels);
        features.pointLight[static_cast<size_t>(k)] = points[static_cast<size_t>(k)].lightness;
        features.crossDepth[static_cast<size_t>(k)] =
            crossDepthAt(grey, at.x, at.y, options.pointPatch * spacing, options.lineSlack * spacing, sums);
    }
    std::vector<float> light, saturation;
    std::optional<std::array<bool, kWoodSamples>> open;
    const float blackBelow = firstBlackCut(options);
    const auto measureAgainst = [&](const std::array<bool, kWoodSamples>* hidden) {
        for (int k = 0; k < kIntersections; ++k) {
            const int row = k / kBoardLines, col = k % kBoardLines;
            // Only the points with a hidden centre among their sixteen read anew.
            if (hidden != nullptr && !anyHidden(*hidden, row, col)) continue;
            WoodSample wood = localWood(features.wood, row, col, hidden, light, saturation);
            if (open) {
                const std::optional<float> around = openWoodAround(features.wood, *open, row, col, light);
                const float least = around ? *around / (1.0f + options.woodBelowOpen) : 0.0f;
                if (points[static_cast<size_t>(k)].lightness < blackBelow * least) wood.lightness = std::max(wood.lightness, least);
            }
            features.lightRatio[static_cast<size_t>(k)] =
                points[static_cast<size_t>(k)].lightness / std::max(wood.lightness, 1.0f);
            features.saturationRatio[static_cast<size_t>(k)] =
                points[static_cast<size_t>(k)].saturation / std::max(wood.saturation, 0.02f);
        }
    };
    measureAgainst(nullptr);
    // Amid a crowd, a point's centres may all lie under black stones, or all but those under
    // them be taken for hidden: read against that, a black stone reads as wood. A point that
    // would be black against the open wood further out is read against it, as dark as that
    // wood can be; a hand over the board, no darker than a shadow of it, is not.
    open = openCentres(features, options);
    features.boardColour = colourOver(features.wood, *open, false);
    features.woodColour = colourOver(features.wood, *open, true);
    if (features.woodColour == 0.0f) features.woodColour = features.boardColour;
    measureAgainst(nullptr);
    // Once the wood they hid is left out, white stones walled in by white stones stand out, and
    // hide the wood around them in turn: each round finds those next to the last ones found,
    // as far as four rounds. A white stone on the edge between white stones, its centres
    // beyond the edge covered by their tops, stood out only after the second.
    std::optional<std::array<bool, kWoodSamples>> hidden;
    constexpr int kRounds = 4;
    for (int round = 0; round < kRounds; ++round) {
        const std::optional<std::array<bool, kWoodSamples>> found = woodHiddenByStones(features, options);
        if (!found || (hidden && *found == *hidden)) break;
        hidden = found;
        measureAgainst(&*hidden);
    }
    return features;
}

ReadingCalibration calibrateReading(const std::vector<const BoardFeatures*>& photos,
                                    const RecordingOptions& options) {
    std::vector<float> light;
    for (const BoardFeatures* photo : photos) {
        light.insert(light.end(), photo->lightRatio.begin(), photo->lightRatio.end());
    }
    ReadingCalibration calibration;
    std::tie(calibration.blackCentre, calibration.lightCentre) =
        twoMeans(light, options.blackPrior, options.emptyPrior, options.minClusterPoints);
    std::vector<float> saturation, lightAboveBlack, innerLightAboveBlack;
    for (const BoardFeatures* photo : photos) {
        for (size_t k = 0; k < kIntersections; ++k) {
            if (photo->lightRatio[k] >= calibration.blackCut()) {
                saturation.push_back(photo->saturationRatio[k]);
                lightAboveBlack.push_back(photo->lightRatio[k]);
                if (offTheOuterLines(k)) innerLightAboveBlack.push_back(photo->lightRatio[k]);
            }
        }
    }
    std::tie(calibration.whiteCentre, calibration.emptyCentre) =
        twoMeans(saturation, options.whitePrior, options.emptyPrior, options.minClusterPoints);
    if (calibration.whiteCentre == options.whitePrior) {
        if (const std::optional<float> greyer = greyerWhites(saturation, options)) calibration.whiteCentre = *greyer;
    }
    std::tie(calibration.emptyLightCentre, calibration.whiteLightCentre) =
        twoMeans(lightAboveBlack, options.emptyPrior, options.whiteLightPrior, options.minClusterPoints);
    // White stones that stand out by less than half the prior's lead (a tinted lamp on a table
    // of the board's wood) all fall to the empty points' side of the first cut, or a few points
    // far lighter than any stone (a hand over the board under a warm lamp) take the white
    // centre while the white stones stay on that side: the white centre is sought there again,
    // from its lightest points, and kept where it gathers more points than the first one.
    const bool whitesLearnt = calibration.whiteLightCentre != options.whiteLightPrior;
    const std::vector<float> emptySide =
        whitesLearnt ? onSide(lightAboveBlack, calibration.whiteLightCut(), false) : lightAboveBlack;
    if (!emptySide.empty()) {
        std::vector<float> sorted = emptySide;
        const auto lightest = sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() * 98 / 100);
        std::nth_element(sorted.begin(), lightest, sorted.end());
        // Two humps are told apart by the empty points' own scatter: the pooled one grows with
        // whatever else scatters in the photographs (a hand over the board, the shadows and tops
        // among the stones of a crowded position) past the white stones' lead.
        const TwoClusters both = clustered(emptySide, options.emptyPrior, *lightest, options.minClusterPoints);
        const float lead = both.high - both.low;
        const float middle = (both.low + both.high) / 2;
        const std::vector<float> belowMiddle = onSide(emptySide, middle, false);
        const float emptyScatter = robustSpread(belowMiddle);
        const size_t gathered = emptySide.size() - belowMiddle.size();
        // Where white stones were learnt, the empty points stay the lower hump, the one nearer
        // their centre: the shadows and black stones' tops on the empty side are no white stones,
        // nor the empty points above those shadows.
        const bool emptyStays = !whitesLearnt || (both.low >= calibration.emptyLightCentre - options.leastWhiteLead &&
                                                  calibration.emptyLightCentre <= middle);
        if (both.bothSeen && lead >= options.leastWhiteLead && lead > 3 * emptyScatter && emptyStays &&
            gathered > lightAboveBlack.size() - emptySide.size()) {
            calibration.emptyLightCentre = both.low;
            calibration.whiteLightCentre = both.high;
        }
    }
    // The scatter of the empty intersections alone: late in a game the white stones may be
    // as many, and would make the bulk's scatter theirs.
    calibration.lightSpread = robustSpread(onSide(lightAboveBlack, calibration.whiteLightCut(), false));
    calibration.saturationSpread = robustSpread(onSide(saturation, calibration.whiteCut(), true));
    calibration.innerLightAbove = spreadAbove(onSide(innerLightAboveBlack, calibration.whiteLightCut(), false));
    calibration.saturationTellsWhite = saturationSeparatesWhite(photos, calibration, options);
    return calibration;
}

namespace {

// A cross at least this deep shows plainly.
constexpr float kVisibleCross = 0.08f;

// That depth where it shows plainly. Toward the far side, or through a soft webcam, the T
// fades, and a point there whose T does not show tells nothing.
std::optional<float> outerDepthAlong(const BoardFeatures& features, const BoardReading& reading, size_t k) {
    const std::optional<float> depth = medianDepthAlong(features, reading, k);
    if (!depth || *depth < kVisibleCross) return std::nullopt;
    return depth;
}

// The first point from point k along its outer line, side by side (-1 or 1), that reads empty,
// across the stones read plainly on the way; nothing at the line's end or at a doubtful point.
std::optional<size_t> nextEmptyAlong(const BoardReading& reading, size_t k, int side) {
    for (std::optional<size_t> j = alongOuterLine(k, side); j; j = alongOuterLine(*j, side)) {
        if (reading.stones[*j] == Stone::Empty) return j;
        if (reading.doubtful[*j]) return std::nullopt;
    }
    return std::nullopt;
}

// Whether the T shows plainly at the empty point next along the outer line from point k, on
// either side, or at the one after it where the next one hides its T as deeply as k does (two
// stones side by side). A stone hides its T at once; a grid laid a little off the line loses
// the T over a stretch, fading point by point. Stones read plainly on the way tell nothing of
// the grid and are passed over: a white stone between two black ones has no empty point beside.
bool plainTNear(const BoardFeatures& features, const BoardReading& reading, size_t k, float hiddenBelow) {
    for (const int side : {-1, 1}) {
        const std::optional<size_t> next = nextEmptyAlong(reading, k, side);
        if (!next) continue;
        if (features.crossDepth[*next] >= kVisibleCross) return true;
        const std::optional<size_t> after = nextEmptyAlong(reading, *next, side);
        const bool besideHiddenToo = features.crossDepth[*next] < hiddenBelow;
        if (besideHiddenToo && after && features.crossDepth[*after] >= kVisibleCross) return true;
    }
    return false;
}

// Whether a stone read beside point k, on the camera's side of it, leans over it: a stone
// there hides the point's lines with its top. A top seen a sixth of a spacing or more beyond
// its point reaches past a third of the way to the next one (its edge lies half a spacing
// from its point) and covers the lines there.
enum class Leaning { AnyStone, WhiteStone };

bool leanedOver(const BoardFeatures& features, const BoardReading& reading, size_t k, Leaning which) {
    constexpr float kLeaning = 0.15f;
    const cv::Point2f lean = features.lean[k];
    const int row = static_cast<int>(k) / kBoardLines, col = static_cast<int>(k) % kBoardLines;
    const int towardRow = lean.y > kLeaning ? -1 : lean.y < -kLeaning ? 1 : 0;
    const int towardCol = lean.x > kLeaning ? -1 : lean.x < -kLeaning ? 1 : 0;
    const auto stoneAt = [&](int r, int c) {
        if (r < 0 || c < 0 || r >= kBoardLines || c >= kBoardLines) return false;
        const Stone stone = reading.stones[static_cast<size_t>(r * kBoardLines + c)];
        return which == Leaning::WhiteStone ? stone == Stone::White : stone != Stone::Empty;
    };
    return (towardRow != 0 && stoneAt(row + towardRow, col)) || (towardCol != 0 && stoneAt(row, col + towardCol)) ||
           (towardRow != 0 && towardCol != 0 && stoneAt(row + towardRow, col + towardCol));
}

// Whether one of the four points beside point k reads doubtfully, other than those passedOver
// says: a stone pushed off its point lies half over the next one, and hides its lines too.
template <class PassedOver>
bool doubtBeside(const BoardReading& reading, size_t k, const PassedOver& passedOver) {
    const std::vector<int> beside = neighboursOf(static_cast<int>(k));
    return std::any_of(beside.begin(), beside.end(), [&](int j) {
        return reading.doubtful[static_cast<size_t>(j)] && !passedOver(static_cast<size_t>(j));
    });
}

// How deep the T shows at the empty point nearest point k along its outer line where it shows
// plainly, the next one or the one after on either side, the deeper side's; nothing where none
// does.
std::optional<float> plainTNextAlong(const BoardFeatures& features, const BoardReading& reading, size_t k) {
    std::optional<float> deepest;
    for (const int side : {-1, 1}) {
        std::optional<size_t> next = nextEmptyAlong(reading, k, side);
        for (int step = 0; step < 2 && next; ++step, next = nextEmptyAlong(reading, *next, side)) {
            if (features.crossDepth[*next] >= kVisibleCross) {
                deepest = std::max(deepest.value_or(0.0f), features.crossDepth[*next]);
                break;
            }
        }
    }
    return deepest;
}

// Whether point k on an outer line, read empty, is a white stone that hides its T. Seen from
// beside, a white stone on the edge among white stones there makes the wood it is read against
// as light as itself, or lighter: it reads as an empty point does, and only its hidden T tells,
// unless a stone beside it leans over it or was pushed over it. Where k is as grey as a white
// stone, well apart from the empty points, a point beside it read doubtfully darker than its
// wood is no white stone pushed over k: a black stone there, its wood darkened by the crowd's
// tops, reads so.
bool hidesItsT(const BoardFeatures& features, const BoardReading& reading, const ReadingCalibration& calibration,
               const RecordingOptions& options, size_t k) {
    if (outerLineOf(k) < 0 ||
        features.lightRatio[k] < calibration.emptyLightCentre - options.whiteOutlier * calibration.lightSpread) {
        return false;
    }
    const std::optional<float> depthAlong = outerDepthAlong(features, reading, k);
    if (!depthAlong) return false;
    const float hiddenBelow = options.outerCrossHidden * *depthAlong;
    constexpr float kGreySpreads = 3.0f;
    const bool grey = features.saturationRatio[k] < calibration.emptyCentre - kGreySpreads * calibration.saturationSpread;
    const auto darkerThanItsWood = [&](size_t j) { return grey && features.lightRatio[j] < calibration.emptyLightCentre; };
    return features.crossDepth[k] < hiddenBelow && plainTNear(features, reading, k, hiddenBelow) &&
           !leanedOver(features, reading, k, Leaning::AnyStone) && !doubtBeside(reading, k, darkerThanItsWood);
}

// Whether point k on an outer line, read empty but nearly as light as a white stone, is a white
// stone that hides its T. On the far edge seen from beside, the tops of the stones on the next
// line and white stones side by side hide the Ts along it too: the plain T next along the line
// tells instead. A black top leaning over k would make it darker, so only a white one counts;
// and a point beside it read doubtfully as it is, nearly as light, is a white stone beside it.
bool nearlyWhiteHidesItsT(const BoardFeatures& features, const BoardReading& reading, const ReadingCalibration& calibration,
                          const RecordingOptions& options, size_t k) {
    const float nearlyWhite = lightCutOf(calibration, options) -
                              options.doubtMargin * (calibration.whiteLightCentre - calibration.emptyLightCentre);
    if (outerLineOf(k) < 0 || features.lightRatio[k] < nearlyWhite) return false;
    const std::optional<float> plainNext = plainTNextAlong(features, reading, k);
    if (!plainNext || features.crossDepth[k] >= options.outerCrossHidden * *plainNext) return false;
    const auto alike = [&](size_t j) {
        return outerLineOf(j) == outerLineOf(k) && reading.stones[j] == Stone::Empty && features.lightRatio[j] >= nearlyWhite;
    };
    return !leanedOver(features, reading, k, Leaning::WhiteStone) && !doubtBeside(reading, k, alike);
}

// Whether point k on an outer line, read white by its lightness, shows its T as plainly as the
// empty points along the line, or, where stones crowd the line, all round the edge: a stone
// hides it. Lightness alone can call a bare point on the edge white; its T says it is bare.
bool showsItsT(const BoardFeatures& features, const BoardReading& reading, const RecordingOptions& options, size_t k) {
    // Where the T fades along the line (the far side, a soft webcam) but still shows, a white
    // stone hides it all the same: the point's T as deep as along the line counts there.
    constexpr float kFaintT = 0.04f;
    if (outerLineOf(k) < 0) return false;
    std::optional<float> depthAlong = medianDepthAlong(features, reading, k);
    if (!depthAlong) depthAlong = medianDepthRound(features, reading, k);
    if (!depthAlong || *depthAlong < kFaintT) return false;
    const float shown = *depthAlong >= kVisibleCross ? options.crossShown * *depthAlong : *depthAlong;
    return features.crossDepth[k] >= shown;
}

// How light the points along point k's outer line that plainly read as stone (empty, or white)
// are themselves, the nearest six either side: the median, where at least three of them do.
// Seen from beside, the tops and shadows of the stones on the next line change the wood they
// are read against, but not the bare wood along the edge, nor the white stones there.
std::optional<float> lightAlong(const BoardFeatures& features, const BoardReading& reading, size_t k, Stone stone) {
    constexpr int kReach = 6;
    constexpr size_t kFewest = 3;
    std::vector<float> lights;
    for (int offset = -kReach; offset <= kReach; ++offset) {
        const std::optional<size_t> j = offset == 0 ? std::nullopt : alongOuterLine(k, offset);
        if (j && reading.stones[*j] == stone && !reading.doubtful[*j]) lights.push_back(features.pointLight[*j]);
    }
    if (lights.size() < kFewest) return std::nullopt;
    return median(lights);
}

struct CrossAround {
    float depth = 0.0f;       // how deep the lines cross at the points around that read empty
    bool whiteBeside = false;  // a white stone among the eight points around
    // How light those of them that show their lines read, where two or more do: the open wood.
    std::optional<float> openLight;

    // Their lines hardly show either: they tell nothing.
    bool washedOut() const { return depth < kVisibleCross; }
};

// The grid lines at the points around point k, an inner point; nothing where fewer than three
// of them read empty. On the outer lines the lines meet in a T, not a cross, and show less:
// they make a point's lines count as shown sooner, as hidden later.
std::optional<CrossAround> crossAround(const BoardFeatures& features, const BoardReading& reading, int k) {
    const int row = k / kBoardLines, col = k % kBoardLines;
    std::vector<float> depths, openLights;
    CrossAround around;
    for (int r = row - 1; r <= row + 1; ++r) {
        for (int c = col - 1; c <= col + 1; ++c) {
            const size_t j = static_cast<size_t>(r * kBoardLines + c);
            if (r == row && c == col) continue;
            if (reading.stones[j] == Stone::Empty) {
                depths.push_back(features.crossDepth[j]);
                if (features.crossDepth[j] >= kVisibleCross) openLights.push_back(features.lightRatio[j]);
            }
            around.whiteBeside = around.whiteBeside || reading.stones[j] == Stone::White;
        }
    }
    if (depths.size() < 3) return std::nullopt;
    around.depth = median(depths);
    if (openLights.size() >= 2) around.openLight = median(openLights);
    return around;
}

}  // namespace

BoardReading readBoard(const BoardFeatures& features, const ReadingCalibration& calibration,
                       const RecordingOptions& options) {
    BoardReading reading;
    const float blackGap = calibration.lightCentre - calibration.blackCentre;
    const float whiteGap = calibration.whiteLightCentre - calibration.emptyLightCentre;
    const float lightCut = lightCutOf(calibration, options);
    const bool bySaturation = calibration.saturationTellsWhite;
    const float saturationCut = saturationCutOf(calibration, options);
    for (size_t k = 0; k < kIntersections; ++k) {
        const float light = features.lightRatio[k];
        const float saturation = features.saturationRatio[k];
        if (light < calibration.blackCut()) {
            reading.stones[k] = Stone::Black;
            reading.doubtful[k] = calibration.blackCut() - light < options.doubtMargin * blackGap;
            continue;
        }
        const bool white = light >= lightCut || (bySaturation && saturation < saturationCut);
        reading.stones[k] = white ? Stone::White : Stone::Empty;
        reading.doubtful[k] = light - calibration.blackCut() < options.doubtMargin * blackGap ||
                              (!white && (lightCut - light < options.doubtMargin * whiteGap ||
                                          (bySaturation && saturation - saturationCut < options.doubtMargin * whiteGap)));
    }
    // Where a lamp's reflection makes the wood as light as a white stone, and as grey, the grid
    // lines still tell: an empty point shows them crossing, a stone hides them. Such a reading
    // is doubtful: the record is followed with it only where it explains the change.
    const BoardReading byLightAndColour = reading;
    // Among white stones too few points around read empty: their lines are judged against
    // those of the empty points over the board.
    const float typicalDepth = typicalCrossDepth(
        features.crossDepth, [&](size_t k) { return offTheOuterLines(k) && reading.stones[k] == Stone::Empty; });
    const float innerLightCut = innerLightCutOf(calibration, options);
    // A cluster not learnt stays at its prior: before white stones are seen the gap to them is
    // a guess, and the nearer cut is not drawn.
    const bool whitesLearnt = calibration.whiteLightCentre != options.whiteLightPrior;
    const auto doubtfulWhite = [&](size_t k) {
        reading.stones[k] = Stone::White;
        reading.doubtful[k] = true;
    };
    const auto greyer = [&](size_t k) { return bySaturation && features.saturationRatio[k] < saturationCut; };
    // How light a point on an outer line is against the empty points along the line, as a share
    // of the way to the cut: the black tops in front of it on the far edge darken the wood it is
    // read against, and white tops beside it lighten it, but neither the point itself.
    const auto shareOfTheCutAlong = [&](size_t k) -> std::optional<float> {
        const std::optional<float> along = lightAlong(features, byLightAndColour, k, Stone::Empty);
        const float gap = lightCut - calibration.emptyLightCentre;
        if (!along || *along <= 0.0f || gap <= 0.0f) return std::nullopt;
        return (features.pointLight[k] / *along - 1.0f) / gap;
    };
    // Where white stones crowd the line, leaving too few empty points to judge a point by, the
    // white stones along it judge it: one darker than they are by more than halfway to the
    // empty points is no stone of theirs, and is bare.
    const auto darkerThanTheWhitesAlong = [&](size_t k) {
        const std::optional<float> whites = lightAlong(features, byLightAndColour, k, Stone::White);
        return whites && !greyer(k) && calibration.whiteLightCentre > 0.0f &&
               features.pointLight[k] < *whites * calibration.whiteLightCut() / calibration.whiteLightCentre;
    };
    for (size_t k = 0; k < kIntersections; ++k) {
        const Stone read = byLightAndColour.stones[k];
        if (read == Stone::Black) continue;
        if (!offTheOuterLines(k)) {
            if (read == Stone::Empty && whitesLearnt &&
                (hidesItsT(features, byLightAndColour, calibration, options, k) ||
                 nearlyWhiteHidesItsT(features, byLightAndColour, calibration, options, k))) {
                doubtfulWhite(k);
            } else if (read == Stone::White) {
                // Nearer the empty points along the line than halfway to the cut, read white by
                // its lightness alone, it is bare; past the cut, its T does not make it bare.
                const std::optional<float> share = shareOfTheCutAlong(k);
                const bool pastTheCut = share && *share >= 1.0f;
                const bool nearerTheEmpty = share ? *share < 0.5f && !greyer(k) : darkerThanTheWhitesAlong(k);
                if (!pastTheCut && (nearerTheEmpty || showsItsT(features, byLightAndColour, options, k))) {
                    reading.stones[k] = Stone::Empty;
                    reading.doubtful[k] = true;
                }
            }
            continue;
        }
        const std::optional<CrossAround> around = crossAround(features, byLightAndColour, static_cast<int>(k));
        const float depthAround = around && !around->washedOut() ? around->depth : typicalDepth;
        // Where the open wood around reads darker than the empty points over the board (the
        // white stones' tops, seen from beside, make the wood it is read against lighter), the
        // cut comes down with it.
        const float darkerAround =
            around && around->openLight ? std::min(0.0f, *around->openLight - calibration.emptyLightCentre) : 0.0f;
        if (read == Stone::Empty && whitesLearnt && features.lightRatio[k] >= innerLightCut + darkerAround &&
            features.crossDepth[k] < options.crossHidden * depthAround) {
            doubtfulWhite(k);
            continue;
        }
        // An empty point walled in by black stones reads lighter than its wood, and has too few
        // empty points around to judge its lines by: those over the board tell, where they show.
        const float shownAround = around ? around->depth : typicalDepth;
        if (shownAround < kVisibleCross) continue;
        const float depth = features.crossDepth[k];
        if (read == Stone::White && depth >= options.crossShown * shownAround) {
            reading.stones[k] = Stone::Empty;
            reading.doubtful[k] = true;
        } else if (around && read == Stone::Empty && !around->whiteBeside &&
                   depth < options.crossHidden * around->depth &&
                   features.lightRatio[k] >= calibration.emptyLightCentre + 2 * calibration.lightSpread) {
            // Lighter than the wood, as a white stone is: a worn spot of the lines is not. Beside
            // a white stone, seen from beside the table, its top may hide the lines.
            doubtfulWhite(k);
        }
    }
    return reading;
}

}  // namespace kivo
