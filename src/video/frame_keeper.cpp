/*
 * Decides which incoming frames are written as JPEG files, and writes them. In interval mode a
 * frame is written straight from add once enough time has passed; in still mode sampled frames go
 * through the stillness tracker and are written when their verdict arrives. Both ways end in the
 * same write step, which keeps the time of the last photograph and the counts. In still mode
 * finish must follow the last add, or the frames still waiting are lost.
 */
#include "video/frame_keeper.h"

#include <cmath>
#include <cstdio>

#include <opencv2/imgcodecs.hpp>

#include "project/atomic_file.h"

namespace kivo {

namespace {

// How often the picture is looked at for motion; fine enough to catch a hand coming in.
constexpr double kStillnessStep = 0.2;

}  // namespace

// NaN fails both comparisons and gets the usual rate too, so callers can divide by the result.
double usableFrameRate(double reported) {
    constexpr double kUsualFramesPerSecond = 30.0;
    return reported > 0.0 && reported < 1000.0 ? reported : kUsualFramesPerSecond;
}

// Fractions of a second are dropped: 725.9 s gives 00h12m05s. The frame number keeps names within
// one second apart.
std::string frameFileName(int frameNumber, double seconds) {
    const long whole = std::lround(std::floor(std::max(0.0, seconds)));
    char name[64];
    std::snprintf(name, sizeof name, "KIVO_%06d_%02ldh%02ldm%02lds.jpg", frameNumber, whole / 3600, whole / 60 % 60,
                  whole % 60);
    return name;
}

// At 30 frames per second every 6th frame is sampled; at 2 the rounding gives 0, raised to 1
// because add takes a remainder by it. The interval is never shorter than one frame.
FrameKeeper::FrameKeeper(std::filesystem::path folder, const FrameExtractionOptions& options, double framesPerSecond)
    : folder_(std::move(folder)),
      options_(options),
      stillnessEvery_(std::max(1, static_cast<int>(std::lround(framesPerSecond * kStillnessStep)))),
      every_(std::max(options.everySeconds, 1.0 / framesPerSecond)) {}

std::vector<std::string> FrameKeeper::add(const cv::Mat& frame, int number, double seconds) {
    std::vector<std::string> names;
    if (!options_.stillOnly) {
        // The tiny allowance keeps rounding in the times from delaying a frame that is exactly
        // due.
        if (seconds - lastWritten_ >= every_ - 1e-9) write(frame, number, seconds, names);
    } else if (number % stillnessEvery_ == 0) {
        stillness_.add(frame, seconds, number);
        takeJudged(names);
    }
    return names;
}

std::vector<std::string> FrameKeeper::finish() {
    std::vector<std::string> names;
    if (options_.stillOnly) {
        // Must come before the judging: until then next() holds back samples whose window has not
        // yet passed.
        stillness_.finish();
        takeJudged(names);
    }
    return names;
}

void FrameKeeper::takeJudged(std::vector<std::string>& names) {
    while (std::optional<JudgedFrame> judged = stillness_.next()) {
        if (!judged->still) {
            // Remembered until a still frame is written, so that frame need not wait for the
            // interval.
            movedSinceWritten_ = true;
        } else if (movedSinceWritten_ || showsSomethingNew(judged->small, lastWrittenSmall_) ||
                   judged->seconds - lastWritten_ >= every_ - 1e-9) {
            write(judged->frame, judged->frameNumber, judged->seconds, names);
            lastWrittenSmall_ = judged->small;
            movedSinceWritten_ = false;
        }
    }
}

void FrameKeeper::write(const cv::Mat& frame, int number, double seconds, std::vector<std::string>& names) {
    // Set before the outcome is known: an existing file or a failed write also uses up the
    // interval.
    lastWritten_ = seconds;
    const std::string name = frameFileName(number, seconds);
    const std::filesystem::path file = folder_ / name;
    std::error_code error;
    if (std::filesystem::exists(file, error)) {
        ++alreadyThere_;
        return;
    }
    // Under a temporary name first: a run killed in the middle of a frame leaves no cut
    // photograph that a later run would keep as it is.
    std::vector<unsigned char> bytes;
    try {
        if (cv::imencode(".jpg", frame, bytes, {cv::IMWRITE_JPEG_QUALITY, options_.jpegQuality})) {
            writeFileAtomically(file, std::string(bytes.begin(), bytes.end()));
            // Reached only when encoding and writing both went through, so the count and the names
            // agree.
            ++written_;
            names.push_back(name);
            return;
        }
    } catch (const std::exception&) {
    }
    if (problem_.empty()) problem_ = file.string() + " を書き込めません";
}

}  // namespace kivo
