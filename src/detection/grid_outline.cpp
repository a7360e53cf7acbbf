/*
 * Grid corners and middles are carried through a homography into pixels, and points are tested
 * against the four-sided outline this gives. A grid's middle is tested to tell overlap, and points
 * along each segment to part a set. A point on the outline counts as inside.
 */
#include "detection/grid_outline.h"

#include <opencv2/imgproc.hpp>

#include "detection/grid_comb.h"

namespace kivo {

namespace {

constexpr int kStretches = 4;  // a segment lies beyond a grid when its ends and the points parting it into these do

cv::Point2f apply(const cv::Matx33d& h, const cv::Point2d& p) {
    const cv::Vec3d v = h * cv::Vec3d(p.x, p.y, 1.0);
    return {static_cast<float>(v[0] / v[2]), static_cast<float>(v[1] / v[2])};
}

}  // namespace

std::vector<cv::Point2f> gridOutline(const cv::Matx33d& gridToPixels, double margin) {
    // Margin 0 spans grid coordinates 0 to 18, margin 1 spans -1 to 19.
    const double from = -margin, to = kGridLines - 1 + margin;
    // The corners go round in order; swapping two would make the outline cross itself and spoil
    // area and point tests.
    return {apply(gridToPixels, {from, from}), apply(gridToPixels, {to, from}), apply(gridToPixels, {to, to}),
            apply(gridToPixels, {from, to})};
}

double gridArea(const cv::Matx33d& gridToPixels) { return cv::contourArea(gridOutline(gridToPixels, 0.0)); }

bool gridsOverlap(const cv::Matx33d& a, const cv::Matx33d& b) {
    const cv::Point2d middle((kGridLines - 1) / 2.0, (kGridLines - 1) / 2.0);
    auto middleOn = [&](const cv::Matx33d& on, const cv::Matx33d& of) {
        return cv::pointPolygonTest(gridOutline(on, 0.0), apply(of, middle), false) >= 0;
    };
    // Asked both ways, since a small grid inside a large one may miss the large one's middle.
    return middleOn(a, b) || middleOn(b, a);
}

PartedSegments partedByGrid(const SegmentSet& set, const cv::Matx33d& gridToPixels) {
    const std::vector<cv::Point2f> outline = gridOutline(gridToPixels, 1.0);
    PartedSegments parted;
    parted.on.frame = parted.beyond.frame = set.frame;
    double total = 0.0, beyond = 0.0;
    for (const Segment& s : set.segments) {
        total += s.length;
        bool crosses = false;
        // Five points, at 0, 1/4, 1/2, 3/4 and 1; the first inside settles it.
        for (int k = 0; k <= kStretches && !crosses; ++k) {
            const cv::Point2d at = s.a + (s.b - s.a) * (static_cast<double>(k) / kStretches);
            crosses = cv::pointPolygonTest(outline, cv::Point2f(at), false) >= 0;
        }
        (crosses ? parted.on : parted.beyond).segments.push_back(s);
        if (!crosses) beyond += s.length;
    }
    parted.beyondShare = total > 0.0 ? beyond / total : 0.0;
    return parted;
}

}  // namespace kivo
