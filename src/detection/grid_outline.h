// Where a grid lies in a photograph as a whole: its outline, and what lies beyond it. Another
// board in view is sought among the segments beyond the first one found.
#pragma once

#include <utility>
#include <vector>

#include <opencv2/core.hpp>

#include "detection/line_segments.h"

namespace kivo {

// The outline of a grid grown by margin spacings, in the pixels gridToPixels takes it to.
std::vector<cv::Point2f> gridOutline(const cv::Matx33d& gridToPixels, double margin);

// The area the grid's outer lines enclose, in pixels.
double gridArea(const cv::Matx33d& gridToPixels);

// Whether either grid's middle lies within the other's outer lines.
bool gridsOverlap(const cv::Matx33d& a, const cv::Matx33d& b);

// The segments of a set parted by a grid: those that lie beyond its outer lines by more than a
// spacing, end to end, and the others, on it or across it. gridToPixels: to the segments' pixels.
struct PartedSegments {
    SegmentSet on, beyond;
    double beyondShare = 0.0;  // of the length of all segments
};

PartedSegments partedByGrid(const SegmentSet& set, const cv::Matx33d& gridToPixels);

}  // namespace kivo
