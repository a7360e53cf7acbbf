#include "video/stillness.h"

#include <cmath>

#include <opencv2/imgproc.hpp>

namespace kivo {

namespace {

// Wide enough that a stone covers a few dozen pixels even when the board fills little of the frame.
constexpr int kSmallWidth = 320;
// A pixel changed when its grey level moved by more than the noise of a sensor and a codec.
constexpr int kChangedLevel = 25;
// Still when at most this share of the picture changed between two samples: a hand or a
// sleeve covers far more; a stone being set covers less, but a hand sets it.
constexpr double kStillShare = 0.002;
// A camera that moves farther than this share of the frame width between two looks is not still.
constexpr double kMostShift = 0.1;
// Below this many reduced pixels a shift is the estimate's own noise: the frame is left as it is.
constexpr double kLeastShift = 0.25;
// Blur (standard deviation, reduced pixels) before two aligned frames are compared.
constexpr double kSoftening = 1.2;
// A new stone changes about this share of the reduced frame, noise far less.
constexpr double kNewContentShare = 0.0002;

cv::Mat smallGrey(const cv::Mat& frame) {
    cv::Mat grey, small;
    cv::cvtColor(frame, grey, cv::COLOR_BGR2GRAY);
    const int height = std::max(1, frame.rows * kSmallWidth / std::max(1, frame.cols));
    cv::resize(grey, small, cv::Size(kSmallWidth, height), 0, 0, cv::INTER_AREA);
    return small;
}

}  // namespace

double changedShare(const cv::Mat& a, const cv::Mat& b) {
    if (a.size() != b.size()) return 1.0;
    // A camera held by hand or on a loose stand moves a little, and auto exposure breathes:
    // b is brought to a's brightness and place before the pixels are compared.
    cv::Mat first, second;
    a.convertTo(first, CV_32F);
    b.convertTo(second, CV_32F);
    const double meanFirst = cv::mean(first)[0], meanSecond = cv::mean(second)[0];
    if (meanSecond > 1.0) second *= meanFirst / meanSecond;
    cv::Mat window;
    cv::createHanningWindow(window, first.size(), CV_32F);
    const cv::Point2d shift = cv::phaseCorrelate(first, second, window);
    const double limit = kMostShift * first.cols;
    if (std::abs(shift.x) > limit || std::abs(shift.y) > limit) return 1.0;
    if (std::abs(shift.x) > kLeastShift || std::abs(shift.y) > kLeastShift) {
        const cv::Mat back = (cv::Mat_<double>(2, 3) << 1, 0, -shift.x, 0, 1, -shift.y);
        cv::warpAffine(second, second, back, second.size(), cv::INTER_LINEAR, cv::BORDER_REPLICATE);
    }
    // Only where both frames saw the same part of the scene.
    const int marginX = static_cast<int>(std::ceil(std::abs(shift.x))) + 1;
    const int marginY = static_cast<int>(std::ceil(std::abs(shift.y))) + 1;
    const cv::Rect common(marginX, marginY, first.cols - 2 * marginX, first.rows - 2 * marginY);
    if (common.width <= 0 || common.height <= 0) return 1.0;
    // What the estimate leaves of a shift is a fraction of a pixel at every edge: softened
    // away, while a stone or a hand stays far above the noise.
    cv::Mat softFirst, softSecond, difference;
    cv::GaussianBlur(first(common), softFirst, cv::Size(5, 5), kSoftening);
    cv::GaussianBlur(second(common), softSecond, cv::Size(5, 5), kSoftening);
    cv::absdiff(softFirst, softSecond, difference);
    return double(cv::countNonZero(difference > kChangedLevel)) / double(common.area());
}

bool showsSomethingNew(const cv::Mat& small, const cv::Mat& lastKeptSmall) {
    return lastKeptSmall.empty() || lastKeptSmall.size() != small.size() ||
           changedShare(small, lastKeptSmall) > kNewContentShare;
}

void StillnessTracker::add(const cv::Mat& frame, double seconds, int frameNumber) {
    Sample sample{{frame.clone(), smallGrey(frame), seconds, frameNumber, false}, 0.0};
    if (!samples_.empty()) sample.motionBefore = changedShare(samples_.back().judged.small, sample.judged.small);
    samples_.push_back(std::move(sample));
}

std::optional<JudgedFrame> StillnessTracker::next() {
    if (nextToJudge_ >= samples_.size()) return std::nullopt;
    const double at = samples_[nextToJudge_].judged.seconds;
    if (!finished_ && samples_.back().judged.seconds < at + window_) return std::nullopt;
    // Still when nothing moved between any two samples within the window around it.
    bool still = true;
    for (size_t i = 0; i < samples_.size(); ++i) {
        const double t = samples_[i].judged.seconds;
        const bool inWindow = t > at - window_ && t <= at + window_ && i > 0 &&
                              samples_[i - 1].judged.seconds >= at - window_;
        if (inWindow && samples_[i].motionBefore > kStillShare) still = false;
    }
    // Headers only: the sample keeps its reduced frame for the next comparison, not the frame.
    JudgedFrame judged = samples_[nextToJudge_].judged;
    judged.still = still;
    samples_[nextToJudge_].judged.frame.release();
    ++nextToJudge_;
    // Samples older than the window of the next frame to judge are no longer needed.
    while (nextToJudge_ > 0 && samples_.size() > 1 && samples_[1].judged.seconds < at - window_) {
        samples_.pop_front();
        --nextToJudge_;
    }
    return judged;
}

}  // namespace kivo
