/*
 * Creates the controls, connects them to commands on the Session it owns, and shows what the
 * Session reports back through the ViewSurface methods. Construction order matters: the check
 * boxes look up the Session only when clicked, while the Session itself needs the board windows
 * and this view. Keys arrive through an event filter on the whole application and are turned into
 * button presses. Clicks in the board windows are handled after a paint, so a repaint request also
 * drives that work.
 */
#include "app/kivo_view.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <algorithm>

#include "app/navigation.h"
#include "app/select_processing_dialog.h"
#include "command_ids.h"
#include "display/position_display.h"
#include "ipp_setup/ipp_commands.h"
#include "moves/game_range.h"
#include "moves/manual_move.h"
#include "platform/welcome_picture.h"

namespace kivo {

CkivoView::CkivoView(Document& document, QtLineList* list, Prompter& prompter, QWidget* parent)
    : QWidget(parent), imageList_(list) {
    imageList_->setParent(this);
    setObjectName("kivoView");
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    // The view takes the focus itself, because its buttons and check boxes refuse it.
    setFocusPolicy(Qt::StrongFocus);

    // Creation order of the controls: list, buttons, slider, check boxes, statics.
    clearButton_ = makeButton(ids::kClearButton, "CLR", "clearButton", "この画像の着手をすべて消します");
    selUslButton_ = makeButton(ids::kSelUslButton, "SEL / USL", "selUslButton",
                               "この画像を局面として使う (SEL) か使わない (USL) かを切り替えます (スペース)");
    nextUslButton_ = makeButton(ids::kNextUslButton, "USL->", "nextUslButton", "この画像を USL にして次へ進みます (.)");
    backButton_ = makeButton(ids::kBackButton, "<-", "backButton", "前の SEL 画像へ (←)");
    nextButton_ = makeButton(ids::kNextButton, "->", "nextButton", "次の SEL 画像へ。着手がなければ変化から導きます (→)");
    startButton_ = makeButton(ids::kStartButton, "{", "startButton", "開始局面へ");
    endButton_ = makeButton(ids::kEndButton, "}", "endButton", "終了局面へ");
    ippNextButton_ = makeButton(ids::kIppNextButton, "=:", "ippNextButton", "次の IPP 設定の画像へ");
    ippBackButton_ = makeButton(ids::kIppBackButton, ":=", "ippBackButton", "前の IPP 設定の画像へ");
    lineNextButton_ = makeButton(ids::kLineNextButton, ">", "lineNextButton", "一覧の次の行へ (↓)");
    lineBackButton_ = makeButton(ids::kLineBackButton, "<", "lineBackButton", "一覧の前の行へ (↑)");
    positionSlider_ = new QSlider(Qt::Horizontal, this);
    positionSlider_->setObjectName("positionSlider");
    positionSlider_->setRange(0, 1000);
    positionSlider_->setPageStep(50);
    changesCheck_ = makeCheck(ids::kChangesCheck, "変化点", "changesCheck", &DisplayOptions::showChanges);
    moveOrderCheck_ = makeCheck(ids::kMoveOrderCheck, "手順", "moveOrderCheck", &DisplayOptions::showMoveOrder);
    playedCheck_ = makeCheck(ids::kPlayedCheck, "既着点", "playedCheck", &DisplayOptions::showPlayed);
    gridCheck_ = makeCheck(ids::kGridCheck, "GRID", "gridCheck", &DisplayOptions::showGrid);
    // The loop goes over the addresses of the fields, so each new label is stored in its member.
    for (QLabel** label : {&statusPosition_, &statusRangeCounts_, &statusAllCounts_}) {
        *label = new QLabel(this);
        (*label)->setFrameShape(QFrame::Box);
    }
    statusPosition_->setObjectName("statusPosition");
    statusRangeCounts_->setObjectName("statusRangeCounts");
    statusAllCounts_->setObjectName("statusAllCounts");
    // "手順" and the two count lines are never placed: they keep an empty rectangle.
    for (QWidget* hidden : std::initializer_list<QWidget*>{moveOrderCheck_, statusRangeCounts_, statusAllCounts_}) {
        hidden->setGeometry(0, 0, 0, 0);
    }

    // Until a project is open the windows say what to do first; the specified background
    // image serves from then on.
    windows_ = std::make_unique<HighguiBoardWindows>(
        welcomePicture("ファイル → 新規作成 で\n写真のフォルダを選ぶか、\n\nファイル → 開く で\nプロジェクトを開いてください"));
    session_ = std::make_unique<Session>(document, prompter, *windows_, *this);

    // The handlers refer to the Session object itself, not to this local name, so they stay valid
    // as long as session_ is not replaced.
    Session& s = *session_;
    connect(imageList_, &QtLineList::userSelectionChanged, this, [&s] { onListSelectionChanged(s); });
    connect(nextButton_, &QPushButton::clicked, this, [&s] { nextSelImage(s); });
    connect(backButton_, &QPushButton::clicked, this, [&s] { previousSelImage(s); });
    connect(nextUslButton_, &QPushButton::clicked, this, [&s] { uslAndNext(s); });
    connect(selUslButton_, &QPushButton::clicked, this, [&s] { toggleSelUsl(s); });
    connect(clearButton_, &QPushButton::clicked, this, [&s] { clearMoves(s); });
    connect(startButton_, &QPushButton::clicked, this, [&s] { jumpToStart(s); });
    connect(endButton_, &QPushButton::clicked, this, [&s] { jumpToEnd(s); });
    connect(ippNextButton_, &QPushButton::clicked, this, [&s] { nextIppStart(s); });
    connect(ippBackButton_, &QPushButton::clicked, this, [&s] { previousIppStart(s); });
    connect(lineNextButton_, &QPushButton::clicked, this, [&s] { nextLine(s); });
    connect(lineBackButton_, &QPushButton::clicked, this, [&s] { previousLine(s); });
    // Qt emits actionTriggered before value() is updated, so the new place is read from
    // sliderPosition().
    connect(positionSlider_, &QSlider::actionTriggered, this,
            [this, &s] { sliderScrolled(s, positionSlider_->sliderPosition()); });
    connect(positionSlider_, &QSlider::sliderMoved, this, [&s](int position) { sliderScrolled(s, position); });

    // Installed on the application, the filter sees the keys of all its widgets; routeKey narrows
    // them down to this view.
    qApp->installEventFilter(this);
}

// Both steps come before the members are destroyed: the filter uses the buttons and the Session,
// and removing the click handler needs the Session alive.
CkivoView::~CkivoView() {
    qApp->removeEventFilter(this);
    removeClickHandler(*session_);
}

QPushButton* CkivoView::makeButton(int id, const char* caption, const char* name, const char* tip) {
    auto* button = new QPushButton(caption, this);
    button->setObjectName(name);
    button->setToolTip(tip);
    button->setProperty("controlId", id);
    // A button that took the focus on a click would draw the keyboard away from the view.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// The pointer to member picks the display flag this box controls, so one handler serves all the
// boxes. The Session does not exist yet when the box is made; the handler reaches it through this
// at click time.
QCheckBox* CkivoView::makeCheck(int id, const char* caption, const char* name, bool DisplayOptions::*option) {
    auto* check = new QCheckBox(caption, this);
    check->setObjectName(name);
    check->setProperty("controlId", id);
    check->setFocusPolicy(Qt::NoFocus);
    check->setChecked(true);
    connect(check, &QCheckBox::clicked, this, [this, check, option] {
        bool& shown = session_->view.display.*option;
        shown = !shown;
        // The box is set from the flag, not the flag from the box, so the two agree after each
        // click even if they had drifted apart. setChecked does not emit clicked, so the handler
        // is not entered again.
        check->setChecked(shown);
        displayPosition(*session_, 1);
    });
    return check;
}

// Reads the display flags from session_, so it must not run before the constructor has made the
// Session. For cx = 400 the widths are s = 40, w2 = 185, w3 = 120 and wc = 123. Two buttons of w2
// with margins and a gap of 10 fill the width exactly: 10 + 185 + 10 + 185 + 10.
void CkivoView::layoutControls(int cx, int cy) {
    const int s = std::min(cx / 10, 40);
    const int w2 = (cx - 30) / 2;
    const int w3 = (cx - 40) / 3;
    const int wc = (cx - 30) / 3;
    statusPosition_->setGeometry(10, 10, cx - 20, 26);
    changesCheck_->setGeometry(10, 46, wc, 20);
    playedCheck_->setGeometry(wc + 20, 46, wc, 20);
    // wc leaves room for the left margin and two gaps only: at cx = 400 this box runs from 276 to
    // 399, almost to the edge.
    gridCheck_->setGeometry(2 * wc + 30, 46, wc, 20);
    // The rows below are anchored to the bottom edge, so the list absorbs changes in height. It
    // ends at cy - 247, 8 pixels above the first button row, and the same gap separates the rows
    // that follow. A change to one row's height means shifting the offsets above it.
    imageList_->setGeometry(10, 80, cx - 20, cy - 327);
    lineBackButton_->setGeometry(10, cy - 239, w2, 45);
    lineNextButton_->setGeometry(w2 + 20, cy - 239, w2, 45);
    backButton_->setGeometry(10, cy - 186, w2, 65);
    nextButton_->setGeometry(w2 + 20, cy - 186, w2, 65);
    clearButton_->setGeometry(10, cy - 113, w3, 65);
    selUslButton_->setGeometry(w3 + 20, cy - 113, w3, 65);
    nextUslButton_->setGeometry(2 * w3 + 30, cy - 113, w3, 65);
    startButton_->setGeometry(10, cy - 40, s, 30);
    ippBackButton_->setGeometry(s + 20, cy - 40, s, 30);
    // The slider takes what the four small buttons leave: at cx = 400 it runs from 110 to 290, and
    // the next button starts at 300.
    positionSlider_->setGeometry(2 * s + 30, cy - 40, cx - 4 * s - 60, 30);
    ippNextButton_->setGeometry(cx - 2 * s - 20, cy - 40, s, 30);
    endButton_->setGeometry(cx - s - 10, cy - 40, s, 30);
    const DisplayOptions& display = session_->view.display;
    const std::pair<QCheckBox*, bool> checks[] = {{changesCheck_, display.showChanges},
                                                 {moveOrderCheck_, display.showMoveOrder},
                                                 {playedCheck_, display.showPlayed},
                                                 {gridCheck_, display.showGrid}};
    for (const auto& [check, shown] : checks) {
        if (shown) check->setChecked(true);
    }
}

void CkivoView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutControls(width(), height());
}

void CkivoView::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    // The click recorded by the board window is handled at this refresh, but just after the
    // paint: it may ask a question in a message box, which must not run inside painting.
    afterPaint_.schedule(this, [this] { handleViewPaint(*session_); });
    // After a click in a board window the view's keys must work at once. Only a window of
    // this program gives the focus back; another program's window keeps it.
    QWidget* active = QApplication::activeWindow();
    // activeWindow is null while another program is in front, and an open modal dialog keeps its
    // focus.
    if (QApplication::activeModalWidget() == nullptr && active && active != window()) {
        window()->activateWindow();
        setFocus();
    }
}

// setValue emits valueChanged, which is not connected here, so unless the handle is being held
// this does not come back as a scroll.
void CkivoView::setSliderPosition(int position) { positionSlider_->setValue(position); }

void CkivoView::setStatusTexts(const StatusLines& texts) {
    statusPosition_->setText(QString::fromStdString(texts.position));
    statusAllCounts_->setText(QString::fromStdString(texts.allCounts));
    statusRangeCounts_->setText(QString::fromStdString(texts.rangeCounts));
}

void CkivoView::requestRepaint() { update(); }

bool CkivoView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        return routeKey(watched, static_cast<QKeyEvent*>(event));
    }
    return QWidget::eventFilter(watched, event);
}

// Returning true consumes the key, and false lets it go on to its widget. The cast fails for
// objects that are not widgets, such as the native window a key passes first, and those events go
// through untouched. isAncestorOf stops at window borders, so keys typed in a dialog owned by the
// view are left to the dialog. The list box keeps its own keys.
bool CkivoView::routeKey(QObject* watched, QKeyEvent* key) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || (widget != this && !isAncestorOf(widget)) || widget == imageList_ ||
        imageList_->isAncestorOf(widget)) {
        return false;
    }
    const bool press = key->type() == QEvent::KeyPress;
    if (key->key() == Qt::Key_Backspace) {
        // Backspace acts on the press and has no repeat check, so holding it removes one move
        // after another. The release is consumed without effect.
        if (press) removeLastMove(*session_);
        return true;
    }
    QPushButton* button = nullptr;
    switch (key->key()) {
        case Qt::Key_Space: button = selUslButton_; break;
        case Qt::Key_Left: button = backButton_; break;
        case Qt::Key_Right: button = nextButton_; break;
        case Qt::Key_Up: button = lineBackButton_; break;
        case Qt::Key_Down: button = lineNextButton_; break;
        case Qt::Key_Period: button = nextUslButton_; break;
        default: return false;
    }
    // A held key presses the button once; it fires when the key is released.
    if (key->isAutoRepeat()) return true;
    if (press) {
        button->setDown(true);
    } else if (button->isDown()) {
        button->setDown(false);
        button->click();
    }
    return true;
}

void CkivoView::runSelectProcessing() {
    Session& s = *session_;
    // Checked before the dialog is built, so without a base setting it does not appear.
    if (!requireBaseIpp(s.document, s.prompter)) return;
    CAutoSlctDlg dialog(s, this);
    dialog.exec();
    s.refreshStatusLines();
}

void CkivoView::runSetBaseIpp() {
    // The pointer is null until setIppDialog is called, and the command does nothing until then.
    if (ippDialog_) setBaseIpp(*session_, *ippDialog_);
}

void CkivoView::runSetAdditionalIpp() {
    if (ippDialog_) setAdditionalIpp(*session_, *ippDialog_);
}

}  // namespace kivo
