// The document's commands: New, Open, Save, Save As, the SGF export and the game
// information, with the document's path, title and the question before changes are lost.
#pragma once

#include <QObject>
#include <QString>
#include <filesystem>
#include <functional>

#include "platform/file_dialogs.h"
#include "project/project_lock.h"
#include "session/session.h"

namespace kivo {

class CkivoDoc : public QObject {
    Q_OBJECT
public:
    // The project's lines live in list, the view's list box.
    CkivoDoc(LineList& list, FileDialogs& dialogs, QWidget* dialogOwner);

    Document& document() { return document_; }
    // The view's Session, which the commands run on; given once the view is made.
    void attachSession(Session& session) { session_ = &session; }

    // The title of the window: the document's name, "無題" before New or Open.
    QString title() const;
    const std::filesystem::path& path() const { return path_; }

    void newProject();
    // Photographs from a video into a folder (a new one beside the video by default), with
    // progress and cancel, then New on that folder.
    void newProjectFromVideo();
    bool openWithDialog();
    bool open(const std::filesystem::path& file);
    // The project of a folder whose photographs are still to come (ライブ記録): the one
    // there is opened, or a new empty one is made with its file named, so it saves without
    // asking. False when the user keeps the open project or the file is held elsewhere.
    bool startLiveProject(const std::filesystem::path& folder);
    bool save();
    bool saveAs();
    void exportSgf();
    void showGameInfo();
    void showPhotoFolder();
    // Asks to save a modified project; false when the user cancelled.
    bool saveModified();

signals:
    void titleChanged();
    void opened(const QString& file);  // for the recent-file list

private:
    void setPath(const std::filesystem::path& path, bool hasFile);
    // The lock of file, or a refusal shown to the user (nothing then).
    std::optional<ProjectLock> lockOrWarn(const std::filesystem::path& file);
    // Opens or saves file by act under its lock; on success file is the document's, with
    // its lock kept.
    bool takeUnderLock(const std::filesystem::path& file, const std::function<bool()>& act);

    Document document_;
    Session* session_ = nullptr;
    FileDialogs& dialogs_;
    QWidget* dialogOwner_;
    std::filesystem::path path_;
    bool hasFile_ = false;  // a new project's path names no file yet
    ProjectLock lock_;  // held while the project's file is the one open here
};

}  // namespace kivo
