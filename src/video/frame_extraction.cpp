#include "video/frame_extraction.h"

#include <cmath>
#include <cstdio>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/videoio.hpp>

#include "project/atomic_file.h"
#include "video/stillness.h"

namespace kivo {

namespace {

// How often the picture is looked at for motion; fine enough to catch a hand coming in.
constexpr double kStillnessStep = 0.2;
// How far before the container's length the last frame may end in a whole video.
constexpr double kEndTolerance = 1.0;
// Videos that do not say their rate are taken at the usual camera rate.
constexpr double kUsualFramesPerSecond = 30.0;

class FrameWriter {
public:
    FrameWriter(const std::filesystem::path& folder, int quality, FrameExtraction& result)
        : folder_(folder), quality_(quality), result_(result) {}

    void write(const cv::Mat& frame, int frameNumber, double seconds) {
        const std::filesystem::path file = folder_ / frameFileName(frameNumber, seconds);
        std::error_code error;
        if (std::filesystem::exists(file, error)) {
            ++result_.alreadyThere;
        } else if (writeJpeg(file, frame)) {
            ++result_.written;
        } else if (result_.problem.empty()) {
            result_.problem = file.string() + " を書き込めません";
        }
        lastWritten_ = seconds;
    }
    double lastWritten() const { return lastWritten_; }

private:
    // Under a temporary name first: a run killed in the middle of a frame leaves no cut
    // photograph that a later run would keep as it is.
    bool writeJpeg(const std::filesystem::path& file, const cv::Mat& frame) const {
        std::vector<unsigned char> bytes;
        try {
            if (!cv::imencode(".jpg", frame, bytes, {cv::IMWRITE_JPEG_QUALITY, quality_})) return false;
            writeFileAtomically(file, std::string(bytes.begin(), bytes.end()));
        } catch (const std::exception&) {
            return false;
        }
        return true;
    }

    std::filesystem::path folder_;
    int quality_;
    FrameExtraction& result_;
    double lastWritten_ = -1e9;
};

}  // namespace

std::string frameFileName(int frameNumber, double seconds) {
    const long whole = std::lround(std::floor(std::max(0.0, seconds)));
    char name[64];
    std::snprintf(name, sizeof name, "KIVO_%06d_%02ldh%02ldm%02lds.jpg", frameNumber, whole / 3600, whole / 60 % 60,
                  whole % 60);
    return name;
}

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
    double rate = capture.get(cv::CAP_PROP_FPS);
    if (!(rate > 0.0 && rate < 1000.0)) rate = kUsualFramesPerSecond;
    const double counted = capture.get(cv::CAP_PROP_FRAME_COUNT);
    const int total = counted > 0 && counted < 1e9 ? static_cast<int>(counted) : 0;
    const int stillnessEvery = std::max(1, static_cast<int>(std::lround(rate * kStillnessStep)));
    const double every = std::max(options.everySeconds, 1.0 / rate);

    FrameWriter writer(folder, options.jpegQuality, result);
    StillnessTracker stillness;
    bool movedSinceWritten = true;  // the first still stretch of the video is kept too
    cv::Mat lastWrittenSmall;
    auto takeJudged = [&] {
        while (std::optional<JudgedFrame> judged = stillness.next()) {
            if (!judged->still) {
                movedSinceWritten = true;
            } else if (movedSinceWritten || showsSomethingNew(judged->small, lastWrittenSmall) ||
                       judged->seconds - writer.lastWritten() >= every - 1e-9) {
                writer.write(judged->frame, judged->frameNumber, judged->seconds);
                lastWrittenSmall = judged->small;
                movedSinceWritten = false;
            }
        }
    };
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
        if (options.stillOnly) {
            if (number % stillnessEvery == 0) {
                stillness.add(frame, seconds, number);
                takeJudged();
            }
        } else if (seconds - writer.lastWritten() >= every - 1e-9) {
            writer.write(frame, number, seconds);
        }
        if (number % 25 == 0 && progress && !progress(result.framesRead, total)) {
            result.cancelled = true;
            return result;
        }
    }
    if (options.stillOnly) {
        stillness.finish();
        takeJudged();
    }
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
