#include "platform/qt_file_dialogs.h"

#include <QFileDialog>

namespace kivo {

namespace {

constexpr const char* kProjectFilter = "kivoファイル(.kbq) (*.kbq)";

std::optional<std::filesystem::path> chosen(const QString& file) {
    if (file.isEmpty()) return std::nullopt;
    return std::filesystem::path(file.toStdString());
}

std::optional<std::filesystem::path> withExtension(std::optional<std::filesystem::path> file,
                                                   const char* extension) {
    if (file && file->extension() != extension) *file += extension;
    return file;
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
    return withExtension(chosen(QFileDialog::getSaveFileName(
                             owner_, "名前を付けて保存", QString::fromStdString(proposed.string()),
                             kProjectFilter)),
                         ".kbq");
}

std::optional<std::filesystem::path> QtFileDialogs::chooseSgfToSave(const std::filesystem::path& proposed) {
    return withExtension(chosen(QFileDialog::getSaveFileName(
                             owner_, "棋譜生成", QString::fromStdString(proposed.string()), "sgf (*.sgf)")),
                         ".sgf");
}

}  // namespace kivo
