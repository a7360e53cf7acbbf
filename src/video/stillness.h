// Whether the picture of a video is still: a hand over the board, the camera being touched or
// a passer-by changes many pixels between frames a fraction of a second apart; a still board
// changes only by the sensor's and the codec's noise.
#pragma once

#include <deque>
#include <optional>

#include <opencv2/core.hpp>

namespace kivo {

struct JudgedFrame {
    cv::Mat frame;
    cv::Mat small;  // grey, reduced: what changedShare compares
    double seconds = 0.0;
    int frameNumber = 0;
    bool still = false;
};

class StillnessTracker {
public:
    // window: seconds without motion before and after a frame for it to count as still.
    explicit StillnessTracker(double window = 0.4) : window_(window) {}

    // Feeds a frame (BGR, kept until it is judged) taken at seconds; frames come in time
    // order, a few per second or more.
    void add(const cv::Mat& frame, double seconds, int frameNumber);
    // The oldest frame fed whose stillness is known now, once each, in order; nothing while
    // the frames after it do not yet cover the window.
    std::optional<JudgedFrame> next();
    // At the end of the video: the frames still waiting are judged on what came before them.
    void finish() { finished_ = true; }

private:
    struct Sample {
        JudgedFrame judged;
        double motionBefore = 0.0;  // share of pixels changed since the sample before
    };
    double window_;
    bool finished_ = false;
    std::deque<Sample> samples_;  // judged ones stay while the window still needs them
    size_t nextToJudge_ = 0;
};

// The share of pixels of two small grey frames that differ by more than the noise, once the
// second is brought to the first one's brightness and place (a shaking camera, breathing
// exposure); 1 when the camera moved too far to compare.
double changedShare(const cv::Mat& a, const cv::Mat& b);

// True when a still frame shows something the last one kept did not: a stone set while no
// motion was seen (a quick hand between two looks) still makes a new position.
bool showsSomethingNew(const cv::Mat& small, const cv::Mat& lastKeptSmall);

}  // namespace kivo
