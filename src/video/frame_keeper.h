// Which frames of a video become photographs, decided frame by frame as they come: one every
// so many seconds, or only the still ones. A file or a live camera feeds it alike.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "video/stillness.h"

namespace kivo {

struct FrameExtractionOptions {
    double everySeconds = 2.0;  // at most one photograph per this many seconds of video
    // Only frames taken while the picture is still (no motion against the frames around it
    // for a short while); one is also kept at the start of every still stretch, so a position
    // shown only briefly between two hands is not lost.
    bool stillOnly = false;
    int jpegQuality = 95;
};

// The frame rate a video or camera reports, or the usual camera rate when it reports none
// that can be (0, or a container's placeholder).
double usableFrameRate(double reported);

class FrameKeeper {
public:
    // framesPerSecond: the video's rate, which paces the looks for motion.
    FrameKeeper(std::filesystem::path folder, const FrameExtractionOptions& options, double framesPerSecond);

    // Takes frame number at seconds. The names of the photographs written by this call, in
    // order: a still frame is judged a little after it came, so they may be earlier frames.
    std::vector<std::string> add(const cv::Mat& frame, int number, double seconds);
    // At the end of the video: the frames still waiting are judged and written.
    std::vector<std::string> finish();

    int written() const { return written_; }
    int alreadyThere() const { return alreadyThere_; }  // frames whose file existed: never overwritten
    const std::string& problem() const { return problem_; }  // the first write that failed

private:
    void takeJudged(std::vector<std::string>& names);
    void write(const cv::Mat& frame, int number, double seconds, std::vector<std::string>& names);

    std::filesystem::path folder_;
    FrameExtractionOptions options_;
    int stillnessEvery_;
    double every_;
    StillnessTracker stillness_;
    bool movedSinceWritten_ = true;  // the first still stretch of the video is kept too
    cv::Mat lastWrittenSmall_;
    double lastWritten_ = -1e9;
    int written_ = 0;
    int alreadyThere_ = 0;
    std::string problem_;
};

// "KIVO_000123_00h12m05s.jpg": the frame number, then the time in the video. The new-project
// listing's natural order keeps the frames in the order of the video.
std::string frameFileName(int frameNumber, double seconds);

}  // namespace kivo
