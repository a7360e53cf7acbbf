/*
 * Records a game while it is being played. A capture thread writes still frames into a folder, and
 * a timer on the object's own thread looks there for finished images and brings them into the
 * project. The threads share only the folder and the stop flag, so the document is touched from
 * the timer's side alone. If the source is itself a folder, no thread is started and its images
 * come from elsewhere. stop ends both halves and may be called repeatedly.
 */
#include "app/live_recording.h"

#include <opencv2/videoio.hpp>

#include "app/kivo_document.h"
#include "app/navigation.h"
#include "display/position_display.h"
#include "ipp_setup/base_proposal.h"
#include "model/list_summary.h"
#include "project/project_commands.h"
#include "video/frame_keeper.h"

namespace kivo {

namespace {

constexpr int kLookEveryMs = 300;

// Reads a camera or a stream until stop, writing its still frames into folder.
void captureInto(cv::VideoCapture& capture, const std::filesystem::path& folder, const std::atomic<bool>& stop) {
    const double rate = usableFrameRate(capture.get(cv::CAP_PROP_FPS));
    FrameExtractionOptions options;
    options.stillOnly = true;
    FrameKeeper keeper(folder, options, rate);
    const auto started = std::chrono::steady_clock::now();
    cv::Mat frame;
    for (int number = 0; !stop;) {
        bool read = false;
        try {
            // An exception counts as a failed read: the loop waits and tries again, so a stream
            // that drops out does not end the recording. Only frames actually read advance the
            // number.
            read = capture.read(frame) && !frame.empty();
        } catch (const cv::Exception&) {
        }
        if (!read) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            continue;
        }
        // Time comes from a steady clock, not from the frame number, so pauses in the stream are
        // counted.
        keeper.add(frame, number++, std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    }
    keeper.finish();
}

}  // namespace

LiveRecording::LiveRecording(Session& session, CkivoDoc& document, QObject* parent)
    : QObject(parent), session_(session), document_(document) {
    timer_.setInterval(kLookEveryMs);
    connect(&timer_, &QTimer::timeout, this, &LiveRecording::look);
}

LiveRecording::~LiveRecording() { stop(); }

bool LiveRecording::start(const std::string& source, const std::filesystem::path& folder) {
    stop();
    std::error_code error;
    if (!std::filesystem::is_directory(source, error)) {
        auto capture = std::make_unique<cv::VideoCapture>();
        bool opened = false;
        try {
            opened = source.rfind("/dev/video", 0) == 0 ? capture->open(source, cv::CAP_V4L2)
                                                         : capture->open(source, cv::CAP_FFMPEG);
        } catch (const cv::Exception&) {
        }
        // Overwrites any error is_directory left behind for a source that is not a path, so the
        // test below judges the folder alone.
        std::filesystem::create_directories(folder, error);
        if (!opened || error) {
            session_.prompter.warn(source + " を開けません");
            return false;
        }
        captureStop_ = false;
        // The flag is cleared before the thread starts, or a previous stop would end it at once.
        // The thread owns the capture but reads the flag through this, so it must be joined before
        // the object goes away.
        capture_ = std::thread([capture = std::move(capture), folder, this] { captureInto(*capture, folder, captureStop_); });
    }
    // The project open goes on when it is this folder's; otherwise the folder's is opened or made.
    if (session_.document.photoFolder != folder && !document_.startLiveProject(folder)) {
        stop();
        return false;
    }
    std::vector<std::string> known;
    for (const std::string& line : session_.document.imageList.lines()) {
        if (const std::optional<ImageEntry> entry = tryParseLine(line)) known.push_back(entry->fileName);
    }
    watch_.emplace(folder, known);
    // A project that already lists images gets no automatic proposal.
    proposed_ = !known.empty();
    if (session_.document.ippTable.baseIsSet()) follower_.emplace(session_.document, session_.prompter);
    timer_.start();
    return true;
}

void LiveRecording::stop() {
    timer_.stop();
    if (capture_.joinable()) {
        // The flag must be set before joining, or join would wait forever; the wait lasts until
        // the read or pause in progress returns.
        captureStop_ = true;
        capture_.join();
    }
    follower_.reset();
    watch_.reset();
}

void LiveRecording::look() {
    const std::vector<std::string> names = watch_->completeSinceLastLook();
    if (names.empty()) return;
    std::vector<std::string> toFollow = names;
    if (!follower_) {
        for (const std::string& name : names) session_.document.imageList.append(newListLine(name));
        session_.document.markModified();
        // These names are in the list already, so a follower created below must not receive them
        // again.
        toFollow.clear();
        // The board found on the first photographs is proposed once; else the user sets it.
        if (!proposed_) {
            proposed_ = true;
            proposeDetectedBaseIpp(session_);
        }
        if (session_.document.ippTable.baseIsSet()) follower_.emplace(session_.document, session_.prompter);
    }
    if (follower_) follower_->add(toFollow);
    goToLine(session_, session_.document.imageList.count() - 1);
    emit stepped();
    // A project that cannot be saved (a full disk) ends the recording; the message was shown.
    if (!document_.save()) stop();
}

}  // namespace kivo
