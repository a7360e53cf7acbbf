/*
 * Drives the IPP commands on a ten-line list whose lines name one photograph, with a scripted
 * dialog in place of the real one. A command runs on the selected line, lets the dialog fill the
 * session's work IPP, and on OK stores it in a table slot and writes the slot number into the
 * list. The tests then read the list column, the table, the prompts and the recorded dialog modes.
 * Most tests set the base IPP first, because additional IPPs are refused without it.
 */
#include "ipp_setup/ipp_commands.h"

#include <gtest/gtest.h>

#include "app/command_enabling.h"
#include "command_ids.h"
#include "support/session_fixture.h"

namespace kivo {
namespace {

using testing_support::SessionFixture;

// Answers as told and, on OK, gives the IPP the corners of the flat photographs.
class ScriptedIppDialog : public IppDialog {
public:
    // The mode is recorded before the answer is looked at, so cancelled runs count in modes too.
    // On cancel the work IPP stays untouched.
    bool run(Session& session, IppDialogMode mode) override {
        modes.push_back(mode);
        if (answer && pickCorners) session.ippEditing.workIpp.setCorners(targetCorners());
        if (answer) session.ippEditing.workIpp.blackLevel = blackLevel;
        return answer;
    }
    bool answer = true;
    bool pickCorners = true;
    int blackLevel = 150;
    std::vector<IppDialogMode> modes;
};

// Shows the IPP state of the list in short form: a line that starts a point with slot 1 gives
// "=1", a line that merely uses that slot gives "1", and a line without IPP gives "-1".
std::vector<std::string> ippColumn(const LineList& list) {
    std::vector<std::string> column;
    for (const std::string& line : list.lines()) {
        ImageEntry entry;
        entry.parseLine(line);
        column.push_back((entry.ippStart ? "=" : "") + std::to_string(entry.ippIndex));
    }
    return column;
}

class IppCommandsTest : public testing::Test {
protected:
    // The blank third field and the -1 are the state of a line that has had no IPP yet.
    void SetUp() override {
        f.photo("p.jpg", {{72, 'B'}});
        std::vector<std::string> lines(10, " x   p.jpg; -1;   ;");
        f.lines(lines);
    }
    // The selection must come first, since the commands take their line from the list. deleteIpp
    // has no dialog parameter and is therefore called directly.
    void at(int line, void (*command)(Session&, IppDialog&)) {
        f.list.select(line);
        command(f.session, dialog);
    }
    SessionFixture f;
    ScriptedIppDialog dialog;
};

TEST_F(IppCommandsTest, BaseIppCancelledThenSet) {
    dialog.answer = false;
    at(3, setBaseIpp);
    EXPECT_TRUE(f.session.document.ippTable.at(0).isUnset());
    EXPECT_EQ(ippColumn(f.list)[0], "-1");
    EXPECT_FALSE(f.session.document.modified());

    dialog.answer = true;
    at(3, setBaseIpp);
    // The cancelled run left slot 0 unset, so the second run counts as a new base again.
    EXPECT_EQ(dialog.modes, (std::vector<IppDialogMode>{IppDialogMode::NewBase, IppDialogMode::NewBase}));
    EXPECT_EQ(ippColumn(f.list), std::vector<std::string>(10, "0"));
    EXPECT_FALSE(f.session.document.ippTable.at(0).isUnset());
    EXPECT_TRUE(f.session.document.modified());
    EXPECT_EQ(f.session.clicks.handlerSet, 1);
    EXPECT_TRUE(f.windows.hasMouseHandler(BoardWindow::Current));
    EXPECT_EQ(f.list.current(), 3);
    EXPECT_EQ(f.windows.title(BoardWindow::Current), "現局面 p.jpg");

    at(5, setBaseIpp);
    EXPECT_EQ(dialog.modes.back(), IppDialogMode::ChangeBase);
}

// OK without corners still numbers the lines, but a slot counts as set by its corners, so the next
// run asks for a new base instead of a change.
TEST_F(IppCommandsTest, BaseDialogClosedWithoutCornersLeavesTheBaseUnset) {
    dialog.pickCorners = false;
    at(0, setBaseIpp);
    EXPECT_EQ(ippColumn(f.list), std::vector<std::string>(10, "0"));
    EXPECT_TRUE(f.session.document.ippTable.at(0).isUnset());
    at(0, setBaseIpp);
    EXPECT_EQ(dialog.modes.back(), IppDialogMode::NewBase);
}

TEST_F(IppCommandsTest, AdditionalIppSequence) {
    at(0, setBaseIpp);
    at(2, setAdditionalIpp);
    // A new point takes the next unset slot and hands its number down from its own line to the end
    // or to the next marker.
    EXPECT_EQ(ippColumn(f.list),
              (std::vector<std::string>{"0", "0", "=1", "1", "1", "1", "1", "1", "1", "1"}));
    at(6, setAdditionalIpp);
    EXPECT_EQ(ippColumn(f.list),
              (std::vector<std::string>{"0", "0", "=1", "1", "1", "1", "=2", "2", "2", "2"}));
    dialog.blackLevel = 99;
    at(2, setAdditionalIpp);
    EXPECT_EQ(dialog.modes.back(), IppDialogMode::ChangeAdditional);
    EXPECT_EQ(f.session.document.ippTable.at(1).blackLevel, 99);
    EXPECT_EQ(f.session.document.ippTable.at(2).blackLevel, 150);
    EXPECT_EQ(ippColumn(f.list)[2], "=1");

    f.list.select(2);
    // Clearing the modified flag here lets the later check show that the deletion itself sets it.
    f.session.document.markSaved();
    deleteIpp(f.session);
    EXPECT_EQ(ippColumn(f.list),
              (std::vector<std::string>{"0", "0", "0", "0", "0", "0", "=2", "2", "2", "2"}));
    EXPECT_FALSE(f.session.document.ippTable.at(1).isUnset());
    EXPECT_TRUE(f.session.document.modified());

    // Slot 1 stays occupied after its point was deleted and slot 2 is in use, so the new point
    // gets slot 3.
    at(4, setAdditionalIpp);
    EXPECT_EQ(ippColumn(f.list)[4], "=3");
    EXPECT_EQ(ippColumn(f.list)[6], "=2");
}

TEST_F(IppCommandsTest, DeleteOnLineZeroAndOnLinesWithoutMarker) {
    at(0, setBaseIpp);
    at(0, setAdditionalIpp);
    f.list.select(0);
    deleteIpp(f.session);
    EXPECT_EQ(ippColumn(f.list), std::vector<std::string>(10, "0"));
    f.list.select(4);
    deleteIpp(f.session);
    EXPECT_EQ(f.prompter.texts().back(), "IPP設定画像で実施してください");
}

TEST_F(IppCommandsTest, SlotsRunOut) {
    at(0, setBaseIpp);
    // Copies of the set base occupy the remaining slots without running the dialog for each.
    for (int i = 1; i < kIppCount; ++i) f.session.document.ippTable.at(i) = f.session.document.ippTable.at(0);
    at(5, setAdditionalIpp);
    EXPECT_EQ(f.prompter.texts().back(), "IPPポイント数過多 !");
    // The single entry comes from the base; the full table is noticed before the dialog opens.
    EXPECT_EQ(dialog.modes.size(), 1u);
    EXPECT_EQ(ippColumn(f.list)[5], "0");
    EXPECT_EQ(f.session.clicks.handlerSet, 1);
}

TEST_F(IppCommandsTest, Refusals) {
    at(0, setAdditionalIpp);
    EXPECT_EQ(f.prompter.texts().back(), "まずは「ベースIPP変換設定を!");
    // The empty list is reported ahead of the missing base, and the two commands word that message
    // differently.
    f.list.clear();
    at(0, setAdditionalIpp);
    EXPECT_EQ(f.prompter.texts().back(), "まずは「新規作成」か「開く」を!");
    at(0, setBaseIpp);
    EXPECT_EQ(f.prompter.texts().back(), "まずは「新規作成」あるいは「開く」を!");
    EXPECT_TRUE(dialog.modes.empty());
}

TEST_F(IppCommandsTest, JumpsBetweenIppPoints) {
    at(0, setBaseIpp);
    at(3, setAdditionalIpp);
    at(7, setAdditionalIpp);
    f.list.select(0);
    nextIppStart(f.session);
    EXPECT_EQ(f.list.current(), 3);
    nextIppStart(f.session);
    EXPECT_EQ(f.list.current(), 7);
    nextIppStart(f.session);
    EXPECT_EQ(f.prompter.texts().back(), "IPP設定点なし(>)");
    previousIppStart(f.session);
    EXPECT_EQ(f.list.current(), 3);
    previousIppStart(f.session);
    EXPECT_EQ(f.prompter.texts().back(), "IPP設定点なし(<)");
    EXPECT_EQ(f.list.current(), 3);
}

// Three states are checked in turn: lines without a base, lines with a base, and an empty list.
TEST_F(IppCommandsTest, CommandEnabling) {
    EXPECT_TRUE(isCommandEnabled(f.session, ids::kSetBaseIpp));
    EXPECT_FALSE(isCommandEnabled(f.session, ids::kSelectProcessing));
    EXPECT_FALSE(isCommandEnabled(f.session, ids::kExportSgf));
    EXPECT_TRUE(isCommandEnabled(f.session, ids::kFileNew));
    at(0, setBaseIpp);
    EXPECT_TRUE(isCommandEnabled(f.session, ids::kSelectProcessing));
    EXPECT_TRUE(isCommandEnabled(f.session, ids::kDeleteMovesFromHere));
    f.list.clear();
    EXPECT_FALSE(isCommandEnabled(f.session, ids::kFileSave));
    EXPECT_FALSE(isCommandEnabled(f.session, ids::kFirstImage));
    EXPECT_TRUE(isCommandEnabled(f.session, ids::kFileOpen));
}

// A number that fits no mode gives a fallback title instead of failing.
TEST(IppDialogTitleTest, TitlesByMode) {
    EXPECT_STREQ(ippDialogTitle(0), "【新規】ベースIPP設定");
    EXPECT_STREQ(ippDialogTitle(3), "【変更】追加IPP設定");
    EXPECT_STREQ(ippDialogTitle(-1), "パラメタ設定？？");
}

}  // namespace
}  // namespace kivo
