// The file dialogs the document's commands need; tests answer them from a script.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace kivo {

// Which frames of a video become photographs: those of still stretches, or one every so
// many seconds.
struct FrameChoice {
    bool stillOnly = true;
    double everySeconds = 2.0;
};

// What ライブ記録 follows: a folder photographs arrive in, or a camera (/dev/videoN) or a
// stream address whose still frames are written into folder.
struct LiveSourceChoice {
    std::string source;
    std::filesystem::path folder;
};

class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    // Any file inside the photo folder (New).
    virtual std::optional<std::filesystem::path> chooseFileInPhotoFolder() = 0;
    virtual std::optional<std::filesystem::path> chooseProjectToOpen() = 0;
    // Asks before overwriting; the ".kbq" or ".sgf" extension is added when missing.
    virtual std::optional<std::filesystem::path> chooseProjectToSave(const std::filesystem::path& proposed) = 0;
    virtual std::optional<std::filesystem::path> chooseSgfToSave(const std::filesystem::path& proposed) = 0;
    // A video to take photographs from (New from a video).
    virtual std::optional<std::filesystem::path> chooseVideo() = 0;
    // The folder the video's photographs go into; proposed is a new folder beside the video.
    virtual std::optional<std::filesystem::path> chooseFramesFolder(const std::filesystem::path& proposed) = 0;
    // Still frames or an interval; nothing when cancelled.
    virtual std::optional<FrameChoice> chooseFrames() = 0;
    // The source of ライブ記録; nothing when cancelled.
    virtual std::optional<LiveSourceChoice> chooseLiveSource() = 0;
};

}  // namespace kivo
