/*
 * Runs the project commands on one document while keeping its path, the flag telling whether that
 * path names a file, and the file's lock in step. Open and Save As share one route: take the lock,
 * do the work, and only then adopt the new path. The New commands drop the lock instead, because
 * their proposed path has no file yet. A Session must be attached before commands run, since
 * session_ starts out null.
 */
#include "app/kivo_document.h"

#include <QCoreApplication>
#include <QProgressDialog>

#include "display/position_display.h"
#include "ipp_setup/base_proposal.h"
#include "project/game_info_dialog.h"
#include "project/new_project.h"
#include "project/project_commands.h"
#include "video/frame_extraction.h"

namespace kivo {

CkivoDoc::CkivoDoc(LineList& list, FileDialogs& dialogs, QWidget* dialogOwner)
    : document_(list), dialogs_(dialogs), dialogOwner_(dialogOwner) {}

QString CkivoDoc::title() const {
    return path_.empty() ? QString("無題") : QString::fromStdString(path_.filename().string());
}

void CkivoDoc::setPath(const std::filesystem::path& path, bool hasFile) {
    path_ = path;
    hasFile_ = hasFile;
    emit titleChanged();
}

// When the file is the one already open, the held lock is moved out to the caller, so lock_ no
// longer holds it. The caller has to put a lock back, on failure as well as on success.
std::optional<ProjectLock> CkivoDoc::lockOrWarn(const std::filesystem::path& file) {
    // The project open here already holds its own lock.
    if (lock_.held() && hasFile_ && file == path_) return std::move(lock_);
    try {
        return ProjectLock::take(file);
    } catch (const ProjectLockError& error) {
        session_->prompter.warn(error.what());
        return std::nullopt;
    }
}

void CkivoDoc::newProject() {
    // Yes here means go on and lose the changes; unlike saveModified, this question offers no
    // saving.
    if (document_.modified() && !session_->prompter.askYesNo("棋譜情報(kbq)データが未保存ですが良いですか")) {
        return;
    }
    const std::optional<std::filesystem::path> file = dialogs_.chooseFileInPhotoFolder();
    if (!file) return;
    const std::filesystem::path folder = file->parent_path();
    kivo::newProject(*session_, folder);
    // Reached only after every question and dialog has been answered, so cancelling earlier leaves
    // the open project and its lock alone. The false passed to setPath makes the first save go
    // through saveAs.
    lock_.release();
    setPath(proposedDocumentPath(folder), false);
    proposeDetectedBaseIpp(*session_);
}

namespace {

// A new folder beside the video named after it: "match", or "match-2" and on when a run
// before made that one.
std::filesystem::path unusedFolderBeside(const std::filesystem::path& video) {
    const std::filesystem::path first = video.parent_path() / video.stem();
    std::error_code error;
    std::filesystem::path candidate = first;
    // With an error code, exists returns false on failure instead of throwing, so a folder that
    // cannot be examined ends the search.
    for (int n = 2; std::filesystem::exists(candidate, error); ++n) {
        // Starting again from the plain name gives "match-3" after "match-2", not "match-2-3".
        candidate = first;
        candidate += "-" + std::to_string(n);
    }
    return candidate;
}

}  // namespace

void CkivoDoc::newProjectFromVideo() {
    if (document_.modified() && !session_->prompter.askYesNo("棋譜情報(kbq)データが未保存ですが良いですか")) {
        return;
    }
    const std::optional<std::filesystem::path> video = dialogs_.chooseVideo();
    if (!video) return;
    const std::optional<std::filesystem::path> folder = dialogs_.chooseFramesFolder(unusedFolderBeside(*video));
    if (!folder) return;
    const std::optional<FrameChoice> choice = dialogs_.chooseFrames();
    if (!choice) return;
    QProgressDialog progress("動画から画像を書き出しています", "キャンセル", 0, 0, dialogOwner_);
    progress.setObjectName("videoProgress");
    progress.setWindowTitle("動画から新規作成");
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    // Still frames leave most hands out before any analysis; an interval takes what a
    // shaky video does not keep still.
    FrameExtractionOptions options;
    options.stillOnly = choice->stillOnly;
    options.everySeconds = choice->everySeconds;
    // The callback runs during extraction and stops it by returning false. A total of 0 leaves the
    // bar as a busy indicator, and min holds the value at the maximum if more frames are read than
    // announced: 103 of 100 shows 100. Without processEvents a click on cancel would not be
    // noticed.
    const FrameExtraction result = extractFrames(*video, *folder, options, [&progress](int read, int total) {
        progress.setMaximum(total);
        progress.setValue(total > 0 ? std::min(read, total) : 0);
        QCoreApplication::processEvents();
        return !progress.wasCanceled();
    });
    progress.close();
    if (result.cancelled) return;
    if (!result.problem.empty()) session_->prompter.warn(result.problem);
    // Images already in the folder count too, so a repeated run that writes nothing new still
    // makes the project. A reported problem does not prevent that either, as long as there is at
    // least one image.
    if (result.written + result.alreadyThere == 0) {
        // If a problem was reported, the user has just seen it, so no second message follows.
        if (result.problem.empty()) {
            session_->prompter.warn(options.stillOnly ? "静止した場面が見つからず、写真を1枚も書き出せませんでした。"
                                                       "一定の間隔で書き出してください"
                                                     : "写真を1枚も書き出せませんでした");
        }
        return;
    }
    kivo::newProject(*session_, *folder);
    lock_.release();
    setPath(proposedDocumentPath(*folder), false);
    proposeDetectedBaseIpp(*session_);
}

// True means the caller may replace the project. A failed save returns false just like Cancel, and
// so does leaving the file dialog that save opens for a project without a file.
bool CkivoDoc::saveModified() {
    if (!document_.modified()) return true;
    switch (session_->prompter.ask(PromptKind::YesNoCancel, title().toStdString() + " への変更を保存しますか?")) {
        case PromptAnswer::Yes: return save();
        case PromptAnswer::No: return true;
        default: return false;
    }
}

bool CkivoDoc::openWithDialog() {
    if (!saveModified()) return false;
    const std::optional<std::filesystem::path> file = dialogs_.chooseProjectToOpen();
    return file && open(*file);
}

// Asks nothing about unsaved changes; openWithDialog and startLiveProject call saveModified before
// coming here.
bool CkivoDoc::open(const std::filesystem::path& given) {
    // A project named relative to the working folder ("kivo game.kbq") is kept by its full
    // path: its folder is the photo folder, and the recent-file list must find it again.
    const std::filesystem::path file = std::filesystem::absolute(given).lexically_normal();
    return takeUnderLock(file, [this, &file] { return openProject(*session_, file); });
}

// The lock is taken before act touches the file, and path and lock change only after act succeeds.
// Until then lock_ still holds the former project's lock, unless the same file is being reopened
// or saved.
bool CkivoDoc::takeUnderLock(const std::filesystem::path& file, const std::function<bool()>& act) {
    std::optional<ProjectLock> lock = lockOrWarn(file);
    if (!lock) return false;
    if (!act()) {
        // The project open here stays as it was, with its own lock.
        if (file == path_) lock_ = std::move(*lock);
        return false;
    }
    lock_ = std::move(*lock);
    setPath(file, true);
    emit opened(QString::fromStdString(file.string()));
    return true;
}

bool CkivoDoc::startLiveProject(const std::filesystem::path& folder) {
    if (!saveModified()) return false;
    std::filesystem::path file = proposedDocumentPath(folder);
    // Appending keeps dots in the name: "game.1" becomes "game.1.kbq", where replacing the
    // extension would give "game.kbq".
    file += ".kbq";
    if (std::filesystem::exists(file)) return open(file);
    std::optional<ProjectLock> lock = lockOrWarn(file);
    if (!lock) return false;
    kivo::newProject(*session_, folder, {});
    lock_ = std::move(*lock);
    // Marked as having a file although none has been written here, so that save writes to this
    // path without opening a dialog.
    setPath(file, true);
    return true;
}

bool CkivoDoc::save() {
    if (!hasFile_) return saveAs();
    return saveProject(document_, session_->prompter, path_);
}

bool CkivoDoc::saveAs() {
    std::filesystem::path proposed = path_;
    // The path proposed by New carries no extension: "match" is offered as "match.kbq", while an
    // opened "match.kbq" stays as it is.
    if (!proposed.empty() && proposed.extension() != ".kbq") proposed += ".kbq";
    const std::optional<std::filesystem::path> chosen = dialogs_.chooseProjectToSave(proposed);
    if (!chosen) return false;
    const std::filesystem::path file = std::filesystem::absolute(*chosen).lexically_normal();
    return takeUnderLock(file, [this, &file] { return saveProject(document_, session_->prompter, file); });
}

void CkivoDoc::exportSgf() {
    if (!checkExportable(document_, session_->prompter)) return;
    const std::optional<std::filesystem::path> out =
        dialogs_.chooseSgfToSave(document_.photoFolder / proposedSgfName(document_.photoFolder));
    if (!out) return;
    exportSgfTo(*session_, *out);
}

void CkivoDoc::showGameInfo() {
    CEditDlg dialog(document_.gameInfo, dialogOwner_);
    if (dialog.exec() != QDialog::Accepted) return;
    // The document is written only after the dialog is accepted, so cancelling leaves the game
    // information and the modified flag unchanged.
    dialog.storeInto(document_.gameInfo);
    document_.markModified();
    displayPosition(*session_, 1);
}

void CkivoDoc::showPhotoFolder() { kivo::showPhotoFolder(*session_); }

}  // namespace kivo
