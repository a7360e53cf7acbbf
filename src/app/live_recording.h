// ライブ記録 in the desktop program: a folder that photographs arrive in, or a camera or a
// stream whose still frames are written into a folder, followed while the game is played.
// The view shows the newest photograph, the list grows, the review panel fills, and the
// project is saved beside the photographs after every photograph taken in.
#pragma once

#include <QObject>
#include <QTimer>
#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "live/folder_watch.h"
#include "live/live_follower.h"
#include "session/session.h"

namespace kivo {

class CkivoDoc;

class LiveRecording : public QObject {
    Q_OBJECT
public:
    LiveRecording(Session& session, CkivoDoc& document, QObject* parent = nullptr);
    ~LiveRecording() override;

    // source: a folder, or a camera (/dev/videoN) or stream address whose still frames go
    // into folder. The project open is continued when it is the folder's, else a new one is
    // made there. False, with a message, when the source cannot be used.
    bool start(const std::string& source, const std::filesystem::path& folder);
    void stop();
    bool running() const { return timer_.isActive(); }

signals:
    void stepped();  // photographs were taken in; the view and the review list follow

private:
    void look();

    Session& session_;
    CkivoDoc& document_;
    QTimer timer_;
    std::optional<FolderWatch> watch_;
    std::optional<LiveFollower> follower_;
    bool proposed_ = false;  // the board found on the first photographs was proposed once
    std::atomic<bool> captureStop_{false};
    std::thread capture_;    // a camera's or a stream's frames into the folder
};

}  // namespace kivo
