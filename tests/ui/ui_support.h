// Shared pieces of the screen tests: a frame with scripted boxes and file dialogs and its
// settings in a temporary file.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QTest>
#include <deque>
#include <functional>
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
    std::optional<std::filesystem::path> chooseVideo() override { return next(); }
    std::optional<FrameChoice> chooseFrames() override { return frameChoice; }
    std::optional<LiveSourceChoice> chooseLiveSource() override { return liveSource; }
    std::optional<LiveSourceChoice> liveSource;
    std::optional<FrameChoice> frameChoice = FrameChoice();
    std::optional<std::filesystem::path> chooseFramesFolder(const std::filesystem::path& proposed) override {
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

// Runs the event loop until condition holds; false after timeoutMs. QTRY_VERIFY cannot serve:
// outside a QtTest run its failure only returns from the test, which then passes.
inline bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 5000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs) return false;
        QTest::qWait(20);
    }
    return true;
}

// Opens the menu whose title starts with title by a click on the menu bar, and gives it once
// it shows; nullptr when it does not.
inline QMenu* openMenu(QMainWindow& window, const QString& title) {
    QMenuBar* bar = window.menuBar();
    for (QAction* entry : bar->actions()) {
        if (!entry->text().startsWith(title)) continue;
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(entry).center());
        if (waitUntil([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; })) {
            return qobject_cast<QMenu*>(QApplication::activePopupWidget());
        }
    }
    return nullptr;
}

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
