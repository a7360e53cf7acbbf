/*
 * Checks how a Document rewrites its line list and hands out IPP slots, and that move derivation
 * gives the same text with and without the display. A line is parsed into an entry, changed and
 * written back, and the modified flag follows the text. The derivation test runs each case in two
 * separate sessions, one through deriveLineMoves and one through displayPosition, and compares the
 * line both leave.
 */
#include "document/document.h"

#include <gtest/gtest.h>

#include "display/position_display.h"
#include "document/line_derivation.h"
#include "support/session_fixture.h"

namespace kivo {
namespace {

using testing_support::SessionFixture;

TEST(DocumentLinesTest, ARewriteMarksTheDocumentModifiedOnlyWhenTheLineChanges) {
    struct Case {
        const char* name;
        std::string line;
        void (*change)(ImageEntry&);
        bool written;
        bool modified;
    };
    const Case cases[] = {
        {"a move added", "     a.jpg; 0; 0,;",
         [](ImageEntry& e) { e.moveCount = 1, e.moves[0] = 40; }, true, true},
        {"nothing changed", "     a.jpg; 0; 1,  40,;", [](ImageEntry&) {}, true, false},
        {"the same value set again", "     a.jpg; 0; 1,  40,;",
         [](ImageEntry& e) { e.moves[0] = 40; }, true, false},
        {"an empty line, which cannot be parsed", "", [](ImageEntry& e) { e.moveCount = 0; }, false,
         false},
    };
    for (const Case& c : cases) {
        // A fresh document for each case keeps one case's modified flag out of the next. The
        // append itself does not raise the flag, since the second case expects false after it.
        MemoryLineList list;
        Document document(list);
        list.append(c.line);
        // The result says that the line could be parsed and written, not that it changed: setting
        // 40 over 40 returns true and leaves the document unmodified.
        EXPECT_EQ(document.rewriteLine(0, c.change), c.written) << c.name;
        EXPECT_EQ(document.modified(), c.modified) << c.name;
    }
}

TEST(DocumentLinesTest, AnAdditionalIppTakesTheFirstFreeSlotAndItsStretch) {
    MemoryLineList list;
    Document document(list);
    for (const char* line :
         {"     a.jpg; 0; 0,;", "     b.jpg; 0; 0,;", "     c.jpg; 0; 0,;", "  =  d.jpg; 3; 0,;"}) {
        list.append(line);
    }
    // Slot 1 becomes used by getting corners, so the first free one is 2. Slot 0 has no corners
    // either, but it is the base and is not handed out.
    document.ippTable.at(1) = document.ippTable.at(0);
    document.ippTable.at(1).setCorners(
        {cv::Point2f(0, 100), cv::Point2f(0, 0), cv::Point2f(100, 0), cv::Point2f(100, 100)});
    IppParams ipp;
    ipp.setCorners(
        {cv::Point2f(0, 90), cv::Point2f(0, 0), cv::Point2f(90, 0), cv::Point2f(90, 90)});
    EXPECT_EQ(document.startAdditionalIpp(1, ipp), 2);
    EXPECT_EQ(list.lines(), (std::vector<std::string>{"     a.jpg; 0; 0,;", "  =  b.jpg; 2; 0,;",
                                                      "     c.jpg; 2; 0,;", "  =  d.jpg; 3; 0,;"}));
    EXPECT_TRUE(document.modified());
    // Slot 2 holds the new corners by now, so copying it fills the rest of the table and leaves no
    // slot to give.
    for (int slot = 3; slot < kIppCount; ++slot)
        document.ippTable.at(slot) = document.ippTable.at(2);
    EXPECT_EQ(document.freeAdditionalSlot(), std::nullopt);
    EXPECT_EQ(document.startAdditionalIpp(0, ipp), std::nullopt);
}

// The derivation the batch tool runs with no screen writes what the display derives.
TEST(LineDerivationTest, DerivesWhatTheDisplayDerives) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        int previous;
        bool derived;
        std::string expected;
    };
    const Case cases[] = {
        {"one change",
         {"     a.jpg; 0; 1,  72,;", "     b.jpg; 0; 0,;"},
         0,
         true,
         "     b.jpg; 0; 1,  40,;"},
        {"two changes after a black move",
         {"     a.jpg; 0; 1,  72,;", "     d.jpg; 0; 0,;"},
         0,
         true,
         "     d.jpg; 0; 2,  40,  41,;"},
        {"line with moves",
         {"     a.jpg; 0; 1,  72,;", "     b.jpg; 0; 1, 100,;"},
         0,
         false,
         "     b.jpg; 0; 1, 100,;"},
        {"three changes",
         {"     a.jpg; 0; 1,  72,;", "     c.jpg; 0; 0,;"},
         0,
         false,
         "     c.jpg; 0; 0,;"},
        {"two changes without a previous move",
         {"     a.jpg; 0; 0,;", "     d.jpg; 0; 0,;"},
         0,
         false,
         "     d.jpg; 0; 0,;"},
        {"no previous line",
         {"     a.jpg; 0; 1,  72,;", "     b.jpg; 0; 0,;"},
         -1,
         false,
         "     b.jpg; 0; 0,;"},
        {"IPP not set",
         {"     a.jpg; 0; 1,  72,;", "     b.jpg; 5; 0,;"},
         0,
         false,
         "     b.jpg; 5; 0,;"},
        {"photograph missing",
         {"     a.jpg; 0; 1,  72,;", "     gone.jpg; 0; 0,;"},
         0,
         false,
         "     gone.jpg; 0; 0,;"},
    };
    for (const Case& c : cases) {
        // Each session has its own photographs and list, so the moves written by one cannot turn
        // the other's line into one that already has moves.
        SessionFixture core, shown;
        for (SessionFixture* f : {&core, &shown}) {
            f->photo("a.jpg", {{72, 'B'}});
            f->photo("b.jpg", {{72, 'B'}, {40, 'W'}});
            f->photo("c.jpg", {{72, 'B'}, {40, 'W'}, {41, 'B'}, {42, 'W'}});
            f->photo("d.jpg", {{72, 'B'}, {40, 'W'}, {41, 'B'}});
            f->setBaseIpp();
            f->lines(c.lines);
        }
        EXPECT_EQ(deriveLineMoves(core.document, 1, c.previous), c.derived) << c.name;
        EXPECT_EQ(core.line(1), c.expected) << c.name;
        EXPECT_EQ(core.document.modified(), c.derived) << c.name;
        shown.list.select(1);
        shown.session.view.previousIndex = c.previous;
        displayPosition(shown.session, 1);
        EXPECT_EQ(shown.line(1), core.line(1)) << c.name;
    }
}

}  // namespace
}  // namespace kivo
