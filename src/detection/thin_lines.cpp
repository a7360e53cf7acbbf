#include "detection/thin_lines.h"

#include <opencv2/imgproc.hpp>

namespace kivo {

cv::Mat thinDarkLines(const cv::Mat& grey, bool vertical, int reach) {
    cv::Mat smooth;
    grey.convertTo(smooth, CV_32F);
    cv::GaussianBlur(smooth, smooth, cv::Size(3, 3), 0);
    // The neighbours on either side, by shifting the image; the border repeats.
    cv::Mat before, after;
    const cv::Matx23d left(1, 0, vertical ? reach : 0, 0, 1, vertical ? 0 : reach);
    const cv::Matx23d right(1, 0, vertical ? -reach : 0, 0, 1, vertical ? 0 : -reach);
    cv::warpAffine(smooth, before, left, smooth.size(), cv::INTER_NEAREST, cv::BORDER_REPLICATE);
    cv::warpAffine(smooth, after, right, smooth.size(), cv::INTER_NEAREST, cv::BORDER_REPLICATE);
    cv::Mat lines = cv::min(before, after) - smooth;
    cv::max(lines, 0.0, lines);
    return lines;
}

}  // namespace kivo
