#include "detection/line_segments.h"

#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>

#include "detection/edge_segments.h"

namespace kivo {

namespace {

constexpr int kPartnerDraws = 8;        // draws for a second segment running about as the first
constexpr double kPartnerTurn = 0.966;  // cosine of the angle between them, at least (15 degrees)

cv::Vec3d homogeneous(const cv::Point2d& p) { return {p.x, p.y, 1.0}; }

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
    const cv::Vec3d through = homogeneous(segment.middle()).cross(vp);
    const double squaredNorm = through[0] * through[0] + through[1] * through[1];
    if (squaredNorm <= 0.0) return false;
    const double off = through.dot(homogeneous(segment.a));
    return off * off <= tolerance * tolerance * squaredNorm;
}

std::vector<LineFamily> findLineFamilies(const SegmentSet& set, const DetectionOptions& options) {
    const std::vector<Segment>& segments = set.segments;
    std::vector<LineFamily> families;
    std::vector<bool> taken(segments.size(), false);
    cv::RNG rng(0x6b69766f);
    for (int round = 0; round < options.vanishingCandidates; ++round) {
        // Long segments are drawn more often: the grid lines are the longest straight edges.
        std::vector<int> free;
        std::vector<double> cumulative;
        double total = 0.0;
        for (size_t i = 0; i < segments.size(); ++i) {
            if (taken[i]) continue;
            free.push_back(static_cast<int>(i));
            total += segments[i].length;
            cumulative.push_back(total);
        }
        if (free.size() < 4) break;
        auto draw = [&]() {
            const double at = rng.uniform(0.0, total);
            const size_t k = static_cast<size_t>(std::lower_bound(cumulative.begin(), cumulative.end(), at) - cumulative.begin());
            return free[std::min(k, free.size() - 1)];
        };
        auto familyAt = [&](const cv::Vec3d& vp) {
            LineFamily family;
            family.vanishingPoint = vp;
            for (int index : free) {
                const Segment& s = segments[static_cast<size_t>(index)];
                if (!pointsAt(s, vp, options.segmentTolerance)) continue;
                family.members.push_back(index);
                family.support += s.length;
            }
            return family;
        };
        LineFamily best;
        for (int trial = 0; trial < options.vanishingTrials; ++trial) {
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
            const cv::Vec3d vp = set.frame.toPixels(centred);
            double support = 0.0;
            for (int index : free) {
                const Segment& s = segments[static_cast<size_t>(index)];
                if (pointsAt(s, vp, options.segmentTolerance)) support += s.length;
            }
            if (support <= best.support) continue;
            LineFamily candidate = familyAt(vp);
            if (amidst(candidate, segments)) continue;
            best = std::move(candidate);
        }
        if (best.support <= 0.0) break;
        // Two segments place the vanishing point roughly: it is fitted again to all it gathers.
        if (best.members.size() >= 2) best = familyAt(set.frame.toPixels(refinedVanishingPoint(segments, best.members)));
        for (int index : best.members) taken[static_cast<size_t>(index)] = true;
        families.push_back(best);
    }
    return families;
}

}  // namespace kivo
