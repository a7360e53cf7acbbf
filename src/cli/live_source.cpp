/*
 * Passes the frames of one source through a FrameKeeper and hands the names it gives back to the
 * caller. The loop tests the stop flag that StopSignals keeps, so that object is made before the
 * source is opened. A failed read ends a file, but makes a camera or stream wait, be released and
 * be opened again. After the loop the keeper is finished, and its problem text becomes the result.
 */
#include "cli/live_source.h"

#include <chrono>
#include <iostream>
#include <thread>

#include <opencv2/videoio.hpp>

#include "cli/watch_loop.h"
#include "video/frame_keeper.h"

namespace kivo::cli {

namespace {

bool isCamera(const std::string& source) { return source.rfind("/dev/video", 0) == 0; }

// A stream that does not answer is given up after a while, so a stop is not held up.
constexpr int kStreamTimeoutMs = 5000;

bool open(cv::VideoCapture& capture, const std::string& source) {
    try {
        if (isCamera(source)) return capture.open(source, cv::CAP_V4L2);
        return capture.open(source, cv::CAP_FFMPEG,
                            {cv::CAP_PROP_OPEN_TIMEOUT_MSEC, kStreamTimeoutMs, cv::CAP_PROP_READ_TIMEOUT_MSEC, kStreamTimeoutMs});
    } catch (const cv::Exception&) {
        return false;
    }
}

}  // namespace

std::string runLiveSource(const std::string& source, const std::filesystem::path& folder, const LiveSourceOptions& options,
                          const std::function<void(const std::vector<std::string>&)>& taken) {
    using Clock = std::chrono::steady_clock;
    std::error_code error;
    // A device path or a URL is not a regular file, so it takes the reconnecting path below.
    const bool file = std::filesystem::is_regular_file(source, error);
    const StopSignals signals;
    cv::VideoCapture capture;
    if (!open(capture, source)) return source + " を開けません";
    const double rate = usableFrameRate(capture.get(cv::CAP_PROP_FPS));
    FrameExtractionOptions keep;
    keep.stillOnly = true;
    FrameKeeper keeper(folder, keep, rate);
    const Clock::time_point started = Clock::now();
    double retry = options.firstRetrySeconds;
    cv::Mat frame;
    double lastSeconds = 0.0;
    // number counts frames read, not attempts, and runs on across reconnections.
    for (int number = 0; !StopSignals::asked();) {
        bool read = false;
        try {
            read = capture.read(frame) && !frame.empty();
        } catch (const cv::Exception&) {
        }
        if (!read) {
            if (file) break;
            std::cout << source << " との接続が切れました。" << retry << " 秒後につなぎ直します" << std::endl;
            StopSignals::pause(retry);
            // With the default options the waits are 1, 2, 4, 8, 16, then 30 seconds each time.
            retry = std::min(retry * 2, options.mostRetrySeconds);
            capture.release();
            // The result can be ignored: if this fails, the next read fails too and comes back
            // here with the longer wait.
            open(capture, source);
            continue;
        }
        // Only a frame resets the wait, so a stream that opens but delivers nothing is still
        // retried more and more slowly.
        retry = options.firstRetrySeconds;
        // A file's own time; a camera's or a stream's is the time it was seen.
        const double stamped = file ? capture.get(cv::CAP_PROP_POS_MSEC) / 1000.0
                                    : std::chrono::duration<double>(Clock::now() - started).count();
        // Keeps time from running backwards: a stamp of 1.96 after 2.00 is passed on as 2.00.
        const double seconds = std::max(stamped, lastSeconds);
        lastSeconds = seconds;
        if (file && options.realtime) {
            const Clock::time_point due = started + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
            if (due > Clock::now()) std::this_thread::sleep_until(due);
        }
        taken(keeper.add(frame, number++, seconds));
    }
    taken(keeper.finish());
    return keeper.problem();
}

}  // namespace kivo::cli
