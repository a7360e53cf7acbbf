#include "video/frame_extraction.h"

#include <opencv2/videoio.hpp>

namespace kivo {

namespace {

// How far before the container's length the last frame may end in a whole video.
constexpr double kEndTolerance = 1.0;

}  // namespace

FrameExtraction extractFrames(const std::filesystem::path& video, const std::filesystem::path& folder,
                              const FrameExtractionOptions& options,
                              const std::function<bool(int framesRead, int framesTotal)>& progress) {
    FrameExtraction result;
    std::error_code error;
    if (!std::filesystem::is_regular_file(video, error)) {
        result.problem = video.string() + " がありません";
        return result;
    }
    cv::VideoCapture capture;
    try {
        capture.open(video.string(), cv::CAP_FFMPEG);
    } catch (const cv::Exception&) {
    }
    if (!capture.isOpened()) {
        result.problem = video.string() + " を動画として読めません";
        return result;
    }
    std::filesystem::create_directories(folder, error);
    if (error) {
        result.problem = folder.string() + " を作れません (" + error.message() + ")";
        return result;
    }
    const double rate = usableFrameRate(capture.get(cv::CAP_PROP_FPS));
    const double counted = capture.get(cv::CAP_PROP_FRAME_COUNT);
    const int total = counted > 0 && counted < 1e9 ? static_cast<int>(counted) : 0;
    FrameKeeper keeper(folder, options, rate);
    cv::Mat frame;
    double lastSeconds = 0.0;
    for (int number = 0;; ++number) {
        bool read = false;
        try {
            read = capture.read(frame);
        } catch (const cv::Exception&) {
        }
        if (!read || frame.empty()) break;
        ++result.framesRead;
        // The frame's own time: a phone's video has no fixed rate, and counting frames at
        // the average rate drifts.
        const double stamped = capture.get(cv::CAP_PROP_POS_MSEC) / 1000.0;
        const double seconds = stamped > lastSeconds ? stamped : std::max(lastSeconds, number / rate);
        lastSeconds = seconds;
        keeper.add(frame, number, seconds);
        if (number % 25 == 0 && progress && !progress(result.framesRead, total)) {
            result.cancelled = true;
            break;
        }
    }
    if (!result.cancelled) keeper.finish();
    result.written = keeper.written();
    result.alreadyThere = keeper.alreadyThere();
    if (!keeper.problem().empty()) result.problem = keeper.problem();
    if (result.cancelled) return result;
    if (progress) progress(result.framesRead, total);
    if (result.framesRead == 0 && result.problem.empty()) {
        result.problem = video.string() + " からフレームを読めません";
    } else if (total > 0 && result.framesRead < total - 1 && result.problem.empty() &&
               lastSeconds + kEndTolerance < (total - 1) / rate) {
        // The count is the container's length times its rate: with a variable rate it is not
        // the number of frames, so the file counts as cut only when its time ends early.
        result.problem = video.string() + " は " + std::to_string(total) + " フレームのうち " +
                         std::to_string(result.framesRead) + " フレームまでしか読めませんでした";
    }
    return result;
}

}  // namespace kivo
