// The file dialogs on screen.
#pragma once

#include "platform/file_dialogs.h"

class QWidget;

namespace kivo {

// Each call blocks until its dialog is closed. The owner is the only state, so the calls can come
// in any order.
class QtFileDialogs : public FileDialogs {
public:
    explicit QtFileDialogs(QWidget* owner) : owner_(owner) {}
    std::optional<std::filesystem::path> chooseFileInPhotoFolder() override;
    std::optional<std::filesystem::path> chooseProjectToOpen() override;
    std::optional<std::filesystem::path> chooseProjectToSave(const std::filesystem::path& proposed) override;
    std::optional<std::filesystem::path> chooseSgfToSave(const std::filesystem::path& proposed) override;
    std::optional<std::filesystem::path> chooseVideo() override;
    std::optional<std::filesystem::path> chooseFramesFolder(const std::filesystem::path& proposed) override;
    std::optional<FrameChoice> chooseFrames() override;
    std::optional<LiveSourceChoice> chooseLiveSource() override;

private:
    // Parent of every dialog opened here. It is not deleted by this class and has to outlive it,
    // or at least the last call.
    QWidget* owner_;
};

}  // namespace kivo
