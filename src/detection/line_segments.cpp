#include "detection/line_segments.h"

#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>

namespace kivo {

namespace {

cv::Vec3d homogeneous(const cv::Point2d& p) { return {p.x, p.y, 1.0}; }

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

}  // namespace

SegmentSet findSegments(const cv::Mat& grey, const DetectionOptions& options) {
    cv::Ptr<cv::LineSegmentDetector> detector = cv::createLineSegmentDetector(cv::LSD_REFINE_STD);
    std::vector<cv::Vec4f> found;
    detector->detect(grey, found);
    const double minLength = options.minSegmentShare * std::hypot(grey.cols, grey.rows);
    SegmentSet set;
    set.frame.centre = {grey.cols / 2.0, grey.rows / 2.0};
    set.frame.scale = std::hypot(grey.cols, grey.rows) / 2.0;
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
        LineFamily best;
        for (int trial = 0; trial < options.vanishingTrials; ++trial) {
            const int first = draw();
            const int second = draw();
            if (first == second) continue;
            const cv::Vec3d centred = segments[static_cast<size_t>(first)].line.cross(segments[static_cast<size_t>(second)].line);
            if (cv::norm(centred) < 1e-12) continue;
            const cv::Vec3d vp = set.frame.toPixels(centred);
            double support = 0.0;
            for (int index : free) {
                const Segment& s = segments[static_cast<size_t>(index)];
                if (pointsAt(s, vp, options.segmentTolerance)) support += s.length;
            }
            if (support > best.support) {
                best.support = support;
                best.vanishingPoint = vp;
            }
        }
        if (best.support <= 0.0) break;
        for (int pass = 0; pass < 2; ++pass) {
            best.members.clear();
            best.support = 0.0;
            for (int index : free) {
                const Segment& s = segments[static_cast<size_t>(index)];
                if (pointsAt(s, best.vanishingPoint, options.segmentTolerance)) {
                    best.members.push_back(index);
                    best.support += s.length;
                }
            }
            if (best.members.size() >= 2 && pass == 0) {
                best.vanishingPoint = set.frame.toPixels(refinedVanishingPoint(segments, best.members));
            }
        }
        for (int index : best.members) taken[static_cast<size_t>(index)] = true;
        families.push_back(best);
    }
    return families;
}

}  // namespace kivo
