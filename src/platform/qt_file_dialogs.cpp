#include "platform/qt_file_dialogs.h"

#include <QFileDialog>

namespace kivo {

namespace {

constexpr const char* kProjectFilter = "kivoファイル(.kbq) (*.kbq)";

std::optional<std::filesystem::path> chosen(const QString& file) {
    if (file.isEmpty()) return std::nullopt;
    return std::filesystem::path(file.toStdString());
}

// The save dialog adds the extension to a bare name itself, before it asks whether to
// replace an existing file, so the question covers the name that will be written. A name
// with any extension ("game.SGF") is kept as it is.
std::optional<std::filesystem::path> chooseToSave(QWidget* owner, const char* caption,
                                                  const std::filesystem::path& proposed, const char* filter,
                                                  const char* extension) {
    QFileDialog dialog(owner, caption, QString::fromStdString(proposed.string()), filter);
    dialog.setObjectName("saveFileDialog");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(extension);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return chosen(dialog.selectedFiles().front());
}

}  // namespace

std::optional<std::filesystem::path> QtFileDialogs::chooseFileInPhotoFolder() {
    return chosen(QFileDialog::getOpenFileName(owner_, "開く", QString(), QString(), nullptr,
                                               QFileDialog::ReadOnly));
}

std::optional<std::filesystem::path> QtFileDialogs::chooseProjectToOpen() {
    return chosen(QFileDialog::getOpenFileName(owner_, "開く", QString(), kProjectFilter));
}

std::optional<std::filesystem::path> QtFileDialogs::chooseProjectToSave(const std::filesystem::path& proposed) {
    return chooseToSave(owner_, "名前を付けて保存", proposed, kProjectFilter, "kbq");
}

std::optional<std::filesystem::path> QtFileDialogs::chooseSgfToSave(const std::filesystem::path& proposed) {
    return chooseToSave(owner_, "棋譜生成", proposed, "sgf (*.sgf)", "sgf");
}

std::optional<std::filesystem::path> QtFileDialogs::chooseVideo() {
    return chosen(QFileDialog::getOpenFileName(owner_, "動画を開く", QString(),
                                               "動画 (*.mp4 *.MP4 *.mov *.MOV *.mkv *.MKV *.avi *.AVI *.m4v *.webm);;"
                                               "すべてのファイル (*)"));
}

std::optional<std::filesystem::path> QtFileDialogs::chooseFramesFolder(const std::filesystem::path& proposed) {
    // A folder that does not exist yet is the usual answer, so the name is typed, not picked.
    QFileDialog dialog(owner_, "画像を書き出すフォルダ", QString::fromStdString(proposed.string()));
    dialog.setObjectName("framesFolderDialog");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return chosen(dialog.selectedFiles().front());
}

}  // namespace kivo
