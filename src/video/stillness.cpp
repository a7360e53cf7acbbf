#include "video/stillness.h"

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
    cv::Mat difference;
    cv::absdiff(a, b, difference);
    return double(cv::countNonZero(difference > kChangedLevel)) / double(std::max<int>(1, static_cast<int>(a.total())));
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
