// The main window: the menus, the status bar, the remembered placement, the recent
// files, dropped project files, and the question before a modified project is closed.
#pragma once

#include <QMainWindow>
#include <QStringList>
#include <map>
#include <memory>

#include "app/kivo_document.h"
#include "app/kivo_view.h"
#include "platform/qt_file_dialogs.h"
#include "platform/qt_prompter.h"

class QAction;
class QMenu;
class QSettings;

namespace kivo {

class IppDialog;
class LiveRecording;
class ReviewPanel;

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    // settings: where the placement and the recent files live (a test passes its own).
    CMainFrame(QSettings& settings, Prompter* prompter = nullptr, FileDialogs* dialogs = nullptr);
    ~CMainFrame() override;

    CkivoView& view() { return *view_; }
    CkivoDoc& document() { return *document_; }
    QAction* action(int commandId) const;
    ReviewPanel& reviewPanel() { return *reviewPanel_; }
    // Updates every command's enabled state, as the menus do when they open.
    void updateCommandStates();
    void restorePlacement();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void buildMenus();
    QAction* addCommand(QMenu* menu, int id, const QString& text, const QString& prompt,
                        const std::function<void()>& handler);
    void updateTitle();
    void rememberFile(const QString& file);
    void rebuildRecentMenu();
    void savePlacement();
    void runAutoRecording();
    // The review list of the project, beside the board windows where it covers neither.
    void showReviewPanel();
    void showOperationGuide();
    void startLiveRecording();

    QSettings& settings_;
    QtPrompter ownPrompter_;
    QtFileDialogs ownDialogs_;
    Prompter& prompter_;
    FileDialogs& dialogs_;
    CkivoView* view_;
    std::unique_ptr<CkivoDoc> document_;
    std::unique_ptr<IppDialog> ippDialog_;
    ReviewPanel* reviewPanel_;
    LiveRecording* live_;
    std::map<int, QAction*> actions_;
    QMenu* fileMenu_ = nullptr;
    QAction* recentSeparator_ = nullptr;
    QAction* recentPlaceholder_ = nullptr;
    QList<QAction*> recentActions_;
};

}  // namespace kivo
