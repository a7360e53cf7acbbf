/*
 * Builds the window around one document and one view, and turns menu commands, shortcut keys,
 * dropped files and the close request into calls on them. The constructor follows the
 * dependencies: the document, the view over it, the review panel and live recording that use the
 * view's session, then the menus whose handlers reach all of these. Commands are kept by id in
 * actions_, and their enabled states are recomputed when a menu opens or a key may be a shortcut.
 * The window placement and the recent files pass through the same settings object.
 */
#include "app/main_frame.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QSettings>
#include <QStatusBar>

#include "app/about_dialog.h"
#include "app/command_enabling.h"
#include "app/live_recording.h"
#include "app/navigation.h"
#include "app/review_panel.h"
#include "app/select_processing_dialog.h"
#include "command_ids.h"
#include "ipp_setup/base_para_dialog.h"
#include "ipp_setup/ipp_commands.h"
#include "moves/game_range.h"
#include "platform/screen_fit.h"

namespace kivo {

namespace {
// rememberFile cuts the stored list to this length, so the access keys of the recent items run
// from 1 to 4.
constexpr int kRecentFiles = 4;
constexpr const char* kReady = "準備完了";

constexpr const char* kOperationGuide =
    "1. ファイル → 新規作成: 写真のフォルダの画像を1枚選ぶと、フォルダの写真 (*.jpg) がすべて一覧に入ります。\n"
    "2. 編集 → ベースIPP設定: 盤の四隅の交点を左下・左上・右上・右下の順にクリックします"
    " (「自動検出」で盤を探すこともできます)。\n"
    "3. 編集 → 自動記録: 対局を自動で記録し、確認の要る画像を「要確認」に並べます。"
    "一覧の画像を選ぶとその局面へ移ります。\n"
    "    (セレクト処理と「->」で一手ずつ進めることもできます。)\n\n"
    "着手の入力と修正\n"
    "・「現局面」の交点を左クリックすると、その画像の着手に加わります。\n"
    "・Backspace: 最後の着手を取り消します。 CLR: その画像の着手をすべて消します。\n"
    "・直した画像から自動記録をやり直すと、その画像は直したまま残り、次の画像から記録されます。\n\n"
    "キー\n"
    "・← →: 前・次の SEL 画像 (「<-」「->」)   ↑ ↓: 一覧の前・次の行 (「<」「>」)\n"
    "・スペース: SEL / USL の切り替え   . (ピリオド): USL にして次へ\n\n"
    "最後に 編集 → 開始局面・終了局面 を確かめ、棋譜生成 で SGF ファイルに書き出します。";
}  // namespace

// The references prompter_ and dialogs_ bind to the caller's objects when given, else to the
// window's own. ownPrompter_ and ownDialogs_ are declared before them in the class, so they
// already exist when the references are bound.
CMainFrame::CMainFrame(QSettings& settings, Prompter* prompter, FileDialogs* dialogs)
    : settings_(settings), ownPrompter_(this), ownDialogs_(this),
      prompter_(prompter ? *prompter : ownPrompter_), dialogs_(dialogs ? *dialogs : ownDialogs_) {
    setObjectName("mainFrame");
    // One list serves both sides: the document is built on it, and the view receives the same
    // pointer. The session can only be attached afterwards, because it belongs to the view, which
    // in turn needs the document first.
    auto* list = new QtLineList(this);
    document_ = std::make_unique<CkivoDoc>(*list, dialogs_, this);
    view_ = new CkivoView(document_->document(), list, prompter_, this);
    document_->attachSession(view_->session());
    setCentralWidget(view_);
    setMinimumSize(300, 540);
    setAcceptDrops(true);
    ippDialog_ = std::make_unique<BaseParaDialogRunner>(view_);
    view_->setIppDialog(ippDialog_.get());
    connect(document_.get(), &CkivoDoc::titleChanged, this, &CMainFrame::updateTitle);
    connect(document_.get(), &CkivoDoc::opened, this, &CMainFrame::rememberFile);

    // The review list floats beside the main window, which is too narrow to share.
    reviewPanel_ = new ReviewPanel(view_->session(), this);
    addDockWidget(Qt::RightDockWidgetArea, reviewPanel_);
    reviewPanel_->setFloating(true);
    reviewPanel_->hide();
    // Needs the session and the document, and must exist before any call of updateCommandStates,
    // which asks it whether a recording is running.
    live_ = new LiveRecording(view_->session(), *document_, this);
    connect(live_, &LiveRecording::stepped, this, [this] {
        if (!view_->session().document.reviewList.empty()) showReviewPanel();
    });
    buildMenus();
    for (const char* indicator : {"CAP", "NUM", "SCRL"}) {
        auto* pane = new QLabel(indicator, this);
        pane->setEnabled(false);
        statusBar()->addPermanentWidget(pane);
    }
    // A menu item's status tip ends with an empty message, and the ready text is put back then.
    // The nested signal this causes carries a text that is not empty, so it goes no further.
    connect(statusBar(), &QStatusBar::messageChanged, this, [this](const QString& message) {
        if (message.isEmpty()) statusBar()->showMessage(kReady);
    });
    statusBar()->showMessage(kReady);
    updateTitle();
    restorePlacement();
    // Has to follow restorePlacement: the board windows are placed from the frame the main window
    // has now.
    view_->boardWindows().placeBeside(frameGeometry());
    view_->session().refreshStatusLines();
}

// The view's Session and list box refer to the document: the view goes first.
CMainFrame::~CMainFrame() { delete view_; }

// The id is the key under which action() and updateCommandStates find the item, so it must be
// unique: a second item with the same id would replace the first in actions_, and the first would
// no longer be enabled or disabled. The action is returned so that the caller can add a shortcut.
QAction* CMainFrame::addCommand(QMenu* menu, int id, const QString& text, const QString& prompt,
                                const std::function<void()>& handler) {
    QAction* action = menu->addAction(text);
    action->setData(id);
    action->setStatusTip(prompt);
    connect(action, &QAction::triggered, this, handler);
    actions_[id] = action;
    return action;
}

// Null for an id that addCommand never received; find is used so that asking does not add an entry
// to the map.
QAction* CMainFrame::action(int commandId) const {
    const auto it = actions_.find(commandId);
    return it == actions_.end() ? nullptr : it->second;
}

void CMainFrame::runAutoRecording() {
    Session& s = view_->session();
    if (!requireBaseIpp(s.document, s.prompter)) return;
    static const RunDialogTexts texts = {"自動記録", "この局面以降の対局を自動で記録します", "自動記録 開始",
                                         "自動記録 完了", "自動記録 中止", "自動記録を中断しますか"};
    const int from = std::max(s.document.imageList.current(), 0);
    RecordingSummary summary;
    // The job runs inside dialog.exec(), once the start button is clicked, so capturing the local
    // variables by reference is valid. Its return value tells the dialog whether to report the run
    // as aborted or finished.
    CAutoSlctDlg dialog(s, texts, [&](RunHost& host) {
        summary = kivo::runAutoRecording(s.document, s.prompter, from, host);
        return summary.stopped;
    }, this);
    dialog.exec();
    // Done before the test for a stopped run, so that the status lines and the slider also follow
    // what an aborted run has changed.
    s.refreshStatusLines();
    s.syncPositionSlider();
    if (summary.stopped) return;
    showReviewPanel();
}

void CMainFrame::showReviewPanel() {
    // Under "前局面", which is half the height of "現局面", else beside it or under this
    // window: where the list covers no board if the screen has room for that.
    constexpr QSize kPanelSize(380, 240);
    const QWidget* currentBoard = view_->boardWindows().windowWidget(BoardWindow::Current);
    const QWidget* previousBoard = view_->boardWindows().windowWidget(BoardWindow::Previous);
    // A board window that does not exist leaves an empty rectangle for the current board, and the
    // main window's frame in place of the previous board.
    const QRect current = currentBoard ? currentBoard->frameGeometry() : QRect();
    const QRect previous = previousBoard ? previousBoard->frameGeometry() : frameGeometry();
    const QRect frame = frameGeometry();
    // In order of preference. QRect::bottom() is the last row inside the rectangle: for a previous
    // board with top 100 and height 300 it is 399, so the panel starts at 411 and 11 rows stay
    // free between them.
    const std::vector<QRect> places = {QRect(QPoint(previous.left(), previous.bottom() + 12), kPanelSize),
                                       QRect(QPoint(previous.right() + 12, previous.top()), kPanelSize),
                                       QRect(QPoint(frame.left(), frame.bottom() + 12), kPanelSize)};
    // The geometry is set first because showEntries makes the panel visible.
    reviewPanel_->setGeometry(firstClearPlace(places, {current, previous}, availableAround(frame)));
    reviewPanel_->showEntries(view_->session().document.reviewList);
}

void CMainFrame::showOperationGuide() {
    QMessageBox guide(this);
    guide.setObjectName("operationGuide");
    guide.setWindowTitle("操作説明");
    guide.setIcon(QMessageBox::Information);
    guide.setText(kOperationGuide);
    guide.setStandardButtons(QMessageBox::Ok);
    guide.exec();
}

void CMainFrame::buildMenus() {
    // The handlers capture these local references by reference. Such a capture refers to the
    // session, document or view itself, not to the local name, so it stays valid after this
    // function has returned.
    Session& s = view_->session();
    CkivoDoc& doc = *document_;
    CkivoView& view = *view_;

    fileMenu_ = menuBar()->addMenu("ファイル(&F)");
    addCommand(fileMenu_, ids::kFileNew, "新規作成(&N)", "新しいドキュメントを作成", [&doc] { doc.newProject(); })
        ->setShortcut(QKeySequence("Ctrl+N"));
    addCommand(fileMenu_, ids::kNewFromVideo, "動画から新規作成...", "動画から画像を書き出して新しいドキュメントを作成",
               [&doc] { doc.newProjectFromVideo(); });
    addCommand(fileMenu_, ids::kLiveRecord, "ライブ記録...", "対局中に届く写真から棋譜を記録し続けます",
               [this] { startLiveRecording(); });
    addCommand(fileMenu_, ids::kStopLiveRecord, "ライブ記録を停止", "ライブ記録を終えます", [this] {
        live_->stop();
        updateCommandStates();
    });
    addCommand(fileMenu_, ids::kFileOpen, "開く(&O)...", "既存のドキュメントを開く", [&doc] { doc.openWithDialog(); })
        ->setShortcut(QKeySequence("Ctrl+O"));
    addCommand(fileMenu_, ids::kFileSave, "上書き保存(&S)", "作業中のドキュメントを上書きして保存", [&doc] { doc.save(); })
        ->setShortcut(QKeySequence("Ctrl+S"));
    addCommand(fileMenu_, ids::kFileSaveAs, "名前を付けて保存(&A)...", "作業中のドキュメントを新しい名前で保存",
               [&doc] { doc.saveAs(); });
    recentSeparator_ = fileMenu_->addSeparator();
    // Marks the place of the recent files: rebuildRecentMenu inserts them before this item, so it
    // must exist before the call below.
    recentPlaceholder_ = fileMenu_->addAction("最近使ったファイル");
    recentPlaceholder_->setEnabled(false);
    fileMenu_->addSeparator();
    addCommand(fileMenu_, ids::kAppExit, "アプリケーションの終了(&X)", "アプリケーションを終了し、ドキュメントの保存を指示",
               [this] { close(); });
    rebuildRecentMenu();

    // The specified texts of the 編集 and ジャンプ items, each with an access key beside it.
    QMenu* edit = menuBar()->addMenu("編集(&E)");
    addCommand(edit, ids::kSetBaseIpp, "ベースIPP設定(&B)", "", [&view] { view.runSetBaseIpp(); });
    addCommand(edit, ids::kSetAdditionalIpp, "追加IPP設定(&A)", "", [&view] { view.runSetAdditionalIpp(); });
    addCommand(edit, ids::kDeleteIpp, "IPP削除(&D)", "", [&s] { deleteIpp(s); });
    edit->addSeparator();
    addCommand(edit, ids::kSelectProcessing, "セレクト処理(&S)", "", [&view] { view.runSelectProcessing(); });
    addCommand(edit, ids::kAutoRecord, "自動記録(&R)", "この画像から対局を自動で記録し、要確認の画像を一覧にします",
               [this] { runAutoRecording(); });
    addCommand(edit, ids::kShowReviewList, "要確認一覧(&V)", "自動記録が確認を求めた画像の一覧を表示します",
               [this] { showReviewPanel(); });
    addCommand(edit, ids::kGameInfo, "棋譜情報(&I)", "", [&doc] { doc.showGameInfo(); });
    QMenu* start = edit->addMenu("開始局面(&T)");
    addCommand(start, ids::kSetStart, "設定(&S)", "", [&s] { setGameStart(s); });
    addCommand(start, ids::kClearStart, "解除(&C)", "", [&s] { clearGameStart(s); });
    QMenu* end = edit->addMenu("終了局面(&N)");
    addCommand(end, ids::kSetEnd, "設定(&S)", "", [&s] { setGameEnd(s); });
    addCommand(end, ids::kClearEnd, "解除(&C)", "", [&s] { clearGameEnd(s); });
    QMenu* deletion = edit->addMenu("手順削除(&M)");
    addCommand(deletion, ids::kDeleteAllMoves, "全手順削除(&A)", "", [&s] { deleteAllMoves(s); });
    addCommand(deletion, ids::kDeleteMovesFromHere, "以降の手順削除(&F)", "", [&s] { deleteMovesFromHere(s); });
    edit->addSeparator();
    addCommand(edit, ids::kExportSgf, "棋譜生成(&G)", "", [&doc] { doc.exportSgf(); });

    QMenu* jump = menuBar()->addMenu("ジャンプ(&J)");
    addCommand(jump, ids::kLastMove, "最終手へ(&L)", "", [&s] { lastMove(s); });
    addCommand(jump, ids::kJumpToStart, "開始局面へ(&S)", "", [&s] { jumpToStart(s); });
    addCommand(jump, ids::kJumpToEnd, "終了局面へ(&E)", "", [&s] { jumpToEnd(s); });
    addCommand(jump, ids::kFirstImage, "先頭画像(&F)", "Listbox先頭へ", [&s] { firstImage(s); });
    addCommand(jump, ids::kLastImage, "最終画像(&Z)", "Listbox末尾へ", [&s] { lastImage(s); });
    addCommand(jump, ids::kPreviousIpp, "前のIPP設定へ(&P)", "開始局面方向のIPP", [&s] { previousIppStart(s); });
    addCommand(jump, ids::kNextIpp, "次のIPP設定へ(&N)", "終了局面方向のIPP", [&s] { nextIppStart(s); });

    QMenu* help = menuBar()->addMenu("ヘルプ(&H)");
    addCommand(help, ids::kOperationGuide, "操作説明(&K)", "画像の選び方、着手の入力と修正の仕方", [this] {
        showOperationGuide();
    });
    addCommand(help, ids::kShowPhotoFolder, "編集対象フォルダ", "フォルダ情報", [&doc] { doc.showPhotoFolder(); });
    addCommand(help, ids::kAppAbout, "kivoについて", "プログラム情報、バージョン、著作権を表示します。", [this] {
        CAboutDlg about(this);
        about.exec();
    });

    // findChildren searches recursively, so the submenus for start, end and deletion are connected
    // too. It has to come after the last addMenu, since a menu added later would open with stale
    // states.
    for (QMenu* menu : menuBar()->findChildren<QMenu*>()) {
        connect(menu, &QMenu::aboutToShow, this, &CMainFrame::updateCommandStates);
    }
    // A shortcut key is matched against the enabled states just after ShortcutOverride:
    // bring them up to date then, as opening a menu does.
    QCoreApplication::instance()->installEventFilter(this);
}

// Installed on the application, the filter sees the events of every object in the main thread,
// including those that are not widgets, for which the cast gives null. Keys typed in other
// windows, such as floating boards or dialogs, cause no update. The event is passed on, not
// consumed.
bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget->window() == this) updateCommandStates();
    }
    return QMainWindow::eventFilter(watched, event);
}

void CMainFrame::updateCommandStates() {
    // A disabled action also ignores its shortcut key, so this loop governs the keys as well as
    // the menus.
    for (const auto& [id, action] : actions_) {
        action->setEnabled(isCommandEnabled(view_->session(), id));
    }
    // Must follow the loop, which sets these two from the session alone; whether a live recording
    // runs is known only to live_. Both ids are registered in buildMenus, so action() does not
    // return null here.
    action(ids::kLiveRecord)->setEnabled(!live_->running());
    action(ids::kStopLiveRecord)->setEnabled(live_->running());
}

void CMainFrame::startLiveRecording() {
    const std::optional<LiveSourceChoice> choice = dialogs_.chooseLiveSource();
    if (!choice) return;
    // Makes the folder independent of the working directory and removes "." and ".." steps:
    // "photos/../game" chosen in /home/u becomes /home/u/game. The normalising works on the text
    // alone and does not follow symbolic links.
    const std::filesystem::path folder = std::filesystem::absolute(choice->folder).lexically_normal();
    live_->start(choice->source, folder);
    // Reads running() again instead of assuming success, so after a failed start the start command
    // remains available.
    updateCommandStates();
}

void CMainFrame::updateTitle() { setWindowTitle(document_->title() + " - kivo"); }

// The file is removed before it is put in front, so opening it again moves it instead of listing
// it twice. From a, b, c, d, opening c gives c, a, b, d, and opening e gives e, a, b, c.
void CMainFrame::rememberFile(const QString& file) {
    QStringList files = settings_.value("Recent File List/files").toStringList();
    files.removeAll(file);
    files.prepend(file);
    while (files.size() > kRecentFiles) files.removeLast();
    settings_.setValue("Recent File List/files", files);
    rebuildRecentMenu();
}

void CMainFrame::rebuildRecentMenu() {
    for (QAction* old : recentActions_) {
        fileMenu_->removeAction(old);
        delete old;
    }
    recentActions_.clear();
    const QStringList files = settings_.value("Recent File List/files").toStringList();
    // Seen only while there are no recent files; hidden, it still serves as the insertion point
    // below.
    recentPlaceholder_->setVisible(files.isEmpty());
    for (int i = 0; i < files.size(); ++i) {
        auto* recent = new QAction(QString("&%1 %2").arg(i + 1).arg(files[i]), fileMenu_);
        recent->setStatusTip("指定のドキュメントを開く");
        // The handler keeps its own copy of the path, because files is gone when the item is
        // clicked.
        const QString file = files[i];
        connect(recent, &QAction::triggered, this, [this, file] {
            if (document_->saveModified()) document_->open(file.toStdString());
        });
        // Inserting each item before the same placeholder keeps the order of the list, newest
        // first.
        fileMenu_->insertAction(recentPlaceholder_, recent);
        recentActions_.append(recent);
    }
}

void CMainFrame::restorePlacement() {
    settings_.beginGroup("Window");
    const int left = settings_.value("left", 0).toInt();
    const int top = settings_.value("top", 0).toInt();
    const int right = settings_.value("right", 0).toInt();
    const int bottom = settings_.value("bottom", 0).toInt();
    settings_.endGroup();
    // Missing settings read as 0, so a first start has right <= left and gets the default 300 x
    // 540 at (20, 20). Stored values 100, 50, 500, 650 give a window of 400 x 600 at (100, 50).
    const QRect wanted = right <= left || bottom <= top ? QRect(20, 20, 300, 540)
                                                         : QRect(left, top, right - left, bottom - top);
    // The screens may have changed since the placement was saved, so it is fitted into the area
    // available now.
    setGeometry(fitInto(wanted, availableAround(wanted)));
}

void CMainFrame::savePlacement() {
    // For a maximized or minimized window the geometry it returns to is stored, not the one it has
    // at the moment.
    const QRect normal = isMaximized() || isMinimized() ? normalGeometry() : geometry();
    settings_.beginGroup("Window");
    settings_.setValue("left", normal.left());
    settings_.setValue("top", normal.top());
    // Left plus width, not QRect::right(), which is one less: restorePlacement subtracts left
    // again, and the window would otherwise shrink by one pixel at each start.
    settings_.setValue("right", normal.left() + normal.width());
    settings_.setValue("bottom", normal.top() + normal.height());
    settings_.setValue("show", isMaximized() ? 3 : (isMinimized() ? 2 : 1));
    settings_.endGroup();
    settings_.sync();
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    // Asked before anything is stopped or hidden: when saveModified returns false the window stays
    // open and a live recording goes on.
    if (!document_->saveModified()) {
        event->ignore();
        return;
    }
    live_->stop();
    savePlacement();
    event->accept();
    // The board windows are top-level windows of their own: while they show, closing the
    // main window would not end the program.
    view_->boardWindows().hideAll();
    reviewPanel_->hide();
    // Queued, so that quit runs from the event loop after this handler has returned.
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
    // Without accepting here, Qt would not deliver the drop. Whether the URL is a local file is
    // only tested in dropEvent.
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    // Only the first of several dropped files is considered; a web address is ignored.
    if (urls.isEmpty() || !urls.front().isLocalFile()) return;
    if (document_->saveModified()) document_->open(urls.front().toLocalFile().toStdString());
}

}  // namespace kivo
