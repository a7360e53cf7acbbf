/*
 * Checks the main view through synthetic Qt events: the places of its controls, its keys, its menu
 * states, its window placement and clicks on the board window. Apart from the placement test,
 * everything runs on a FrameFixture, whose session holds the image list that keys and clicks
 * change, so results are mostly read back from the list's text. A board click takes several steps:
 * the window records it in the session, the next paint of the view turns it into a move, and a
 * message box waits for the events after that paint. Tests therefore have to repaint and process
 * events in that order before looking at the outcome.
 */
#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "app/navigation.h"
#include "command_ids.h"
#include "display/position_display.h"
#include "ipp_setup/base_para_dialog.h"
#include "ui_support.h"

namespace kivo {
namespace {

using testing_support::FrameFixture;

// A name that is not found gives QRect(), which compares equal to QRect(0, 0, 0, 0).
QRect geometryOf(CkivoView& view, const char* name) {
    QWidget* widget = view.findChild<QWidget*>(name);
    return widget ? widget->geometry() : QRect();
}

TEST(ViewLayoutTest, At811By740) {
    FrameFixture f;
    CkivoView& view = f.frame->view();
    view.layoutControls(811, 740);
    // With margins and gaps of 10, the 791 usable pixels hold three buttons of 257 (3 * 257 + 20 =
    // 791) or two of 390, where halving 781 drops a pixel. In the bottom row two 40-wide buttons
    // on each side leave the slider 811 - 2 * 110 = 591.
    const std::pair<const char*, QRect> expected[] = {
        {"imageList", QRect(10, 80, 791, 413)},     {"clearButton", QRect(10, 627, 257, 65)},
        {"selUslButton", QRect(277, 627, 257, 65)}, {"nextUslButton", QRect(544, 627, 257, 65)},
        {"backButton", QRect(10, 554, 390, 65)},    {"nextButton", QRect(410, 554, 390, 65)},
        {"lineBackButton", QRect(10, 501, 390, 45)}, {"lineNextButton", QRect(410, 501, 390, 45)},
        {"startButton", QRect(10, 700, 40, 30)},    {"ippBackButton", QRect(60, 700, 40, 30)},
        {"positionSlider", QRect(110, 700, 591, 30)}, {"ippNextButton", QRect(711, 700, 40, 30)},
        {"endButton", QRect(761, 700, 40, 30)},     {"changesCheck", QRect(10, 46, 260, 20)},
        {"playedCheck", QRect(280, 46, 260, 20)},   {"gridCheck", QRect(550, 46, 260, 20)},
        {"statusPosition", QRect(10, 10, 791, 26)}, {"moveOrderCheck", QRect(0, 0, 0, 0)},
        {"statusRangeCounts", QRect(0, 0, 0, 0)},
    };
    for (const auto& [name, rect] : expected) {
        EXPECT_EQ(geometryOf(view, name), rect) << name;
    }
    // In a narrow view the small buttons shrink to 35, so the slider starts at 10 + 35 + 10 + 35 +
    // 10 = 100 and keeps 350 - 2 * 100 = 150.
    view.layoutControls(350, 740);
    EXPECT_EQ(geometryOf(view, "positionSlider"), QRect(100, 700, 150, 30));
    EXPECT_EQ(geometryOf(view, "startButton").width(), 35);
}

// Starts each test on the first of three lines: one with two moves, one marked "x" (USL) and one
// without moves. The marked line in the middle tells steps that skip USL lines from steps that
// stop on them.
class ViewKeysTest : public testing::Test {
protected:
    void SetUp() override {
        f.frame->show();
        QApplication::processEvents();
        Session& s = f.session();
        s.document.imageList.append("     a.jpg; 0; 2,  10,  11,;");
        s.document.imageList.append(" x   b.jpg; 0; 0,;");
        s.document.imageList.append("     c.jpg; 0; 0,;");
        s.document.imageList.select(0);
        f.frame->view().setFocus();
    }
    // Sends the press and the release to the given widget itself, so the caller decides whether
    // the view or the list meets the key first.
    void key(QWidget* target, Qt::Key k) {
        QTest::keyPress(target, k);
        QTest::keyRelease(target, k);
    }
    FrameFixture f;
};

TEST_F(ViewKeysTest, KeysPressTheButtons) {
    CkivoView& view = f.frame->view();
    key(&view, Qt::Key_Right);
    EXPECT_EQ(f.session().document.imageList.current(), 2);  // "->" skips the USL line
    key(&view, Qt::Key_Left);
    EXPECT_EQ(f.session().document.imageList.current(), 0);
    key(&view, Qt::Key_Down);
    EXPECT_EQ(f.session().document.imageList.current(), 1);  // ">" stops on USL lines
    key(&view, Qt::Key_Up);
    key(&view, Qt::Key_Backspace);
    // Backspace takes off the last move, 11, and the count before the moves falls from 2 to 1.
    EXPECT_EQ(f.session().document.imageList.text(0), "     a.jpg; 0; 1,  10,;");
    key(&view, Qt::Key_Space);
    EXPECT_EQ(f.session().document.imageList.text(0), " x   a.jpg; 0; 1,  10,;");
    key(&view, Qt::Key_Period);  // "USL->": stays USL, goes to the next SEL line
    EXPECT_EQ(f.session().document.imageList.current(), 2);
}

TEST_F(ViewKeysTest, TheListKeepsItsOwnKeys) {
    QtLineList* list = f.frame->view().imageList();
    list->setFocus();
    key(list, Qt::Key_Down);
    EXPECT_EQ(list->current(), 1);  // the list's own step, onto the USL line
    // The session followed the list's own step: the line just left is remembered as the previous
    // one.
    EXPECT_EQ(f.session().view.previousIndex, 0);
    key(list, Qt::Key_Up);
    ASSERT_EQ(list->current(), 0);
    // Keys the list has no use for stay with it: no move removed, no button pressed.
    for (Qt::Key k : {Qt::Key_Backspace, Qt::Key_Left, Qt::Key_Right, Qt::Key_Period}) key(list, k);
    EXPECT_EQ(f.session().document.imageList.text(0), "     a.jpg; 0; 2,  10,  11,;");
    EXPECT_EQ(list->current(), 0);
    // The lines appended directly in SetUp do not count as a change, so only one of the keys above
    // could have set this flag.
    EXPECT_FALSE(f.session().document.modified());
}

TEST(ViewChecksTest, GridCheckToggles) {
    FrameFixture f;
    QCheckBox* grid = f.frame->view().findChild<QCheckBox*>("gridCheck");
    // The grid is shown from the start, so the first click turns it off.
    grid->click();
    EXPECT_FALSE(f.session().view.display.showGrid);
    EXPECT_FALSE(grid->isChecked());
    grid->click();
    EXPECT_TRUE(f.session().view.display.showGrid);
    EXPECT_TRUE(grid->isChecked());
}

TEST(MenuEnablingTest, FollowsTheBaseIppAndTheList) {
    FrameFixture f;
    f.frame->updateCommandStates();
    EXPECT_FALSE(f.frame->action(ids::kSelectProcessing)->isEnabled());
    EXPECT_FALSE(f.frame->action(ids::kSetBaseIpp)->isEnabled());
    EXPECT_TRUE(f.frame->action(ids::kFileNew)->isEnabled());
    f.session().document.imageList.append("     a.jpg; 0; 0,;");
    // Entry 0 of the table is the base IPP; filling it and adding a line gives the commands below
    // what they need. The states change only when updateCommandStates runs again.
    f.session().document.ippTable.at(0) = testing_support::identityIpp();
    f.frame->updateCommandStates();
    EXPECT_TRUE(f.frame->action(ids::kSelectProcessing)->isEnabled());
    EXPECT_TRUE(f.frame->action(ids::kSetBaseIpp)->isEnabled());
    EXPECT_TRUE(f.frame->action(ids::kExportSgf)->isEnabled());
}


TEST(PlacementTest, FirstStartAndRestoredRectangle) {
    const testing_support::TempFolder folder("placement");
    const QString file = QString::fromStdString((folder.path() / "settings.ini").string());
    ScriptedPrompter prompter;
    testing_support::ScriptedFileDialogs dialogs;
    {
        // The settings are declared before the frame and so outlive it. Both are gone at the end
        // of this block, and the next QSettings on the same file has to find what was stored.
        QSettings settings(file, QSettings::IniFormat);
        CMainFrame frame(settings, &prompter, &dialogs);
        EXPECT_EQ(frame.geometry(), QRect(20, 20, 300, 540));
        frame.show();
        frame.setGeometry(60, 20, 420, 560);
        frame.close();
    }
    QSettings settings(file, QSettings::IniFormat);
    // The stored right edge is left plus width, 60 + 420 = 480, where QRect::right() would give
    // 479.
    EXPECT_EQ(settings.value("Window/right").toInt(), 480);
    {
        CMainFrame again(settings, &prompter, &dialogs);
        EXPECT_EQ(again.geometry(), QRect(60, 20, 420, 560));
    }
    // A placement saved on a larger screen is brought onto this one, and so are the boards.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // This rectangle begins 100 pixels inside the right edge, is 2100 wide and ends 900 below the
    // screen, so it cannot be used as stored.
    settings.setValue("Window/left", screen.right() - 100);
    settings.setValue("Window/top", 30);
    settings.setValue("Window/right", screen.right() + 2000);
    settings.setValue("Window/bottom", screen.bottom() + 900);
    CMainFrame restored(settings, &prompter, &dialogs);
    EXPECT_TRUE(screen.contains(restored.geometry())) << restored.geometry().x() << "," << restored.geometry().y();
    for (BoardWindow window : {BoardWindow::Current, BoardWindow::Previous}) {
        const QWidget* board = restored.view().boardWindows().windowWidget(window);
        ASSERT_NE(board, nullptr);
        EXPECT_TRUE(screen.contains(board->frameGeometry())) << board->frameGeometry().x() << "," << board->frameGeometry().width();
    }
}

TEST(MenuEnablingTest, ShortcutKeysUseTheStateWhenPressed) {
    FrameFixture f;
    f.frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.frame.get()));
    f.frame->updateCommandStates();  // a menu opened while the list was empty
    ASSERT_FALSE(f.frame->action(ids::kFileSave)->isEnabled());
    // The list changes without a call to updateCommandStates, so the action is still marked
    // disabled when the key arrives.
    f.session().document.imageList.append("     a.jpg; 0; 0,;");
    f.frame->view().setFocus();
    // No answer is queued, so the scripted dialog notes the proposal and returns no path, as if
    // the user had cancelled.
    QTest::keyClick(&f.frame->view(), Qt::Key_S, Qt::ControlModifier);
    // Save of a project never saved asks for a name: the key reached the command.
    EXPECT_EQ(f.dialogs.proposals.size(), 1u);

    f.session().document.imageList.clear();
    // The opposite case: Save was usable at the last key press, but the list is empty now, so the
    // count of proposals stays at 1.
    QTest::keyClick(&f.frame->view(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(f.dialogs.proposals.size(), 1u);
}

// A fixture with one photograph, the base IPP set and a move already on the line.
class BoardClickFixture : public testing::Test {
protected:
    // The photograph, the base IPP and the line must all be in place before goToLine shows the
    // line.
    void SetUp() override {
        f.frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(f.frame.get()));
        Session& s = f.session();
        s.document.photoFolder = f.folder.path();
        testing_support::writeFlatBoardPhoto(f.folder.path() / "a.jpg", {{72, 'B'}});
        s.document.ippTable.at(0) = testing_support::identityIpp();
        s.document.imageList.append("     a.jpg; 0; 1, 180,;");
        goToLine(s, 0);  // "現局面" shows the straightened board
        refresh();  // the refresh registers the board-click handler, just after the paint
        ASSERT_EQ(s.clicks.handlerSet, 1);
    }
    // repaint() paints at once; processEvents() then runs what the paint left for later, such as
    // registering the click handler or showing a message box.
    void refresh() {
        f.frame->view().repaint();
        QApplication::processEvents();
    }
    // A click at the centre of the board: intersection 180.
    void clickBoard() {
        QWidget* board = f.frame->view().boardWindows().mouseWidget(BoardWindow::Current);
        // On a 19 by 19 board the centre is row 9, column 9 counted from 0, which is 9 * 19 + 9 =
        // 180.
        QTest::mouseClick(board, Qt::LeftButton, {}, QPoint(board->width() / 2, board->height() / 2));
        QApplication::processEvents();
    }
    int movesOnLine() {
        ImageEntry entry;
        entry.parseLine(f.session().document.imageList.text(0));
        return entry.moveCount;
    }
    FrameFixture f;
};

TEST_F(BoardClickFixture, AClickInTheBoardWindowEntersAMove) {
    Session& s = f.session();
    // SetUp left 180 on the line, where the click would be a duplicate, so the line is emptied.
    // Marking the document saved makes the click the only cause of a later modified state.
    s.document.imageList.replace(0, "     a.jpg; 0; 0,;");
    s.document.markSaved();
    clickBoard();
    refresh();
    // highgui reports the click in board pixels, however the window scales the board.
    EXPECT_EQ(s.clicks.last.event, kMouseLeftUp);
    // The expected intersection is worked out from the recorded click through the base IPP, so the
    // check does not rest on the window's size.
    const std::optional<int> hit = hitCell(s.document.ippTable.at(0), s.clicks.last.x, s.clicks.last.y);
    ASSERT_TRUE(hit.has_value());
    ImageEntry entry;
    entry.parseLine(s.document.imageList.text(0));
    EXPECT_EQ(entry.moveCount, 1);
    EXPECT_EQ(entry.moves[0], *hit);
    EXPECT_TRUE(s.document.modified());
}

TEST_F(BoardClickFixture, NoClickIsTakenWhileTheIppDialogRunsAndClicksWorkAfterIt) {
    Session& s = f.session();
    for (bool accept : {false, true}) {
        // Emptied in each round, since the click that ends the first round leaves 180 on the line.
        s.document.imageList.replace(0, "     a.jpg; 0; 0,;");
        // runSetBaseIpp does not return until the dialog closes, so the steps inside it are queued
        // first and run from the dialog's own event loop.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<CBaseParaDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            refresh();  // a repaint of the view while the dialog is open
            clickBoard();
            refresh();
            EXPECT_EQ(movesOnLine(), 0);
            accept ? dialog->accept() : dialog->reject();
        });
        f.frame->view().runSetBaseIpp();
        // The handler is in place again as soon as the command returns, whether the dialog was
        // accepted or cancelled.
        EXPECT_EQ(s.clicks.handlerSet, 1);
        clickBoard();
        refresh();
        EXPECT_EQ(movesOnLine(), 1) << (accept ? "after OK" : "after cancel");
    }
}

TEST_F(BoardClickFixture, TheDuplicateBoxComesAfterThePaintNotInIt) {
    clickBoard();  // 180 is already on the line
    // Only the paint, without processing events: it handles the click and finds the duplicate, but
    // the box is still waiting. A box opened during the paint would already have left its text
    // with the prompter.
    f.frame->view().repaint();
    EXPECT_TRUE(f.prompter.texts().empty());
    QApplication::processEvents();
    EXPECT_EQ(f.prompter.texts(), std::vector<std::string>{"着手点重複です"});
}

}  // namespace
}  // namespace kivo
