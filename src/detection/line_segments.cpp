#include "detection/line_segments.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include "detection/edge_segments.h"

namespace kivo {

namespace {

constexpr int kPartnerDraws = 8;        // draws for a second segment running about as the first
constexpr double kPartnerTurn = 0.966;  // cosine of the angle between them, at least (15 degrees)
constexpr int kTrialShares = 4;         // of a family's trials, run apart on the threads there are

// Whether the line through a segment's middle and vp passes its end within the tolerance,
// given squared: the test of pointsAt, on plain numbers so that a trial can run it over arrays.
inline bool passesEnd(double middleX, double middleY, double endX, double endY, const cv::Vec3d& vp, double squaredTolerance) {
    const double t0 = middleY * vp[2] - vp[1];
    const double t1 = vp[0] - middleX * vp[2];
    const double t2 = middleX * vp[1] - middleY * vp[0];
    const double squaredNorm = t0 * t0 + t1 * t1;
    const double off = t0 * endX + t1 * endY + t2;
    return squaredNorm > 0.0 && off * off <= squaredTolerance * squaredNorm;
}

// Lines of one family run nearly parallel in a part of the photograph: a pair drawn so gives
// their vanishing point far more often than any two segments.
bool nearlyParallel(const Segment& first, const Segment& second) {
    const cv::Point2d a = first.b - first.a, b = second.b - second.a;
    return std::abs(a.dot(b)) >= kPartnerTurn * first.length * second.length;
}

// The point that the member lines pass closest to, in the least-squares sense.
cv::Vec3d refinedVanishingPoint(const std::vector<Segment>& segments, const std::vector<int>& members) {
    cv::Matx33d scatter = cv::Matx33d::zeros();
    for (int index : members) {
        const Segment& s = segments[static_cast<size_t>(index)];
        scatter += (s.line * s.line.t()) * s.length;
    }
    cv::Matx31d eigenvalues;
    cv::Matx33d eigenvectors;
    cv::eigen(scatter, eigenvalues, eigenvectors);
    return {eigenvectors(2, 0), eigenvectors(2, 1), eigenvectors(2, 2)};
}

// Whether a point the family's lines pass through lies amid them: lines through one point of
// the board run out from it every way, a star, not the board's lines towards their vanishing
// point, which lies beyond the board.
bool amidst(const LineFamily& family, const std::vector<Segment>& segments) {
    if (std::abs(family.vanishingPoint[2]) < 1e-12 || family.members.size() < 4) return false;
    const cv::Point2d point(family.vanishingPoint[0] / family.vanishingPoint[2], family.vanishingPoint[1] / family.vanishingPoint[2]);
    int left = 0, right = 0, above = 0, below = 0;
    for (int index : family.members) {
        const cv::Point2d middle = segments[static_cast<size_t>(index)].middle();
        (middle.x < point.x ? left : right) += 1;
        (middle.y < point.y ? above : below) += 1;
    }
    const int few = static_cast<int>(family.members.size()) / 5;
    return left > few && right > few && above > few && below > few;
}

// The segments still free to join a family, longest first, laid out a quantity to an array:
// the support of every trial point runs over all of them, and most trials fall short of the
// best one long before the end.
class FreeSegments {
public:
    FreeSegments(const std::vector<Segment>& segments, const std::vector<int>& free) {
        std::vector<int> order = free;
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return segments[static_cast<size_t>(a)].length > segments[static_cast<size_t>(b)].length; });
        for (int i : order) {
            const Segment& s = segments[static_cast<size_t>(i)];
            const cv::Point2d middle = s.middle();
            middleX_.push_back(middle.x);
            middleY_.push_back(middle.y);
            endX_.push_back(s.a.x);
            endY_.push_back(s.a.y);
            length_.push_back(s.length);
        }
        remaining_.assign(order.size() + 1, 0.0);
        for (size_t k = order.size(); k-- > 0;) remaining_[k] = remaining_[k + 1] + length_[k];
    }

    // Whether the segments pointing at vp are longer in sum than bound.
    bool supportOver(const cv::Vec3d& vp, double tolerance, double bound) const {
        constexpr size_t kLanes = 4;
        constexpr size_t kBlock = 32;  // segments between looks at what is left
        const double squaredTolerance = tolerance * tolerance;
        double sums[kLanes] = {};
        const size_t count = length_.size();
        for (size_t i = 0; i < count; i += kLanes) {
            if (i % kBlock == 0 && (sums[0] + sums[1]) + (sums[2] + sums[3]) + remaining_[i] <= bound) return false;
            for (size_t lane = 0; lane < kLanes && i + lane < count; ++lane) {
                const size_t k = i + lane;
                sums[lane] += passesEnd(middleX_[k], middleY_[k], endX_[k], endY_[k], vp, squaredTolerance) ? length_[k] : 0.0;
            }
        }
        return (sums[0] + sums[1]) + (sums[2] + sums[3]) > bound;
    }

private:
    std::vector<double> middleX_, middleY_, endX_, endY_, length_;
    std::vector<double> remaining_;  // the summed length from each segment on
};

}  // namespace

SegmentSet findSegments(const cv::Mat& grey, const DetectionOptions& options) {
    return segmentSetOf(straightEdges(grey), grey.size(), options);
}

SegmentSet segmentSetOf(const std::vector<cv::Vec4f>& found, cv::Size size, const DetectionOptions& options) {
    const double minLength = options.minSegmentShare * std::hypot(size.width, size.height);
    SegmentSet set;
    set.frame.centre = {size.width / 2.0, size.height / 2.0};
    set.frame.scale = std::hypot(size.width, size.height) / 2.0;
    set.segments.reserve(found.size());
    for (const cv::Vec4f& f : found) {
        Segment s;
        s.a = {f[0], f[1]};
        s.b = {f[2], f[3]};
        s.length = cv::norm(s.b - s.a);
        if (s.length < minLength) continue;
        const cv::Vec3d l = set.frame.toCentred(s.a).cross(set.frame.toCentred(s.b));
        s.line = l / cv::norm(l);
        set.segments.push_back(s);
    }
    return set;
}

bool pointsAt(const Segment& segment, const cv::Vec3d& vp, double tolerance) {
    const cv::Point2d middle = segment.middle();
    return passesEnd(middle.x, middle.y, segment.a.x, segment.a.y, vp, tolerance * tolerance);
}

LineFamilies::LineFamilies(const SegmentSet& set, const DetectionOptions& options)
    : set_(set), options_(options), taken_(set.segments.size(), false), rng_(0x6b69766f) {
    found_.reserve(static_cast<size_t>(std::max(0, options.vanishingCandidates)));
}

const LineFamily* LineFamilies::at(size_t index) {
    while (found_.size() <= index && findNext()) {
    }
    return index < found_.size() ? &found_[index] : nullptr;
}

bool LineFamilies::findNext() {
    if (exhausted_ || found_.size() >= static_cast<size_t>(options_.vanishingCandidates)) return false;
    const std::vector<Segment>& segments = set_.segments;
    // Long segments are drawn more often: the grid lines are the longest straight edges.
    std::vector<int> free;
    std::vector<double> cumulative;
    double total = 0.0;
    for (size_t i = 0; i < segments.size(); ++i) {
        if (taken_[i]) continue;
        free.push_back(static_cast<int>(i));
        total += segments[i].length;
        cumulative.push_back(total);
    }
    exhausted_ = free.size() < 4;
    if (exhausted_) return false;
    const FreeSegments longestFirst(segments, free);
    auto draw = [&]() {
        const double at = rng_.uniform(0.0, total);
        const size_t k = static_cast<size_t>(std::lower_bound(cumulative.begin(), cumulative.end(), at) - cumulative.begin());
        return free[std::min(k, free.size() - 1)];
    };
    auto familyAt = [&](const cv::Vec3d& vp) {
        LineFamily family;
        family.vanishingPoint = vp;
        for (int index : free) {
            const Segment& s = segments[static_cast<size_t>(index)];
            if (!pointsAt(s, vp, options_.segmentTolerance)) continue;
            family.members.push_back(index);
            family.support += s.length;
        }
        return family;
    };
    // The trials' points are drawn first, in turn: the draws are the same however the trials
    // are then shared among the threads.
    std::vector<cv::Vec3d> trials;
    trials.reserve(static_cast<size_t>(std::max(0, options_.vanishingTrials)));
    for (int trial = 0; trial < options_.vanishingTrials; ++trial) {
        const int first = draw();
        int second = draw();
        const Segment& firstSegment = segments[static_cast<size_t>(first)];
        for (int retry = 0; retry < kPartnerDraws && (second == first || !nearlyParallel(firstSegment, segments[static_cast<size_t>(second)]));
             ++retry) {
            second = draw();
        }
        if (first == second) continue;
        const cv::Vec3d centred = firstSegment.line.cross(segments[static_cast<size_t>(second)].line);
        if (cv::norm(centred) < 1e-12) continue;
        trials.push_back(set_.frame.toPixels(centred));
    }
    // Each share of the trials keeps the families that beat every one before them in it; taken
    // in turn, those that still beat the best of the shares before theirs leave the family the
    // trials one by one would have: a trial that its share's best beat was beaten by the best
    // before it as well.
    std::array<std::vector<LineFamily>, kTrialShares> beating;
    cv::parallel_for_(cv::Range(0, kTrialShares), [&](const cv::Range& range) {
        for (int share = range.start; share < range.end; ++share) {
            double bound = 0.0;
            for (size_t t = trials.size() * share / kTrialShares; t < trials.size() * (share + 1) / kTrialShares; ++t) {
                if (!longestFirst.supportOver(trials[t], options_.segmentTolerance, bound)) continue;
                LineFamily candidate = familyAt(trials[t]);
                if (amidst(candidate, segments)) continue;
                bound = candidate.support;
                beating[static_cast<size_t>(share)].push_back(std::move(candidate));
            }
        }
    });
    LineFamily best;
    for (std::vector<LineFamily>& share : beating) {
        for (LineFamily& candidate : share) {
            if (longestFirst.supportOver(candidate.vanishingPoint, options_.segmentTolerance, best.support)) {
                best = std::move(candidate);
            }
        }
    }
    exhausted_ = best.support <= 0.0;
    if (exhausted_) return false;
    // Two segments place the vanishing point roughly: it is fitted again to all it gathers.
    if (best.members.size() >= 2) best = familyAt(set_.frame.toPixels(refinedVanishingPoint(segments, best.members)));
    for (int index : best.members) taken_[static_cast<size_t>(index)] = true;
    found_.push_back(std::move(best));
    return true;
}

std::vector<LineFamily> findLineFamilies(const SegmentSet& set, const DetectionOptions& options) {
    LineFamilies families(set, options);
    std::vector<LineFamily> all;
    for (size_t k = 0; families.at(k); ++k) all.push_back(*families.at(k));
    return all;
}

}  // namespace kivo
