/*
 * Checks the commands that set, clear and visit the start and end of a game and those that delete
 * moves. A table gives the lines before and after each command together with the prompts it should
 * show, each case in a new session. Separate tests cover a refused deletion and the jumps, which
 * also update the previous photograph and the slider.
 */
#include "moves/game_range.h"

#include <gtest/gtest.h>

#include "support/session_fixture.h"

namespace kivo {
namespace {

using testing_support::SessionFixture;

const std::vector<std::string> kPlain = {" x   a.jpg; 0; 1,  10,;", "     b.jpg; 0; 0,;",
                                          "     c.jpg; 0; 2,  11,  12,;", " x   d.jpg; 0; 0,;"};

// The lines are compared as text, so they are spelled the way ImageEntry formats them. The
// messages must match completely and in order.
struct RangeCase {
    const char* name;
    std::vector<std::string> before;
    int current;
    void (*command)(Session&);
    std::vector<std::string> after;
    std::vector<std::string> messages;
};

TEST(GameRangeTest, MarkerCommands) {
    const RangeCase cases[] = {
        {"start on a USL line makes it SEL", kPlain, 0, setGameStart,
         {"{    a.jpg; 0; 1,  10,;", kPlain[1], kPlain[2], kPlain[3]}, {}},
        {"start moves the marker",
         {"{    a.jpg; 0; 0,;", kPlain[1], kPlain[2], kPlain[3]}, 2, setGameStart,
         {"     a.jpg; 0; 0,;", kPlain[1], "{    c.jpg; 0; 2,  11,  12,;", kPlain[3]}, {}},
        {"start below the end is refused",
         {"}    a.jpg; 0; 0,;", kPlain[1], kPlain[2], kPlain[3]}, 2, setGameStart,
         {"}    a.jpg; 0; 0,;", kPlain[1], kPlain[2], kPlain[3]}, {"最終局面が前にあります"}},
        {"start on the end line replaces it",
         {kPlain[0], kPlain[1], "}    c.jpg; 0; 0,;", kPlain[3]}, 2, setGameStart,
         {kPlain[0], kPlain[1], "{    c.jpg; 0; 0,;", kPlain[3]}, {}},
        {"end above the start is refused",
         {kPlain[0], kPlain[1], "{    c.jpg; 0; 0,;", kPlain[3]}, 1, setGameEnd,
         {kPlain[0], kPlain[1], "{    c.jpg; 0; 0,;", kPlain[3]}, {"開始局面が後ろにあります"}},
        {"end on the start line keeps '{'",
         {"{    a.jpg; 0; 0,;", kPlain[1], "}    c.jpg; 0; 0,;", kPlain[3]}, 0, setGameEnd,
         {"{    a.jpg; 0; 0,;", kPlain[1], "     c.jpg; 0; 0,;", kPlain[3]}, {}},
        {"clear start", {"{    a.jpg; 0; 0,;", kPlain[1], kPlain[2], kPlain[3]}, 3, clearGameStart,
         {"     a.jpg; 0; 0,;", kPlain[1], kPlain[2], kPlain[3]}, {"開始局面解除しました"}},
        {"clear start without one", kPlain, 3, clearGameStart, kPlain, {"開始局面未設定"}},
        {"clear end", {kPlain[0], kPlain[1], kPlain[2], "}    d.jpg; 0; 0,;"}, 1, clearGameEnd,
         {kPlain[0], kPlain[1], kPlain[2], "     d.jpg; 0; 0,;"}, {"最終局面解除しました"}},
        {"clear end without one", kPlain, 1, clearGameEnd, kPlain, {"最終局面未設定"}},
        {"delete from here", kPlain, 1, deleteMovesFromHere,
         {kPlain[0], kPlain[1], "     c.jpg; 0; 0,;", kPlain[3]},
         {"この局面以降の手順を削除してよいですか ?"}},
        {"delete all", {"{    a.jpg; 3; 1,  10,;", kPlain[1], kPlain[2]}, 1, deleteAllMoves,
         {"{    a.jpg; 3; 0,;", kPlain[1], "     c.jpg; 0; 0,;"}, {"全手順を削除してよいですか ?"}},
    };
    for (const RangeCase& c : cases) {
        // A new session keeps the prompts and the modified flag of one case out of the next.
        SessionFixture f;
        f.lines(c.before);
        f.list.select(c.current);
        c.command(f.session);
        EXPECT_EQ(f.list.lines(), c.after) << c.name;
        EXPECT_EQ(f.prompter.texts(), c.messages) << c.name;
        EXPECT_EQ(f.list.current(), c.current) << c.name;
        // A refused command must not mark the document, so the flag has to agree with the change
        // in the text.
        EXPECT_EQ(f.session.document.modified(), c.before != c.after) << c.name;
    }
}

TEST(GameRangeTest, NoToDeletionChangesNothing) {
    SessionFixture f;
    f.lines(kPlain);
    // Each of the two commands asks once and uses up one answer.
    f.prompter.queue(PromptAnswer::No);
    f.prompter.queue(PromptAnswer::No);
    deleteAllMoves(f.session);
    deleteMovesFromHere(f.session);
    EXPECT_EQ(f.list.lines(), kPlain);
    EXPECT_FALSE(f.session.document.modified());
}

TEST(GameRangeTest, JumpsSetThePreviousPhotograph) {
    SessionFixture f;
    f.lines({"{    a.jpg; 0; 0,;", " x   b.jpg; 0; 0,;", "     c.jpg; 0; 0,;", " x   d.jpg; 0; 0,;",
             "}    e.jpg; 0; 0,;"});
    f.list.select(3);
    jumpToEnd(f.session);
    EXPECT_EQ(f.list.current(), 4);
    EXPECT_EQ(f.session.view.previousIndex, 2);
    EXPECT_EQ(f.surface.sliderPosition, 666);
    jumpToStart(f.session);
    EXPECT_EQ(f.list.current(), 0);
    // Nothing lies above the first line, which is stored as -1.
    EXPECT_EQ(f.session.view.previousIndex, -1);
    EXPECT_FALSE(f.session.document.modified());

    // Without a start marker the jump shows a prompt and leaves the selection where it is.
    f.lines(kPlain);
    f.list.select(2);
    jumpToStart(f.session);
    EXPECT_EQ(f.prompter.texts(), std::vector<std::string>{"開始局面未設定"});
    EXPECT_EQ(f.prompter.shown()[0].kind, PromptKind::OkCancel);
    EXPECT_EQ(f.list.current(), 2);
}

}  // namespace
}  // namespace kivo
