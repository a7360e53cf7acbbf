/*
 * Drives the selection, game information, abort/ignore and IPP dialogs through their widgets, then
 * checks the lists and edits, the texts given to the scripted prompter and the state left behind.
 * Where a call blocks or runs long, a zero-delay timer is queued beforehand, and its lambda acts
 * from inside the event processing of that call. The IPP tests share the working IPP in
 * session.ippEditing with the dialog, so they read results back from there. Real message boxes do
 * not pass through the prompter and have to be closed by a timer.
 */
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "app/select_processing_dialog.h"
#include "ipp_setup/base_para_dialog.h"
#include "ipp_setup/ipp_dialog_pages.h"
#include "platform/qt_abort_ignore_box.h"
#include "project/game_info_dialog.h"
#include "ui_support.h"

namespace kivo {
namespace {

using testing_support::SessionFixture;

std::vector<std::string> itemsOf(const QListWidget* list) {
    std::vector<std::string> items;
    for (int i = 0; i < list->count(); ++i) items.push_back(list->item(i)->text().toStdString());
    return items;
}

// Gives each test a project of six lines that all name the same photograph, with the base IPP set
// and the first line selected, so a selection run can start at once.
class SelectDialogTest : public testing::Test {
protected:
    void SetUp() override {
        f.photo("same.jpg", {{72, 'B'}});
        f.setBaseIpp();
        f.lines(std::vector<std::string>(6, " x   same.jpg; 0; 0,;"));
    }
    SessionFixture f;
};

TEST_F(SelectDialogTest, ReadyRunningFinished) {
    CAutoSlctDlg dialog(f.session);
    EXPECT_EQ(itemsOf(dialog.progressList()),
              (std::vector<std::string>{"この局面以降のセレクト処理を行います", "    　　　開始 / キャンセル ?"}));
    EXPECT_TRUE(dialog.closeButton()->isHidden());
    bool closedWhileRunning = true;
    // Fires while start() is still working, which is the only moment when the Running state and
    // the refused close can be seen.
    QTimer::singleShot(0, &dialog, [&] {
        EXPECT_EQ(dialog.state(), CAutoSlctDlg::State::Running);
        EXPECT_FALSE(dialog.startButton()->isEnabled());
        // close() returns false when the dialog refuses to close; the result is kept and checked
        // after the run.
        closedWhileRunning = dialog.close();
    });
    dialog.start();
    EXPECT_FALSE(closedWhileRunning);
    EXPECT_EQ(dialog.state(), CAutoSlctDlg::State::Finished);
    const std::vector<std::string> items = itemsOf(dialog.progressList());
    // Items 0 and 1 are the two ready lines checked above, so the run's own messages begin at
    // index 2.
    EXPECT_EQ(items[2], "セレクト処理 開始");
    EXPECT_EQ(items.back(), "セレクト処理 完了");
    // Six lines with the first one selected give a total of 5.
    EXPECT_EQ(items[items.size() - 2], "全画像数 5");
    EXPECT_TRUE(dialog.startButton()->isHidden());
    EXPECT_TRUE(dialog.cancelButton()->isHidden());
    EXPECT_FALSE(dialog.closeButton()->isHidden());
}

TEST_F(SelectDialogTest, CancelThenNoGoesOnAndCancelThenYesStops) {
    for (const PromptAnswer answer : {PromptAnswer::No, PromptAnswer::Yes}) {
        // A fresh fixture for each answer, so the prompter texts and the project of the first run
        // cannot affect the second.
        SessionFixture g;
        g.photo("same.jpg", {{72, 'B'}});
        g.setBaseIpp();
        g.lines(std::vector<std::string>(6, " x   same.jpg; 0; 0,;"));
        g.prompter.queue(answer);
        CAutoSlctDlg dialog(g.session);
        // The click arrives during the run; the queued answer then decides whether the run goes on
        // or stops.
        QTimer::singleShot(0, &dialog, [&] { dialog.cancelButton()->click(); });
        dialog.start();
        EXPECT_EQ(g.prompter.texts(), std::vector<std::string>{"セレクト処理を中断しますか"});
        const std::vector<std::string> items = itemsOf(dialog.progressList());
        if (answer == PromptAnswer::Yes) {
            EXPECT_EQ(items.back(), "セレクト処理 中止");
            // The total belongs to a completed run, so a stopped one must not show it.
            EXPECT_EQ(std::count(items.begin(), items.end(), "全画像数 5"), 0);
        } else {
            EXPECT_EQ(items.back(), "セレクト処理 完了");
        }
    }
}

TEST(SelectDialogStopTest, ARunStoppedByAnUnsetIppSaysSo) {
    SessionFixture g;
    g.photo("same.jpg", {{72, 'B'}});
    g.setBaseIpp();
    // Only IPP 0 is set, so the 9 in the second line has no IPP behind it and the run stops there
    // with a message.
    g.lines({" x   same.jpg; 0; 0,;", " x   same.jpg; 9; 0,;", " x   same.jpg; 0; 0,;"});
    CAutoSlctDlg dialog(g.session);
    dialog.show();
    QTest::mouseClick(dialog.startButton(), Qt::LeftButton);
    EXPECT_EQ(g.prompter.texts(),
              std::vector<std::string>{"same.jpg のIPP番号 9 は設定されていないため、セレクト処理を中止しました"});
    EXPECT_EQ(itemsOf(dialog.progressList()).back(), "セレクト処理 中止");
}

TEST(SelectDialogStopTest, AnUnreadablePhotographIsNamedAndTheRunGoesOn) {
    SessionFixture g;
    g.photo("same.jpg", {{72, 'B'}});
    g.setBaseIpp();
    // gone.jpg is never written to the folder. Unlike an unset IPP, this raises no prompt: the
    // name goes into the progress list and the run reaches its end.
    g.lines({" x   same.jpg; 0; 0,;", " x   gone.jpg; 0; 0,;", " x   same.jpg; 0; 0,;"});
    CAutoSlctDlg dialog(g.session);
    dialog.show();
    QTest::mouseClick(dialog.startButton(), Qt::LeftButton);
    EXPECT_TRUE(g.prompter.texts().empty());
    const std::vector<std::string> items = itemsOf(dialog.progressList());
    EXPECT_NE(std::find(items.begin(), items.end(), "読み込めない画像 1 枚: gone.jpg"), items.end());
    EXPECT_EQ(items.back(), "セレクト処理 完了");
}

TEST(GameInfoDialogTest, OkParsing) {
    GameInfo info;
    info.result = 3;
    // An empty date makes the dialog show today's date.
    info.date = "";
    CEditDlg dialog(info);
    EXPECT_EQ(dialog.resultBox()->currentText(), "白勝");
    EXPECT_EQ(dialog.handicapBox()->currentText(), "互先");
    EXPECT_EQ(dialog.komiEdit()->text(), "6.5");
    EXPECT_EQ(dialog.dateEdit()->date(), QDate::currentDate());

    // A choice from the list sets the komi; typing does not.
    dialog.handicapBox()->setCurrentIndex(1);
    // setCurrentIndex() does not emit activated(), which QComboBox keeps for a choice by the user,
    // so the test emits it to stand for that choice.
    emit dialog.handicapBox()->activated(1);
    EXPECT_EQ(dialog.komiEdit()->text(), "0.0");
    // The box itself still stands at index 1 here; the komi follows the index carried by the
    // signal.
    emit dialog.handicapBox()->activated(0);
    EXPECT_EQ(dialog.komiEdit()->text(), "6.5");

    dialog.blackEdit()->setText("本因坊秀策");
    dialog.dateEdit()->setDate(QDate(2024, 5, 1));
    dialog.handicapBox()->setEditText("2子");
    dialog.komiEdit()->setText("abc");
    dialog.marginEdit()->setText("2.5");
    // Starts from a default GameInfo, so the values checked below come from the dialog and not
    // from info.
    GameInfo stored;
    dialog.storeInto(stored);
    EXPECT_EQ(stored.blackPlayer, "本因坊秀策");
    EXPECT_EQ(stored.date, "2024-05-01");
    // "2子" has a half-width digit and matches no handicap, which is stored as -1.
    EXPECT_EQ(stored.handicap, -1);
    // Text that is not a number is stored as a komi of 0 rather than keeping the earlier 6.5.
    EXPECT_FLOAT_EQ(stored.komi, 0.0f);
    EXPECT_EQ(stored.result, 3);
    EXPECT_FLOAT_EQ(stored.margin, 2.5f);

    dialog.handicapBox()->setEditText("４子");
    dialog.resultBox()->setEditText("---");
    dialog.storeInto(stored);
    EXPECT_EQ(stored.handicap, -1);
    EXPECT_EQ(stored.result, -1);
    // The match is on the exact text: this entry needs its trailing space, and without it the same
    // words gave -1 above.
    dialog.handicapBox()->setEditText("４子 ");
    dialog.storeInto(stored);
    EXPECT_EQ(stored.handicap, 4);
}

// Types text as the keyboard would, one character (or surrogate pair) per key.
void typeText(QWidget* target, const QString& text) {
    for (int i = 0; i < text.size(); ++i) {
        // A surrogate pair has to arrive in one event, because half of it is no character. For
        // "名😀", three code units long, this sends one unit and then two, and the step at the end
        // of the loop skips the second half.
        const int length = text[i].isHighSurrogate() ? 2 : 1;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text.mid(i, length));
        QApplication::sendEvent(target, &press);
        i += length - 1;
    }
}

TEST(GameInfoDialogTest, EditsRefuseWhatTheFileCannotHold) {
    CEditDlg dialog(GameInfo{});
    QLineEdit* black = dialog.blackEdit();
    black->setFocus();
    typeText(black, "//");
    // The second slash is refused as it is typed, while a single one is allowed.
    EXPECT_EQ(black->text(), "/");
    black->clear();
    typeText(black, QString::fromUtf8("名😀"));
    // The emoji has no CP932 code, so the key is dropped and the text before it stays.
    EXPECT_EQ(black->text(), "名");
    black->clear();
    typeText(black, QString(60, QChar(0x540D)));  // 名: two bytes each in CP932
    // Of the 60 characters typed 50 are kept, which is 100 bytes in CP932.
    EXPECT_EQ(black->text().size(), 50);
}

TEST(GameInfoDialogTest, TypedHandicapStandsAsTyped) {
    struct Case {
        const char* typed;
        int stored;
    };
    // The entries differ in their exact text: "５子" matches without a trailing space, while "４子"
    // does not, and "５" alone is not enough.
    for (const Case c : {Case{"４子", -1}, Case{"５", -1}, Case{"５子", 5}}) {
        CEditDlg dialog(GameInfo{});
        dialog.show();
        QLineEdit* edit = dialog.handicapBox()->lineEdit();
        edit->setFocus();
        edit->selectAll();
        // The box opens with a handicap already shown, which has to go before typing.
        QTest::keyClick(edit, Qt::Key_Delete);
        typeText(edit, QString::fromUtf8(c.typed));
        GameInfo stored;
        dialog.storeInto(stored);
        // An editable QComboBox completes inline by default, which could turn "５" into "５子"; the
        // text must stay as typed.
        EXPECT_EQ(dialog.handicapBox()->currentText().toStdString(), c.typed);
        EXPECT_EQ(stored.handicap, c.stored) << c.typed;
    }
}

TEST(AbortIgnoreBoxTest, OneLineMessageLayout) {
    CAbortIgnoreMsgBox box("a.jpgの第1手で石色(白)と手番(黒のはず)が不一致");
    const int th = box.text()->height();
    // The sizes below hold for a text lower than the 32-pixel icon, so this is checked first.
    ASSERT_LT(th, 32);
    EXPECT_EQ(box.height(), 94);
    // The 68 covers the icon's left margin of 12, its width of 32 and 24 more pixels of spacing.
    EXPECT_EQ(box.width(), box.text()->width() + 68);
    EXPECT_EQ(box.icon()->geometry(), QRect(12, 12, 32, 32));
    EXPECT_EQ(box.abortButton()->y(), th + 24);
    EXPECT_EQ(box.ignoreButton()->x() - box.abortButton()->x(), 90);
    // exec() blocks until a button is pressed, so the click is queued before it.
    QTimer::singleShot(0, &box, [&] { box.ignoreButton()->click(); });
    EXPECT_EQ(box.exec(), CAbortIgnoreMsgBox::kIgnore);
}

// Puts a flat photograph and its identity IPP straight into the editing state, so a dialog can be
// built without a project line or a detected board.
class IppDialogTest : public testing::Test {
protected:
    void SetUp() override {
        f.session.ippEditing.photo = testing_support::flatBoardPhoto({{72, 'B'}});
        f.session.ippEditing.workIpp = testing_support::identityIpp();
    }
    SessionFixture f;
};

TEST_F(IppDialogTest, PagesTitleAndGridPreviewSwitching) {
    CBaseParaDlg dialog(f.session, IppDialogMode::ChangeAdditional);
    EXPECT_EQ(dialog.windowTitle(), "【変更】追加IPP設定");
    ASSERT_EQ(dialog.tabs()->count(), 4);
    EXPECT_EQ(dialog.tabs()->tabText(2), "スレッショルド設定");
    dialog.tabs()->setCurrentIndex(1);
    EXPECT_EQ(f.session.ippEditing.dialogTab, 1);
    // Copying a cv::Mat shares its pixels, so clone() is needed to keep this picture when the
    // preview is drawn again.
    const cv::Mat withCells = f.windows.image(BoardWindow::Current).clone();
    dialog.tabs()->setCurrentIndex(3);
    // The stored tab is not the index of the page: page 1 is kept as 1, but page 3 as 0.
    EXPECT_EQ(f.session.ippEditing.dialogTab, 0);
    // NORM_INF is the largest difference of a single value, so 0 means identical pictures and
    // anything above it a visible change.
    EXPECT_GT(cv::norm(withCells, f.windows.image(BoardWindow::Current), cv::NORM_INF), 0);
    dialog.tabs()->setCurrentIndex(1);
    EXPECT_EQ(cv::norm(withCells, f.windows.image(BoardWindow::Current), cv::NORM_INF), 0);
    dialog.gridPage()->button(GridButton::Up)->click();
    EXPECT_EQ(f.session.ippEditing.workIpp.offsetY, -1);
    dialog.gridPage()->resetButton()->click();
    EXPECT_EQ(f.session.ippEditing.workIpp.offsetY, 0);
}

TEST_F(IppDialogTest, ThresholdsOutOfRangeAreResetWhenLeavingThePage) {
    CBaseParaDlg dialog(f.session, IppDialogMode::ChangeBase);
    dialog.tabs()->setCurrentIndex(2);
    // The range is 1 to 150, so 0 is invalid; setText() alone does not reset it, leaving the page
    // does.
    dialog.thresholdPage()->edit(3)->setText("0");
    // Closes a modal box if one is open at that moment, so that it cannot hold up the test.
    QTimer::singleShot(0, [] {
        if (QWidget* box = QApplication::activeModalWidget()) box->close();
    });
    dialog.tabs()->setCurrentIndex(0);
    EXPECT_EQ(f.prompter.texts(), std::vector<std::string>{"設定範囲外の設定値をリセットしました"});
    EXPECT_EQ(dialog.thresholdPage()->edit(3)->text(), "150");
    EXPECT_EQ(f.session.ippEditing.workIpp.blackLevel, 150);
}

// Closes every message box that opens while it lives and keeps its text.
class BoxCloser {
public:
    BoxCloser() {
        // A message box runs its own event loop, in which this timer keeps ticking, so the box is
        // closed from within. Other modal widgets fail the cast and are left alone. The timer is a
        // member, so the connection ends with the object that the lambda points to.
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                texts.push_back(box->text().toStdString());
                box->done(QMessageBox::Ok);
            }
        });
        // Must be running before the action that opens a box, because that action does not return
        // until the box is closed.
        timer_.start(10);
    }
    std::vector<std::string> texts;

private:
    QTimer timer_;
};

TEST_F(IppDialogTest, MovingBetweenInvalidEditsReportsOnce) {
    CBaseParaDlg dialog(f.session, IppDialogMode::ChangeBase);
    dialog.show();
    // Focus changes reach the edits only in an active window, and they are what this test depends
    // on.
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    dialog.tabs()->setCurrentIndex(2);
    QLineEdit* a = dialog.thresholdPage()->edit(0);
    QLineEdit* d = dialog.thresholdPage()->edit(3);
    a->setText("0");
    d->setText("0");
    // The focus starts in the first edit, so the click on the other one makes it lose focus and be
    // validated.
    a->setFocus();
    BoxCloser boxes;
    QTest::mouseClick(d, Qt::LeftButton);
    // Leaves time for about twenty ticks of the closer, so a second box, raised as the focus moves
    // on, would be caught too.
    QTest::qWait(200);
    // 5 to 200 is the range of the edit being left; the one clicked has 1 to 150 and must stay
    // unreported.
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"5 から 200 までの整数を入力してください。"});
}

TEST_F(IppDialogTest, OkReportsAnInvalidValueAgainAndPutsItBackSilently) {
    CBaseParaDlg dialog(f.session, IppDialogMode::ChangeBase);
    dialog.show();
    dialog.tabs()->setCurrentIndex(2);
    dialog.thresholdPage()->edit(3)->setText("0");
    BoxCloser boxes;
    QTest::mouseClick(dialog.findChild<QPushButton*>("okButton"), Qt::LeftButton);
    QTest::qWait(50);
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"1 から 150 までの整数を入力してください。"});
    // The reset notice that appears on changing pages must not follow here: the box has already
    // reported the value.
    EXPECT_TRUE(f.prompter.texts().empty());
    EXPECT_EQ(f.session.ippEditing.workIpp.blackLevel, 150);
}

TEST_F(IppDialogTest, GammaResetOnlyWhenTheIppWasSetBefore) {
    {
        // The scope destroys this dialog before the working IPP is replaced, so the second dialog
        // is built on the new state.
        CBaseParaDlg change(f.session, IppDialogMode::ChangeBase);
        EXPECT_TRUE(change.findChild<QPushButton*>("gammaResetButton")->isEnabled());
    }
    f.session.ippEditing.workIpp = IppParams();  // a new base IPP: no corners yet
    CBaseParaDlg fresh(f.session, IppDialogMode::NewBase);
    EXPECT_FALSE(fresh.findChild<QPushButton*>("gammaResetButton")->isEnabled());
}

TEST_F(IppDialogTest, SystemValuesReachTheIppOnlyOnOk) {
    f.session.ippEditing.workIpp.intrusionCount = 30;
    {
        CBaseParaDlg dialog(f.session, IppDialogMode::ChangeBase);
        dialog.thresholdPage()->findChild<QPushButton*>("systemValuesButton")->click();
        // The button changes only the edits, so after reject() the working IPP still holds 30, and
        // accept() below brings in the system value 12.
        dialog.reject();
        EXPECT_EQ(f.session.ippEditing.workIpp.intrusionCount, 30);
    }
    CBaseParaDlg dialog(f.session, IppDialogMode::ChangeBase);
    dialog.thresholdPage()->findChild<QPushButton*>("systemValuesButton")->click();
    dialog.accept();
    EXPECT_EQ(f.session.ippEditing.workIpp.intrusionCount, 12);
}

TEST_F(IppDialogTest, GammaPageClampsAndPreviews) {
    f.session.ippEditing.workIpp.setGamma(500);
    CBaseParaDlg dialog(f.session, IppDialogMode::ChangeBase);
    // 500 is above the top of the range; once the dialog is built, both the slider and the working
    // IPP stand at 300.
    EXPECT_EQ(dialog.gammaPage()->slider()->value(), 300);
    EXPECT_EQ(f.session.ippEditing.workIpp.gamma, 300);
    dialog.gammaPage()->slider()->setValue(200);
    // With 200 read as a gamma of 2.00, the entry is 255 * (64 / 255)^(1 / 2), about 127.7,
    // rounded to 128.
    EXPECT_EQ(f.session.ippEditing.workIpp.gammaLut.at<uchar>(64), 128);
    EXPECT_EQ(dialog.gammaPage()->text()->text(), "200");
}

}  // namespace
}  // namespace kivo

namespace kivo {
namespace {

// While the IPP dialog is open the board window must still take clicks: they are the
// corners.
TEST(IppDialogModalityTest, BoardWindowTakesClicksWhileTheDialogIsOpen) {
    testing_support::FrameFixture f;
    f.frame->show();
    // The click below goes to the native window, which must be on screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.frame.get()));
    Session& s = f.session();
    s.document.photoFolder = f.folder.path();
    testing_support::writeFlatBoardPhoto(f.folder.path() / "a.jpg", {{72, 'B'}});
    s.document.imageList.append(" x   a.jpg; -1;   ;");
    s.document.imageList.select(0);
    std::vector<std::string> lines;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<CBaseParaDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // Picking has to be started before a click on the board counts as a corner.
        dialog->perspectivePage()->findChild<QPushButton*>("startPickingButton")->click();
        // Through the window system, as a real click comes, so that modality applies.
        QWidget* board = f.frame->view().boardWindows().mouseWidget(BoardWindow::Current);
        QWidget* window = board->window();
        // The click is sent to the top-level window, so the point, a third of the way into the
        // board widget, is converted to that window's coordinates.
        const QPoint at = board->mapTo(window, QPoint(board->width() / 3, board->height() / 3));
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at);
        QApplication::processEvents();
        dialog->perspectivePage()->repaint();
        QApplication::processEvents();  // the click is handled just after the paint
        lines = itemsOf(dialog->perspectivePage()->cornerList());
        // Ends the dialog without adopting anything, which lets runSetBaseIpp() return; the list
        // was copied just before.
        dialog->reject();
    });
    f.frame->view().runSetBaseIpp();
    // Two lines stand ahead of the first corner, which is therefore at index 2.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2].rfind("[第1隅] : x=", 0), 0u) << lines[2];
}

}  // namespace
}  // namespace kivo
