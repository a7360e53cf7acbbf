// Straight edge segments of a grey image, and the vanishing points they share.
#pragma once

#include <vector>

#include <opencv2/core.hpp>

#include "detection/detection_options.h"

namespace kivo {

struct Segment {
    cv::Point2d a, b;  // pixels
    cv::Vec3d line;    // homogeneous, in the centred coordinates below, of unit length
    double length = 0.0;

    cv::Point2d middle() const { return (a + b) * 0.5; }
};

// Pixels shifted to the image centre and scaled by half its diagonal: vanishing points are
// fitted there, where near and far ones are weighed alike.
struct CentredFrame {
    cv::Point2d centre;
    double scale = 1.0;

    cv::Vec3d toCentred(const cv::Point2d& p) const { return {(p.x - centre.x) / scale, (p.y - centre.y) / scale, 1.0}; }
    cv::Vec3d toCentred(const cv::Vec3d& v) const {
        return {(v[0] - centre.x * v[2]) / scale, (v[1] - centre.y * v[2]) / scale, v[2]};
    }
    cv::Vec3d toPixels(const cv::Vec3d& v) const {
        return {v[0] * scale + centre.x * v[2], v[1] * scale + centre.y * v[2], v[2]};
    }
};

struct SegmentSet {
    std::vector<Segment> segments;
    CentredFrame frame;
};

SegmentSet findSegments(const cv::Mat& grey, const DetectionOptions& options);
// Segments given as x1, y1, x2, y2 on an image of size; the shortest are left out.
SegmentSet segmentSetOf(const std::vector<cv::Vec4f>& found, cv::Size size, const DetectionOptions& options);

// Whether the segment points at the homogeneous point vp (pixels), within tolerance pixels at its ends.
bool pointsAt(const Segment& segment, const cv::Vec3d& vp, double tolerance);

// Up to count vanishing points, strongest first, each with the segments that point at it.
// A segment belongs to one of them only.
struct LineFamily {
    cv::Vec3d vanishingPoint;  // pixels, homogeneous
    std::vector<int> members;  // indices into the segments
    double support = 0.0;      // their summed length
};

// The families sought one at a time, as a search asks for them: the board's two are nearly
// always the strongest, and a search that finds the board there needs no more. Asked in any
// order, the families are the same.
class LineFamilies {
public:
    LineFamilies(const SegmentSet& set, const DetectionOptions& options);

    // The family at index, sought now if it was not yet; nothing when there are fewer.
    const LineFamily* at(size_t index);

private:
    bool findNext();

    const SegmentSet& set_;
    const DetectionOptions& options_;
    std::vector<bool> taken_;
    cv::RNG rng_;
    std::vector<LineFamily> found_;
    bool exhausted_ = false;
};

std::vector<LineFamily> findLineFamilies(const SegmentSet& set, const DetectionOptions& options);

}  // namespace kivo
