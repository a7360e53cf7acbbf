#include "detection/thin_lines.h"

#include <opencv2/imgproc.hpp>

#include "detection/both_ways.h"

namespace kivo {

namespace {

cv::Mat linesOneWay(const cv::Mat& smooth, bool vertical, int reach) {
    // The neighbours on either side are the same image seen shifted: views, not copies. The
    // border reach pixels wide has a neighbour on one side only and counts as nothing.
    cv::Mat lines(smooth.size(), CV_8U, cv::Scalar(0));
    const cv::Size inner = vertical ? cv::Size(smooth.cols - 2 * reach, smooth.rows) : cv::Size(smooth.cols, smooth.rows - 2 * reach);
    if (inner.width <= 0 || inner.height <= 0) return lines;
    const cv::Point step = vertical ? cv::Point(reach, 0) : cv::Point(0, reach);
    const cv::Mat before = smooth(cv::Rect(cv::Point(0, 0), inner));
    const cv::Mat middle = smooth(cv::Rect(step, inner));
    const cv::Mat after = smooth(cv::Rect(step * 2, inner));
    cv::Mat darker = lines(cv::Rect(step, inner));
    cv::min(before, after, darker);
    // Saturating: where the middle is not darker the difference is 0.
    cv::subtract(darker, middle, darker);
    return lines;
}

}  // namespace

ThinLines thinDarkLines(const cv::Mat& grey, int reach) {
    cv::Mat smooth;
    cv::GaussianBlur(grey, smooth, cv::Size(3, 3), 0);
    ThinLines lines;
    forBothWays([&](bool column) { (column ? lines.columns : lines.rows) = linesOneWay(smooth, column, reach); });
    return lines;
}

}  // namespace kivo
