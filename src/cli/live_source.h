// The frames of kivo-cli live: a V4L2 camera (/dev/videoN), a network stream (rtsp://, or
// http:// MJPEG as phone camera apps serve it) or a video file. The still frames are written
// into a folder as photographs and handed on as they are written.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace kivo::cli {

struct LiveSourceOptions {
    bool realtime = false;             // a file is read at its own pace, as a camera gives it
    double firstRetrySeconds = 1.0;    // a stream that drops is opened again after this,
    double mostRetrySeconds = 30.0;    // doubling each time up to this
};

// Reads source until its end (a file), a signal, or for ever (a camera or a stream, which is
// opened again when it drops, and said so on standard output). taken(names) gets the names
// of the photographs written into folder. Returns a message when the source cannot be
// opened at all; empty otherwise.
std::string runLiveSource(const std::string& source, const std::filesystem::path& folder, const LiveSourceOptions& options,
                          const std::function<void(const std::vector<std::string>&)>& taken);

}  // namespace kivo::cli
