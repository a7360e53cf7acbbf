/*
 * Drives the navigation and line-editing commands on a session whose list, prompter and surface
 * can be read back. Each test loads text lines, selects one, runs commands and then checks the
 * selected line, the previous index, the messages, the slider or the rewritten text. An x in the
 * second column marks a line as USL, otherwise it is SEL; the number after the second semicolon
 * counts the moves that follow it.
 */
#include "app/navigation.h"

#include <gtest/gtest.h>

#include "display/position_display.h"
#include "support/session_fixture.h"

namespace kivo {
namespace {

using testing_support::SessionFixture;

// Lines 0..9: SEL unless marked 'x' here.
std::vector<std::string> tenLines(const std::string& uslPattern) {
    // The pattern is indexed up to 9, so it must have at least ten characters. An x at index 2
    // gives " x   p2.jpg; 0; 0,;".
    std::vector<std::string> lines;
    for (size_t i = 0; i < 10; ++i) {
        const bool usl = uslPattern[i] == 'x';
        lines.push_back(std::string(" ") + (usl ? "x" : " ") + "   p" + std::to_string(i) +
                        ".jpg; 0; 0,;");
    }
    return lines;
}

class NavigationTest : public testing::Test {
protected:
    SessionFixture f;
};

TEST_F(NavigationTest, ArrowButtons) {
    struct Case {
        const char* name;
        void (*command)(Session&);
        int from;
        int to;
        int previous;
        const char* message;
    };
    const Case cases[] = {
        {"-> skips USL", nextSelImage, 1, 4, 1, nullptr},
        {"-> on the last SEL", nextSelImage, 7, 7, -7, "最終セレクト画像"},
        {"<- skips USL", previousSelImage, 4, 1, 0, nullptr},
        {"<- on the first SEL", previousSelImage, 0, 0, -7, "最初のセレクト画像"},
        {"> onto a USL line", nextLine, 1, 2, 1, nullptr},
        {"> from USL to USL", nextLine, 2, 3, 1, nullptr},
        {"> on the last line", nextLine, 9, 9, -7, nullptr},
        {"< on line 0", previousLine, 0, 0, -7, nullptr},
    };
    for (const Case& c : cases) {
        // A new fixture for each case, so that messages and selection do not carry over.
        SessionFixture g;
        g.lines(tenLines("  xx    xx"));
        g.list.select(c.from);
        g.session.view.previousIndex = -7;
        c.command(g.session);
        EXPECT_EQ(g.list.current(), c.to) << c.name;
        EXPECT_EQ(g.session.view.previousIndex, c.previous) << c.name;
        EXPECT_EQ(g.prompter.texts(),
                  c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{})
            << c.name;
    }
}

TEST_F(NavigationTest, SliderWithTenSelLines) {
    f.lines(tenLines("          "));
    f.list.select(5);
    sliderScrolled(f.session, 99);
    EXPECT_EQ(f.list.current(), 5);
    sliderScrolled(f.session, 100);
    EXPECT_EQ(f.list.current(), 0);
    EXPECT_EQ(f.session.view.previousIndex, 0);
    sliderScrolled(f.session, 1000);
    EXPECT_EQ(f.list.current(), 9);
    EXPECT_EQ(f.session.view.previousIndex, 9);
    goToLine(f.session, 2);
    EXPECT_EQ(f.surface.sliderPosition, 200);
    EXPECT_EQ(f.surface.status.allCounts, "画像数(全) SL[  10], RJ[   0] / ALL[  10] / 現[   2]");
}

TEST_F(NavigationTest, SelUslKeepsRangeMarkersSelected) {
    f.lines({"{    a.jpg; 0; 0,;", "     b.jpg; 0; 0,;", " x   c.jpg; 0; 0,;"});
    // The line with the brace keeps its text, while the other two swap between SEL and USL.
    for (int line : {0, 1, 2}) {
        f.list.select(line);
        toggleSelUsl(f.session);
    }
    EXPECT_EQ(f.list.lines(), (std::vector<std::string>{"{    a.jpg; 0; 0,;", " x   b.jpg; 0; 0,;",
                                                        "     c.jpg; 0; 0,;"}));
    EXPECT_TRUE(f.session.document.modified());
    EXPECT_EQ(f.list.current(), 2);
    EXPECT_EQ(f.surface.sliderPosition, 500);
}

TEST_F(NavigationTest, UslAndNext) {
    f.lines({"{    a.jpg; 0; 0,;", "     b.jpg; 0; 0,;", " x   c.jpg; 0; 0,;", "     d.jpg; 0; 0,;"});
    uslAndNext(f.session);  // on the start line: nothing at all
    EXPECT_EQ(f.line(0), "{    a.jpg; 0; 0,;");
    EXPECT_FALSE(f.session.document.modified());
    EXPECT_TRUE(f.prompter.texts().empty());

    f.list.select(1);
    uslAndNext(f.session);
    EXPECT_EQ(f.line(1), " x   b.jpg; 0; 0,;");
    EXPECT_EQ(f.list.current(), 3);
    uslAndNext(f.session);
    EXPECT_EQ(f.prompter.texts(), std::vector<std::string>{"以降のセレクト画像なし"});
    EXPECT_EQ(f.line(3), " x   d.jpg; 0; 0,;");
    EXPECT_EQ(f.list.current(), 3);
    EXPECT_TRUE(f.session.document.modified());
}

TEST_F(NavigationTest, ClearAndBackspace) {
    f.lines({"     a.jpg; 0; 2,  10,  11,;", "     b.jpg;0;0,;"});
    removeLastMove(f.session);
    EXPECT_EQ(f.line(0), "     a.jpg; 0; 1,  10,;");
    // The second of these two calls finds no move left and must keep the count at 0.
    removeLastMove(f.session);
    removeLastMove(f.session);
    EXPECT_EQ(f.line(0), "     a.jpg; 0; 0,;");
    f.list.select(1);
    // Clears the modified flag set by the earlier removals, so that the check below shows what
    // this one call does.
    f.session.document.markSaved();
    removeLastMove(f.session);  // no moves: rewritten in canonical form, still modified
    EXPECT_EQ(f.line(1), "     b.jpg; 0; 0,;");
    EXPECT_TRUE(f.session.document.modified());
    f.lines({"     a.jpg; 0; 3,  10,  11,  12,;"});
    clearMoves(f.session);
    EXPECT_EQ(f.line(0), "     a.jpg; 0; 0,;");
}

TEST_F(NavigationTest, MenuJumps) {
    f.lines({"     a.jpg; 0; 0,;", "     b.jpg; 0; 1,  10,;", " x   c.jpg; 0; 0,;",
             "     d.jpg; 0; 2,  11,  12,;", "     e.jpg; 0; 0,;"});
    lastMove(f.session);
    EXPECT_EQ(f.list.current(), 3);
    EXPECT_EQ(f.session.view.previousIndex, 1);
    firstImage(f.session);
    EXPECT_EQ(f.list.current(), 0);
    // No line comes before the first, which is shown as -1.
    EXPECT_EQ(f.session.view.previousIndex, -1);
    lastImage(f.session);
    EXPECT_EQ(f.list.current(), 4);
    EXPECT_EQ(f.session.view.previousIndex, 3);

    f.lines({"     a.jpg; 0; 0,;", "     b.jpg; 0; 0,;"});
    f.list.select(1);
    lastMove(f.session);
    EXPECT_EQ(f.list.current(), 0);
}

TEST_F(NavigationTest, SelectionChangeWithoutCurrentLine) {
    f.lines({"     a.jpg; 0; 0,;"});
    f.list.select(-1);
    // Starts from a valid index, so that the -1 expected below must come from the handler.
    f.session.view.previousIndex = 0;
    onListSelectionChanged(f.session);
    EXPECT_EQ(f.session.view.previousIndex, -1);
    EXPECT_EQ(f.surface.status.allCounts, "画像数(全) SL[   1], RJ[   0] / ALL[   1] / 現[  -1]");
}

}  // namespace
}  // namespace kivo
