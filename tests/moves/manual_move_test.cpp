/*
 * Checks how a mouse click on the board becomes a move in the current list line. The window's
 * handler notes the press, and the next paint of the view enters the move and refreshes the
 * display, so a test must paint after the mouse events. The first paint also registers the
 * handler. Some tests call enterMoveAt directly to check its limits without the mouse path.
 */
#include "moves/manual_move.h"

#include <gtest/gtest.h>

#include "support/session_fixture.h"

namespace kivo {
namespace {

using testing_support::SessionFixture;

class ManualMoveTest : public testing::Test {
protected:
    // The second photograph adds a stone at 40. A display that derives moves would find it, which
    // lets the click test tell the two paths apart.
    void SetUp() override {
        f.photo("a.jpg", {{72, 'B'}});
        f.photo("b.jpg", {{72, 'B'}, {40, 'W'}});
        f.setBaseIpp();
    }
    // A click as it arrives: the window's handler, then the view's paint.
    void click(int x, int y) {
        f.windows.mouse(BoardWindow::Current, kMouseLeftDown, x, y);
        // The release arrives before the paint and must not displace the waiting press.
        f.windows.mouse(BoardWindow::Current, kMouseLeftUp, x, y);
        handleViewPaint(f.session);
    }
    SessionFixture f;
};

TEST_F(ManualMoveTest, PaintRegistersTheHandlerAndAClickAppendsAMove) {
    f.lines({"     a.jpg; 0; 1,  72,;", "     b.jpg; 0; 0,;"});
    f.list.select(1);
    f.session.view.previousIndex = 0;
    EXPECT_FALSE(f.windows.hasMouseHandler(BoardWindow::Current));
    handleViewPaint(f.session);
    EXPECT_TRUE(f.windows.hasMouseHandler(BoardWindow::Current));

    // Taken after the first paint, so the count below belongs to the click alone.
    const int repaints = f.surface.repaintRequests;
    click(53 + 34 * 4, 19 + 34 * 3);  // intersection 3 * 19 + 5 = 62
    EXPECT_EQ(f.surface.repaintRequests, repaints + 1);
    // The display after the click does not derive: 40 changed, but only 62 is recorded.
    EXPECT_EQ(f.line(1), "     b.jpg; 0; 1,  62,;");
    EXPECT_TRUE(f.session.document.modified());
    EXPECT_EQ(f.list.current(), 1);
    // The line is the second of two SEL lines: 1 * 1000 / 2 = 500.
    EXPECT_EQ(f.surface.sliderPosition, 500);
    EXPECT_EQ(f.windows.title(BoardWindow::Current), "現局面 b.jpg");
    EXPECT_EQ(f.surface.status.position, "現局面：-- ～ -- 手( 1) / 総 -- 手");

    // Ten pixels right and five down still lie in the same 34-pixel cell, so this is 62 again and
    // is refused.
    click(53 + 34 * 4 + 10, 19 + 34 * 3 + 5);
    EXPECT_EQ(f.prompter.texts(), std::vector<std::string>{"着手点重複です"});
    EXPECT_EQ(f.line(1), "     b.jpg; 0; 1,  62,;");
}

TEST_F(ManualMoveTest, OnlyTheLeftPressEntersAMove) {
    f.lines({"     a.jpg; 0; 0,;"});
    handleViewPaint(f.session);
    f.windows.mouse(BoardWindow::Current, kMouseMove, 100, 100);
    f.windows.mouse(BoardWindow::Current, kMouseLeftUp, 100, 100);
    handleViewPaint(f.session);
    EXPECT_EQ(f.line(0), "     a.jpg; 0; 0,;");
    // Other events are remembered as the last one, yet they do not lead to a move.
    EXPECT_EQ(f.session.clicks.last.event, kMouseLeftUp);
}

TEST_F(ManualMoveTest, IgnoredClicks) {
    struct Case {
        const char* name;
        std::string line;
        int x, y;
    };
    // The first point lies outside the grid, whose first cell starts at 19. The other two would
    // hit cell 40 (column 2, row 2), but their IPP numbers have no usable slot.
    const Case cases[] = {
        {"margin", "     a.jpg; 0; 0,;", 10, 10},
        {"no base IPP for this line", "     a.jpg;-1; 0,;", 100, 100},
        {"IPP number beyond the table", "     a.jpg; 25; 0,;", 100, 100},
    };
    for (const Case& c : cases) {
        f.lines({c.line});
        enterMoveAt(f.session, c.x, c.y);
        EXPECT_EQ(f.line(0), c.line) << c.name;
    }
    f.list.select(-1);
    enterMoveAt(f.session, 100, 100);
    // These clicks are dropped silently, also with no line selected.
    EXPECT_TRUE(f.prompter.texts().empty());
}

TEST_F(ManualMoveTest, NinetyNineMovesFillTheLine) {
    ImageEntry entry;
    entry.parseLine("     a.jpg; 0; 0,;");
    // Values from 100 to 197 stay clear of intersections 0 and 1, which are clicked below.
    for (int i = 0; i < 98; ++i) entry.moves[static_cast<size_t>(i)] = 100 + i;
    entry.moveCount = 98;
    f.lines({entry.formatLine()});
    enterMoveAt(f.session, 19, 19);  // intersection 0
    ImageEntry after;
    after.parseLine(f.line(0));
    // The count proves the entry, since a move at intersection 0 looks like an empty place.
    EXPECT_EQ(after.moveCount, 99);
    EXPECT_EQ(after.moves[98], 0);
    // Intersection 1 is not yet in the line, so the message comes from the full line and not from
    // a duplicate. Entry by hand stops at 99 moves.
    enterMoveAt(f.session, 53, 19);
    EXPECT_EQ(f.prompter.texts(), std::vector<std::string>{"着手バッファFULL !!"});
}

TEST_F(ManualMoveTest, RemovalClearsTheHandler) {
    f.lines({"     a.jpg; 0; 0,;"});
    registerClickHandler(f.session);
    EXPECT_EQ(f.session.clicks.handlerSet, 1);
    removeClickHandler(f.session);
    EXPECT_FALSE(f.windows.hasMouseHandler(BoardWindow::Current));
    // With the handler gone the press reaches nobody, and nothing waits for the next paint.
    f.windows.mouse(BoardWindow::Current, kMouseLeftDown, 100, 100);
    EXPECT_EQ(f.session.clicks.pending, 0);
}

}  // namespace
}  // namespace kivo
