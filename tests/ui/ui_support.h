// Shared pieces of the screen tests: a frame with scripted boxes and file dialogs and its
// settings in a temporary file.
#pragma once

#include <QSettings>
#include <deque>
#include <memory>

#include "app/main_frame.h"
#include "support/session_fixture.h"

namespace kivo::testing_support {

class ScriptedFileDialogs : public FileDialogs {
public:
    std::optional<std::filesystem::path> chooseFileInPhotoFolder() override { return next(); }
    std::optional<std::filesystem::path> chooseProjectToOpen() override { return next(); }
    std::optional<std::filesystem::path> chooseProjectToSave(const std::filesystem::path& proposed) override {
        proposals.push_back(proposed);
        return next();
    }
    std::optional<std::filesystem::path> chooseSgfToSave(const std::filesystem::path& proposed) override {
        proposals.push_back(proposed);
        return next();
    }
    std::deque<std::optional<std::filesystem::path>> answers;
    std::vector<std::filesystem::path> proposals;

private:
    std::optional<std::filesystem::path> next() {
        if (answers.empty()) return std::nullopt;
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

struct FrameFixture {
    FrameFixture()
        : folder("ui"), settings(QString::fromStdString((folder.path() / "settings.ini").string()),
                                 QSettings::IniFormat) {
        frame = std::make_unique<CMainFrame>(settings, &prompter, &dialogs);
    }
    Session& session() { return frame->view().session(); }

    TempFolder folder;
    QSettings settings;
    ScriptedPrompter prompter;
    ScriptedFileDialogs dialogs;
    std::unique_ptr<CMainFrame> frame;
};

}  // namespace kivo::testing_support
