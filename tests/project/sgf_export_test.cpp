/*
 * Exports small projects to SGF and checks the resulting bytes, the questions asked and the lines
 * shown on the way. SgfProject keeps everything in a temporary folder: addLine stores a project
 * line and paints the photograph it names, so a test can make the recorded moves and the
 * photographed stones disagree. write then runs the export with a scripted prompter, and written
 * reads game.sgf back. Helpers that need no file, such as the root properties and point names, are
 * called directly. The last test hands a file to outside SGF programs and checks what they make of
 * it.
 */
#include "project/sgf_export.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "support/board_photos.h"
#include "support/golden.h"
#include "support/test_paths.h"

namespace kivo {
namespace {

using testing_support::readText;
using testing_support::sameText;
using testing_support::Stones;
using testing_support::TempFolder;

// Expected texts are spelled with plain \n while the exported file ends its lines in \r\n. Pass
// only text without \r: an existing \r\n would come out as \r\r\n.
std::string crlf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// A project whose photographs show the given stones, one photograph per list line.
class SgfProject {
public:
    // Only IPP 0 is set, so lines must name IPP 0 for their stones to be readable; a line naming
    // another, such as 5, stands for an unset one.
    SgfProject() : folder_("sgf") { ipps_.at(0) = testing_support::identityIpp(); }

    // stones is the whole position the photograph shows, earlier moves included, not just the
    // stones this line adds. The line is parsed first because its file name decides where the
    // photograph goes.
    void addLine(const std::string& line, const Stones& stones) {
        ImageEntry entry;
        entry.parseLine(line);
        testing_support::writeFlatBoardPhoto(folder_.path() / entry.fileName, stones);
        lines_.append(line);
    }

    SgfOutcome write(Prompter& prompter, std::vector<int>* shownLines = nullptr) {
        return writeSgf({lines_, ipps_, info_, folder_.path()}, out(), prompter,
                        [shownLines](int line) {
                            // The callback is passed on every write, so it has to allow for tests
                            // that give no list.
                            if (shownLines) shownLines->push_back(line);
                        });
    }
    std::filesystem::path out() const { return folder_.path() / "game.sgf"; }
    std::string written() const { return readText(out()); }

    GameInfo info_;
    IppTable ipps_;
    MemoryLineList lines_;

private:
    TempFolder folder_;
};

TEST(SgfExportTest, WorkedExampleByteForByte) {
    SgfProject project;
    project.info_.date = "2024-05-01";
    project.info_.result = 2;
    project.info_.margin = 2.5f;
    // A move is row * 19 + column, written column first: 72 = 3 * 19 + 15 becomes "pd", and 288 =
    // 15 * 19 + 3 becomes "dp".
    project.addLine("{    a.jpg; 0; 1,  72,;", {{72, 'B'}});
    project.addLine(" x   b.jpg; 0; 1, 100,;", {{72, 'B'}, {100, 'B'}});  // USL: not a move
    project.addLine("     c.jpg; 0; 1, 288,;", {{72, 'B'}, {288, 'W'}});
    project.addLine("}    d.jpg; 0; 1, 300,;", {{72, 'B'}, {288, 'W'}, {300, 'B'}});
    ScriptedPrompter prompter;
    EXPECT_EQ(project.write(prompter), SgfOutcome::Written);
    // Silence here also proves that the x line takes no turn: counting its move 100 would make
    // black due at 288, where the photograph shows white.
    EXPECT_TRUE(prompter.shown().empty());
    EXPECT_TRUE(sameText(crlf("(;GM[1]SZ[19]CA[UTF-8]\nAP[Kivo ver 1.0]\nPB[]\nPW[]\n"
                              "DT[2024-05-01]\nKM[6.5]\nRE[B+2.5]\nPC[]\nGC[]\nEV[]\n"
                              ";B[pd];W[dp];B[pp])\n"),
                         project.written()));
}

TEST(SgfExportTest, RootPropertiesTable) {
    struct Case {
        const char* name;
        int handicap, result;
        float komi, margin;
        const char* expectedPart;
        const char* absentPart;
    };
    // The parts that span several properties also prove that nothing stands between them: with
    // "DT[]\nKM[6.5]\nPC[]" there is no HA before KM and no RE after it. That is how the last row
    // shows that handicap 12 and result 7 are both dropped.
    const Case cases[] = {
        {"even game", 0, -1, 6.5f, 0, "DT[]\nKM[6.5]\nPC[]", "HA["},
        {"three stones, lower right empty", 3, -1, 0, 0, "HA[3]AB[pd][dp][dd]\nKM[0.0]\n", "RE["},
        {"nine stones", 9, -1, 0, 0, "HA[9]AB[pd][dp][pp][dd][dj][pj][jd][jp][jj]\n", "RE["},
        {"black by zero", 0, 2, 6.5f, 0, "RE[B+0]\n", "HA["},
        {"white by half", 0, 3, 6.5f, 0.5f, "RE[W+0.5]\n", "HA["},
        {"resignation", 0, 1, 6.5f, 0, "RE[W+R]\n", "HA["},
        {"draw", 0, 4, 6.5f, 0, "RE[0]\n", "HA["},
        {"handicap from an edited file", 12, 7, 6.5f, 0, "DT[]\nKM[6.5]\nPC[]", "RE["},
    };
    for (const Case& c : cases) {
        GameInfo info;
        info.handicap = c.handicap;
        info.result = c.result;
        info.komi = c.komi;
        info.margin = c.margin;
        const std::string root = sgfRootProperties(info);
        EXPECT_NE(root.find(c.expectedPart), std::string::npos) << c.name << "\n" << root;
        EXPECT_EQ(root.find(c.absentPart), std::string::npos) << c.name << "\n" << root;
    }
}

TEST(SgfExportTest, EscapesApplyToCharactersNotToCp932Bytes) {
    // "表" is 0x95 0x5C in CP932: its second byte is the code of a backslash.
    EXPECT_EQ(sgfEscape("表]x\\y"), "表\\]x\\\\y");
    // The escape must also reach the root properties, since a bare ] would end the PB value after
    // "a".
    GameInfo info;
    info.blackPlayer = "a]b";
    EXPECT_NE(sgfRootProperties(info).find("PB[a\\]b]\n"), std::string::npos);
}

// One photograph per move, stones alternating from black along row 3 unless told.
void addAlternatingGame(SgfProject& project, int moves, const std::vector<char>& colours = {}) {
    // Kept across the loop, so photograph i shows moves 0 to i together.
    Stones stones;
    for (int i = 0; i < moves; ++i) {
        // Points run from 57, "ad", to the right; more than 19 moves would carry on into the next
        // row. When colours is given it needs an entry for each move.
        const int point = 3 * 19 + i;
        stones[point] = colours.empty() ? (i % 2 == 0 ? 'B' : 'W') : colours[static_cast<size_t>(i)];
        // The first line opens the range and the last closes it. A game of one move would get only
        // the opening marker.
        const std::string marker = i == 0 ? "{" : (i == moves - 1 ? "}" : " ");
        project.addLine(marker + "    p" + std::to_string(i) + ".jpg; 0; 1, " +
                            std::to_string(point) + ",;",
                        stones);
    }
}

TEST(SgfExportTest, TenMovesALine) {
    struct Case {
        int moves;
        const char* tail;
    };
    // The line break follows the tenth move at once, so a game of exactly ten leaves the closing
    // bracket on a line of its own, while twelve moves end with it right after the last one.
    const Case cases[] = {
        {10, ";B[ad];W[bd];B[cd];W[dd];B[ed];W[fd];B[gd];W[hd];B[id];W[jd]\r\n)\r\n"},
        {12, ";B[ad];W[bd];B[cd];W[dd];B[ed];W[fd];B[gd];W[hd];B[id];W[jd]\r\n;B[kd];W[ld])\r\n"},
    };
    for (const Case& c : cases) {
        SgfProject project;
        addAlternatingGame(project, c.moves);
        ScriptedPrompter prompter;
        project.write(prompter);
        const std::string sgf = project.written();
        // "EV[]\r\n" is 6 characters and ends the root properties, so the rest is moves alone.
        EXPECT_EQ(sgf.substr(sgf.find("EV[]\r\n") + 6), c.tail) << c.moves;
        EXPECT_TRUE(prompter.shown().empty());
    }
}

TEST(SgfExportTest, MismatchesFollowStrictAlternation) {
    SgfProject project;
    // Black is due at p2 and white at p3, and both photographs show the opposite. If the turn were
    // reset to the colour found, white at p2 would make black at p3 correct and only one question
    // would come.
    addAlternatingGame(project, 4, {'B', 'W', 'W', 'B'});
    ScriptedPrompter prompter;
    std::vector<int> shownLines;
    EXPECT_EQ(project.write(prompter, &shownLines), SgfOutcome::Written);
    EXPECT_EQ(prompter.texts(),
              (std::vector<std::string>{"p2.jpgの第1手で石色(白)と手番(黒のはず)が不一致",
                                        "p3.jpgの第1手で石色(黒)と手番(白のはず)が不一致"}));
    EXPECT_EQ(prompter.shown()[0].kind, PromptKind::AbortIgnore);
    // Line indexes count from 0, and only the lines with a mismatch are shown.
    EXPECT_EQ(shownLines, (std::vector<int>{2, 3}));
    // Ignoring keeps the alternation of the file.
    EXPECT_NE(project.written().find(";B[ad];W[bd];B[cd];W[dd])"), std::string::npos);
}

TEST(SgfExportTest, MoveNumberCountsWithinThePhotograph) {
    SgfProject project;
    project.addLine("{    a.jpg; 0; 2,  60,  61,;", {{60, 'W'}, {61, 'W'}});
    // A line without moves can still close the range.
    project.addLine("}    b.jpg; 0; 0,;", {{60, 'W'}, {61, 'W'}});
    ScriptedPrompter prompter;
    project.write(prompter);
    EXPECT_EQ(prompter.texts(),
              std::vector<std::string>{"a.jpgの第2手で石色(白)と手番(黒のはず)が不一致"});
    // The first stone was found white, so the file starts with white.
    EXPECT_NE(project.written().find(";W[dd];B[ed])"), std::string::npos);
}

TEST(SgfExportTest, AMoveOffTheBoardIsSkippedByBothPasses) {
    // Only an edited project file holds move 400; neither pass counts it as a turn.
    SgfProject project;
    // If 400 used up a turn, black would be due at 73: the check would question its white stone,
    // and the writing would give it to black.
    project.addLine("{    a.jpg; 0; 3,  72, 400,  73,;", {{72, 'B'}, {73, 'W'}});
    project.addLine("}    b.jpg; 0; 1,  74,;", {{72, 'B'}, {73, 'W'}, {74, 'B'}});
    ScriptedPrompter prompter;
    EXPECT_EQ(project.write(prompter), SgfOutcome::Written);
    // The streamed message is evaluated only when the check fails, so front() is not reached on an
    // empty list.
    EXPECT_TRUE(prompter.texts().empty()) << prompter.texts().front();
    EXPECT_NE(project.written().find(";B[pd];W[qd];B[rd])"), std::string::npos) << project.written();
}

TEST(SgfExportTest, AnUnreadablePhotographIsSaidNotReportedAsAMismatch) {
    SgfProject project;
    project.addLine("{    a.jpg; 0; 1,  72,;", {{72, 'B'}});
    project.addLine("     b.jpg; 0; 1,  73,;", {{72, 'B'}, {73, 'W'}});
    project.addLine("}    c.jpg; 0; 1,  74,;", {{72, 'B'}, {73, 'W'}, {74, 'B'}});
    // addLine has painted every photograph, so the missing one is made by deleting it afterwards.
    std::filesystem::remove(project.out().parent_path() / "b.jpg");
    ScriptedPrompter prompter;
    EXPECT_EQ(project.write(prompter), SgfOutcome::Written);
    EXPECT_EQ(prompter.texts(),
              std::vector<std::string>{"b.jpg を読み込めないため、この画像の着手の石色を確認できません"});
    // The unreadable line still takes its turn: 73 is written as white, and black at 74 raises no
    // question.
    EXPECT_NE(project.written().find(";B[pd];W[qd];B[rd])"), std::string::npos) << project.written();
}

TEST(SgfExportTest, AbortLeavesOnlyTheRootProperties) {
    SgfProject project;
    addAlternatingGame(project, 4, {'B', 'B', 'W', 'B'});
    ScriptedPrompter prompter({PromptAnswer::Abort});
    EXPECT_EQ(project.write(prompter), SgfOutcome::Aborted);
    // The photographs of p1, p2 and p3 all disagree with the turn, so a single question shows that
    // the abort stopped the checking at once.
    EXPECT_EQ(prompter.shown().size(), 1u);
    // Not even the closing bracket is written after an abort.
    EXPECT_EQ(project.written(), crlf(sgfRootProperties(project.info_)));
}

TEST(SgfExportTest, RangeAndUnusableLines) {
    // End above start: root and ")" only.
    {
        SgfProject project;
        project.addLine("}    a.jpg; 0; 1,  60,;", {{60, 'B'}});
        project.addLine("{    b.jpg; 0; 1,  61,;", {{60, 'B'}, {61, 'W'}});
        ScriptedPrompter prompter;
        project.write(prompter);
        EXPECT_EQ(project.written(), crlf(sgfRootProperties(project.info_) + ")\n"));
    }
    // An unset IPP answers no colour: the first move is black. A missing photograph is said
    // as such, not reported as a mismatch.
    {
        SgfProject project;
        // The photograph shows white at 60, yet black is written: with IPP 5 unset the stone
        // cannot be read. White at 61 then fits the turn.
        project.addLine("{    a.jpg; 5; 1,  60,;", {{60, 'W'}});
        project.addLine("     b.jpg; 0; 1,  61,;", {{60, 'W'}, {61, 'W'}});
        project.addLine("}    gone.jpg; 0; 1,  62,;", {});
        std::filesystem::remove(project.out().parent_path() / "gone.jpg");
        ScriptedPrompter prompter;
        project.write(prompter);
        EXPECT_EQ(prompter.texts(),
                  (std::vector<std::string>{"gone.jpg を読み込めないため、この画像の着手の石色を確認できません"}));
        EXPECT_NE(project.written().find(";B[dd];W[ed];B[fd])"), std::string::npos);
        EXPECT_EQ(stoneColourAt("{    a.jpg; 5; 1,  60,;", 60, project.ipps_, project.out().parent_path()),
                  kColourNone);
        EXPECT_EQ(stoneColourAt("     b.jpg; 0; 1,  61,;", 61, project.ipps_, project.out().parent_path()),
                  kColourWhite);
        // The photograph and IPP are usable here; it is the point, beyond 360, that has no colour.
        EXPECT_EQ(stoneColourAt("     b.jpg; 0; 1,  61,;", 400, project.ipps_, project.out().parent_path()),
                  kColourNone);
    }
}

TEST(SgfExportTest, StartLineSearchLooksAtLineZeroLast) {
    MemoryLineList lines({"{    a.jpg; 0; 0,;", "     b.jpg; 0; 0,;", "{    c.jpg; 0; 0,;"});
    EXPECT_EQ(findRangeLine(lines, "{"), 2);
    lines.remove(2);
    EXPECT_EQ(findRangeLine(lines, "{"), 0);
    EXPECT_EQ(findRangeLine(lines, "}"), -1);
    EXPECT_EQ(sgfPoint(0), "aa");
    EXPECT_EQ(sgfPoint(18), "sa");
    EXPECT_EQ(sgfPoint(19), "ab");
    EXPECT_EQ(sgfPoint(360), "ss");
}

TEST(SgfExportTest, FailedWriteKeepsTheOldFile) {
    SgfProject project;
    addAlternatingGame(project, 2);
    const std::filesystem::path target = project.out();
    // This makes game.sgf itself a folder, and one with content, so no file can be put in its
    // place whatever rights the test runs with.
    std::filesystem::create_directories(target / "blocker");
    ScriptedPrompter prompter;
    try {
        project.write(prompter);
        ADD_FAILURE() << "written over a folder";
    } catch (const SgfWriteError& error) {
        // rfind from position 0 can match only at the start, so this tests the beginning of the
        // message.
        EXPECT_EQ(std::string(error.what()).rfind("file open error", 0), 0u);
    }
    EXPECT_TRUE(std::filesystem::is_directory(target / "blocker"));
}

// Third-party readers must read what we write.
std::string run(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return output;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    const int status = pclose(pipe);
    // A failed command gets its status put in front, so comparing with "" or "ok\n" fails and
    // shows the reason. The number is the raw wait status: exit code 1 appears as 256.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? output : "exit status " + std::to_string(status) + "\n" + output;
}

TEST(SgfExportTest, GnuGoAndSgf2dgReadTheFile) {
    SgfProject project;
    project.info_.blackPlayer = "Shusaku";
    project.info_.whitePlayer = "Gennan ] Inseki";
    // The value 1 puts down two stones, pd and dp, as the position below expects.
    project.info_.handicap = 1;
    project.info_.komi = 0.5f;
    project.info_.result = 0;
    // Twelve moves fill columns a to l of row d and stop short of the handicap stone at pd in the
    // same row.
    addAlternatingGame(project, 12);
    ScriptedPrompter prompter;
    project.write(prompter);
    const std::string file = project.out().string();

    const std::string printed = project.out().parent_path().string() + "/printed.sgf";
    // Error output is folded in, so any complaint about the file makes the result non-empty.
    const std::string gnugo =
        run("/usr/games/gnugo --quiet -l '" + file + "' --printsgf '" + printed + "' 2>&1");
    EXPECT_EQ(gnugo, "");
    const std::string position = readText(printed);
    EXPECT_NE(position.find("KM[0.5]"), std::string::npos) << position;
    // Black: the two handicap stones and moves 1, 3, ..., 11; white: moves 2, 4, ..., 12.
    EXPECT_NE(position.find("AB[ad][cd][ed][gd][id][kd][pd][dp]"), std::string::npos) << position;
    EXPECT_NE(position.find("AW[bd][dd][fd][hd][jd][ld]"), std::string::npos) << position;

    const std::string gtp = run("printf 'loadsgf " + file + "\\nshowboard\\nquit\\n' | "
                                "/usr/games/gnugo --mode gtp 2>&1");
    EXPECT_NE(gtp.find("= black"), std::string::npos) << gtp;  // black to play after 12 moves

    // Its own output is thrown away; "ok" is echoed only when both cd and sgf2dg succeed.
    const std::string sgf2dg = run("cd '" + project.out().parent_path().string() +
                                   "' && sgf2dg game.sgf >/dev/null 2>&1 && echo ok");
    EXPECT_EQ(sgf2dg, "ok\n");
}

}  // namespace
}  // namespace kivo
