/*
 * Asks the user for paths and settings in modal dialogs, one per call, and turns each result into
 * an optional that is empty when nothing was chosen. Plain questions use Qt's ready-made file
 * dialogs; saving and the frames folder configure a QFileDialog by hand, and the frame and live
 * source questions build small forms. No choice is remembered between calls, and nothing is
 * created or written here: the caller gets only the answer.
 */
#include "platform/qt_file_dialogs.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kivo {

namespace {

constexpr const char* kProjectFilter = "kivoファイル(.kbq) (*.kbq)";

// Qt reports a cancelled file dialog as an empty string, which becomes nullopt here, so callers
// have a single test for cancelling.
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
    // The suffix is given without its dot: "game" comes back as "game.kbq" when extension is
    // "kbq".
    dialog.setDefaultSuffix(extension);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return chosen(dialog.selectedFiles().front());
}

}  // namespace

std::optional<std::filesystem::path> QtFileDialogs::chooseFileInPhotoFolder() {
    // No filter is set because any file will do. ReadOnly keeps the user from renaming, deleting
    // or creating entries from within the dialog.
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
    // The two filters are separated by ";;". The first is the one shown at the start; the second
    // lets the user reach a video with another extension.
    return chosen(QFileDialog::getOpenFileName(owner_, "動画を開く", QString(),
                                               "動画 (*.mp4 *.MP4 *.mov *.MOV *.mkv *.MKV *.avi *.AVI *.m4v *.webm);;"
                                               "すべてのファイル (*)"));
}

std::optional<std::filesystem::path> QtFileDialogs::chooseFramesFolder(const std::filesystem::path& proposed) {
    // A folder that does not exist yet is the usual answer, so the name is typed, not picked.
    QFileDialog dialog(owner_, "画像を書き出すフォルダ", QString::fromStdString(proposed.string()));
    dialog.setObjectName("framesFolderDialog");
    // Save mode with AnyFile accepts a name that does not exist, which a folder picker would
    // refuse.
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Naming an existing folder replaces nothing at this point, so the overwrite question would
    // mislead.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return chosen(dialog.selectedFiles().front());
}

std::optional<FrameChoice> QtFileDialogs::chooseFrames() {
    // The dialog lives on the stack and is the parent of the widgets made below, so they are
    // deleted with it on every return path.
    QDialog dialog(owner_);
    dialog.setObjectName("frameChoiceDialog");
    dialog.setWindowTitle("動画から新規作成");
    // Radio buttons with the same parent exclude each other by default, so no button group is
    // needed and reading one of them tells the choice.
    auto* still = new QRadioButton("静止した場面だけ (手が写っている場面を除きます)", &dialog);
    auto* interval = new QRadioButton("一定の間隔で", &dialog);
    auto* seconds = new QDoubleSpinBox(&dialog);
    still->setObjectName("stillChoice");
    interval->setObjectName("intervalChoice");
    seconds->setObjectName("secondsChoice");
    // The box clamps to this range, so the interval can never be zero or negative.
    seconds->setRange(0.1, 3600.0);
    seconds->setDecimals(1);
    // The starting value comes from the struct's own default, so the form and the code that builds
    // a FrameChoice directly agree.
    seconds->setValue(FrameChoice().everySeconds);
    seconds->setSuffix(" 秒ごと");
    still->setChecked(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Cancel)->setText("キャンセル");
    // A button box only emits signals; without these two connections neither button would end
    // exec().
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel("動画のどのフレームを写真にしますか", &dialog));
    layout->addWidget(still);
    auto* row = new QHBoxLayout;
    row->addWidget(interval);
    row->addWidget(seconds);
    layout->addLayout(row);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    // The interval is returned even when still frames were chosen: pressing OK at once gives
    // stillOnly true and everySeconds 2.0.
    return FrameChoice{still->isChecked(), seconds->value()};
}

std::optional<LiveSourceChoice> QtFileDialogs::chooseLiveSource() {
    QDialog dialog(owner_);
    dialog.setObjectName("liveSourceDialog");
    dialog.setWindowTitle("ライブ記録");
    auto* source = new QLineEdit(&dialog);
    source->setObjectName("liveSource");
    source->setPlaceholderText("写真が届くフォルダ、カメラ (/dev/video0) または http:// rtsp:// のアドレス");
    auto* folder = new QLineEdit(&dialog);
    folder->setObjectName("liveFolder");
    folder->setPlaceholderText("カメラやストリームの写真を置くフォルダ");
    auto* browse = new QPushButton("フォルダを選ぶ...", &dialog);
    // The captures stay valid because the dialog and its source field outlive the click; exec()
    // runs inside this function.
    QObject::connect(browse, &QPushButton::clicked, &dialog, [&dialog, source] {
        const QString chosen = QFileDialog::getExistingDirectory(&dialog, "写真が届くフォルダ");
        // Cancelling the picker leaves what was already typed. The picked folder goes into the
        // source field, not into the folder field below it.
        if (!chosen.isEmpty()) source->setText(chosen);
    });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Cancel)->setText("キャンセル");
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel("記録する対局の写真はどこから届きますか", &dialog));
    auto* row = new QHBoxLayout;
    row->addWidget(source);
    row->addWidget(browse);
    layout->addLayout(row);
    layout->addWidget(folder);
    layout->addWidget(buttons);
    // OK with a blank or all-space source counts as a cancel, so a returned choice always has a
    // source.
    if (dialog.exec() != QDialog::Accepted || source->text().trimmed().isEmpty()) return std::nullopt;
    // The source is stored without surrounding spaces. With "/photos/a" as source and a blank
    // second field, folder is "/photos/a" too; with "/dev/video0" and "/photos/b", each field
    // keeps its own value.
    LiveSourceChoice choice;
    choice.source = source->text().trimmed().toStdString();
    // A folder is followed where it is; a camera's frames go where the user said.
    choice.folder = folder->text().trimmed().isEmpty() ? std::filesystem::path(choice.source)
                                                       : std::filesystem::path(folder->text().trimmed().toStdString());
    return choice;
}

}  // namespace kivo
