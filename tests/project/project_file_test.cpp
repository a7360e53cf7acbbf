/*
 * Checks that a project survives being written and read, and that bad input is refused in both
 * directions. Formatting turns the IPP table, game information and list lines into CP932 text, and
 * parsing turns such text back into values and IPP blocks, which are then applied to a table.
 * Parsing asks a callback whether each photograph exists, so most tests need no pictures. The file
 * functions add the disk work: a temporary file, a rename and the following of links. Many tests
 * edit or cut one stored fixture, whose content must stay in step with the sample table, game
 * information and lines built here.
 */
#include "project/project_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>

#include "project/text_encoding.h"
#include "support/golden.h"
#include "support/test_paths.h"

namespace kivo {
namespace {

using testing_support::readText;
using testing_support::sameText;
using testing_support::TempFolder;

// The lines cover different marks, the two IPP numbers set in the sample table, and move lists of
// zero, one and two entries. The number before the moves is their count.
const std::vector<std::string> kLines = {
    "{    IMG_0001.jpg; 0; 1,  72,;", " x   IMG_0002.jpg; 0; 0,;",
    "  =  IMG_0003.jpg; 3; 2, 180, 181,;", "}    IMG_0004.jpg; 3; 0,;"};

IppTable smallTable() {
    IppTable table;
    IppParams& base = table.at(0);
    // The fractions are deliberate: the file holds whole numbers cut toward zero, so 100.9 comes
    // back as 100 and -3.9 as -3.
    base.setCorners({cv::Point2f(100.9f, 900.2f), cv::Point2f(120.5f, 100.1f),
                     cv::Point2f(1500.0f, 110.7f), cv::Point2f(-3.9f, 880.0f)});
    base.offsetX = 1;
    base.offsetY = -2;
    base.addWidth = 3;
    // The cells depend on the offsets and the added width, so they are computed after those are
    // set.
    base.computeCells();
    base.setGamma(120);
    IppParams& third = table.at(3);
    third.setCorners({cv::Point2f(10, 20), cv::Point2f(30, 40), cv::Point2f(50, 60),
                      cv::Point2f(70, 80)});
    // Four different values, none equal to those of entry 0, so that two fields swapped in writing
    // or reading would show.
    third.intrusionLevel = 30;
    third.blackLevel = 140;
    third.intrusionCount = 15;
    third.changeLevel = 45;
    return table;
}

// Handicap, komi and comment keep their defaults, and the reading test expects komi 6.5 and an
// empty comment from the fixture.
GameInfo smallGameInfo() {
    GameInfo info;
    info.blackPlayer = "本因坊秀策";
    info.whitePlayer = "井上幻庵";
    info.place = "大阪";
    info.date = "1846-09-11";
    info.result = 2;
    info.margin = 2.5f;
    info.eventName = "耳赤の一局";
    return info;
}

// Returns the raw CP932 bytes, not UTF-8, so text searched for in them has to be converted first.
std::string fixture() { return readText(std::string(KIVO_TEST_DATA_DIR) + "/small_project.kbq"); }

bool anyPhoto(const std::string&) { return true; }

TEST(ProjectFileTest, WriterMatchesTheFixtureByteForByte) {
    // Comparing bytes fixes the order, spacing, comments and encoding of the format, which a round
    // trip alone would not: a writer and reader changed together would still agree.
    EXPECT_TRUE(sameText(fixture(), formatProjectFile(smallTable(), smallGameInfo(), kLines)));
}

TEST(ProjectFileTest, ReadingTheFixtureRestoresEverything) {
    const ProjectFileContents contents = parseProjectText(fixture(), anyPhoto);
    EXPECT_EQ(contents.lines, kLines);
    const GameInfo& info = contents.gameInfo;
    EXPECT_EQ(info.blackPlayer, "本因坊秀策");
    EXPECT_EQ(info.whitePlayer, "井上幻庵");
    EXPECT_EQ(info.comment, "");
    EXPECT_EQ(info.eventName, "耳赤の一局");
    EXPECT_FLOAT_EQ(info.komi, 6.5f);
    EXPECT_EQ(info.result, 2);
    EXPECT_FLOAT_EQ(info.margin, 2.5f);

    // Parsing gives separate blocks, and applying them changes just the entries they name. Entry 5
    // is set beforehand to show that.
    IppTable table;
    table.at(5).blackLevel = 77;  // an entry the file does not name keeps its thresholds
    applyIppBlocks(contents.ipps, table);
    ASSERT_FALSE(table.at(0).isUnset());
    ASSERT_FALSE(table.at(3).isUnset());
    for (int unset : {1, 2, 4, 19}) EXPECT_TRUE(table.at(unset).isUnset()) << unset;
    EXPECT_EQ(table.at(5).blackLevel, 77);
    const IppParams& base = table.at(0);
    EXPECT_EQ(base.corners[0], cv::Point2f(100, 900));  // fractions are not stored
    EXPECT_EQ(base.corners[3], cv::Point2f(-3, 880));
    EXPECT_EQ(base.offsetY, -2);
    EXPECT_EQ(base.addWidth, 3);
    EXPECT_EQ(base.gamma, 120);
    // The lookup table is not compared with stored data; it has to be rebuilt from the gamma value
    // 120 when the block is applied.
    EXPECT_EQ(base.gammaLut.at<uchar>(128), smallTable().at(0).gammaLut.at<uchar>(128));
    EXPECT_FLOAT_EQ(base.cells[1].width, 615.0f / 18.0f);  // cells rebuilt with addWidth
    ASSERT_FALSE(base.transform.empty());
    std::vector<cv::Point2f> mapped;
    // The transform is rebuilt from the cut corners, so the stored point 120,100 lands on 36,36 of
    // the board image.
    cv::perspectiveTransform(std::vector<cv::Point2f>{cv::Point2f(120, 100)}, mapped, base.transform);
    EXPECT_NEAR(mapped[0].x, 36.0, 1e-3);
    EXPECT_NEAR(mapped[0].y, 36.0, 1e-3);
    EXPECT_EQ(table.at(3).intrusionCount, 15);
}

TEST(ProjectFileTest, SaveAndOpenRoundTripKeepsOnlyPhotographsThatExist) {
    const TempFolder folder("roundtrip");
    // IMG_0002.jpg is left out on purpose, so its line is the one that reading drops.
    for (const char* name : {"IMG_0001.jpg", "IMG_0003.jpg", "IMG_0004.jpg"}) {
        std::ofstream(folder.path() / name) << "x";
    }
    const std::filesystem::path file = folder.path() / "game.kbq";
    writeProjectFile(file, smallTable(), smallGameInfo(), kLines);
    const ProjectFileContents contents = readProjectFile(file);
    EXPECT_EQ(contents.lines, (std::vector<std::string>{kLines[0], kLines[2], kLines[3]}));
    EXPECT_EQ(contents.droppedPhotos.size(), 1u);
    EXPECT_EQ(contents.gameInfo.place, "大阪");
    // Writing again what was read gives the same bytes but for the dropped line.
    IppTable table;
    applyIppBlocks(contents.ipps, table);
    const std::string again = formatProjectFile(table, contents.gameInfo, contents.lines);
    // The same table and lines are used on both sides, so a difference can come only from game
    // information that changed on its way through the file.
    EXPECT_EQ(again, formatProjectFile(table, smallGameInfo(), contents.lines));
    EXPECT_EQ(parseProjectText(again, anyPhoto).ipps.size(), 2u);
}

// The conversion result is dereferenced without a check, so pass only text that CP932 can hold.
std::string cp932(const std::string& utf8) { return *toCp932(utf8); }

TEST(ProjectFileTest, ReaderLeniencies) {
    // Puts a carriage return before each line feed, so the list must come out without stray
    // characters at the line ends.
    const std::string crlf = [] {
        std::string text;
        for (char c : fixture()) {
            if (c == '\n') text += '\r';
            text += c;
        }
        return text;
    }();
    EXPECT_EQ(parseProjectText(crlf, anyPhoto).lines, kLines);

    // Extra comments where values are expected are skipped; an empty line inside the list is
    // passed over, so no line after it is lost; a "//" line inside the list is a list line.
    const std::string text = cp932(
        "// my own note\n0\n// more\n黒\n白\n場所\n// note\n2024-05-01\n  4\t  0.5\n -1\t  0\n"
        "コメント\n棋戦\n// list\n     a.jpg; 0; 0,;\n//   b.jpg; 0; 0,;\n\n     c.jpg; 0; 0,;\n");
    const ProjectFileContents contents = parseProjectText(text, anyPhoto);
    EXPECT_TRUE(contents.ipps.empty());
    EXPECT_EQ(contents.gameInfo.blackPlayer, "黒");
    EXPECT_EQ(contents.gameInfo.date, "2024-05-01");
    // Numbers may be surrounded by any mix of spaces and tabs; handicap and komi share one line,
    // as do result and margin.
    EXPECT_EQ(contents.gameInfo.handicap, 4);
    EXPECT_FLOAT_EQ(contents.gameInfo.komi, 0.5f);
    EXPECT_EQ(contents.gameInfo.eventName, "棋戦");
    EXPECT_EQ(contents.lines,
              (std::vector<std::string>{"     a.jpg; 0; 0,;", "//   b.jpg; 0; 0,;", "     c.jpg; 0; 0,;"}));
    EXPECT_EQ(contents.listCutAt, 0);
    // Without the line feed of its last line the list was cut there, perhaps inside a value.
    EXPECT_EQ(parseProjectText(text.substr(0, text.size() - 3), anyPhoto).listCutAt, 17);

    // A komi or margin no game can have (found by fuzzing: 1e999 wrote back as "inf") reads as 0.
    for (const char* numbers : {" 0\t 1e999\n -1\t -1e40\n", " 0\t 10001\n -1\t nan\n"}) {
        // The prefix supplies an IPP count of 0 and four empty lines for the players, place and
        // date, so the numbers stand where they are expected.
        const ProjectFileContents odd = parseProjectText(cp932(std::string("0\n\n\n\n\n") + numbers), anyPhoto);
        EXPECT_EQ(odd.gameInfo.komi, 0.0f) << numbers;
        EXPECT_EQ(odd.gameInfo.margin, 0.0f) << numbers;
    }
}

TEST(ProjectFileTest, TruncatedFileReadsEmptyValues) {
    const std::string whole = fixture();
    // Cuts just before the name of the second player, so that its line exists no longer and
    // everything after it is missing.
    const std::string truncated = whole.substr(0, whole.find(cp932("井上幻庵")));
    const ProjectFileContents contents = parseProjectText(truncated, anyPhoto);
    EXPECT_EQ(contents.gameInfo.blackPlayer, "本因坊秀策");
    EXPECT_EQ(contents.gameInfo.whitePlayer, "");
    EXPECT_EQ(contents.gameInfo.handicap, 0);
    // A missing number reads as 0, not as the default komi of 6.5.
    EXPECT_FLOAT_EQ(contents.gameInfo.komi, 0.0f);
    EXPECT_TRUE(contents.lines.empty());
    EXPECT_TRUE(parseProjectText("", anyPhoto).lines.empty());
}

// Found by fuzzing: once the first list line is left out, the next may begin with "//"; the
// file written then must still read back with it.
TEST(ProjectFileTest, AFirstListLineThatLooksLikeACommentReadsBack) {
    const std::string text = cp932("0\n\n\n\n\n 0\t 6.5\n -1\t 0\n\n\n//===== ファイルデータ\n"
                                   "     gone.jpg; 0; 0,;\n//   b.jpg; 0; 0,;\n     c.jpg; 0; 0,;\n");
    // Refuses only gone.jpg, which moves the line beginning with // to the front of the list.
    const ProjectFileContents read =
        parseProjectText(text, [](const std::string& name) { return name != "gone.jpg"; });
    const std::vector<std::string> expected = {"//   b.jpg; 0; 0,;", "     c.jpg; 0; 0,;"};
    ASSERT_EQ(read.lines, expected);
    // Comments before the list are skipped, so the written file must let the reader tell its
    // heading from a first list line that looks the same.
    const std::string written = formatProjectFile(IppTable(), read.gameInfo, read.lines);
    EXPECT_EQ(parseProjectText(written, anyPhoto).lines, expected);
}

TEST(ProjectFileTest, ListNamesThatLeaveTheFolderAreNeverLookedUp) {
    std::vector<std::string> asked;
    const std::string text = cp932("0\n\n\n\n\n 0\t 6.5\n -1\t 0\n\n\n//\n"
                                   "     ../secret.jpg; 0; 0,;\n     /etc/x.jpg; 0; 0,;\n"
                                   "     ok.jpg; 0; 0,;\n");
    // The callback accepts whatever it is asked. The two lines are therefore dropped because of
    // their paths, and the record proves that neither path reached the callback.
    const ProjectFileContents contents = parseProjectText(text, [&](const std::string& name) {
        asked.push_back(name);
        return true;
    });
    EXPECT_EQ(asked, std::vector<std::string>{"ok.jpg"});
    EXPECT_EQ(contents.lines, std::vector<std::string>{"     ok.jpg; 0; 0,;"});
}

// One refused input: a label for failure output, the bytes to parse, and a piece of text the error
// must contain.
struct BadFile {
    const char* name;
    std::string bytes;
    const char* messagePart;
};

TEST(ProjectFileTest, BadFilesAreRefusedNamingTheLine) {
    const BadFile cases[] = {
        {"count above 20", cp932("//\n21\n"), "2 行目"},
        {"number outside the table", cp932("1\n// B\n20\n"), "IPP番号 20"},
        {"negative number", cp932("1\n-1\n"), "IPP番号 -1"},
        {"not CP932", std::string("0\n\x82\n"), "2 行目が CP932"},
        {"short list line", cp932("0\n\n\n\n\n0\n0\n\n\n     a.jpg;0;\nx\n"), "11 行目"},
    };
    for (const BadFile& bad : cases) {
        try {
            parseProjectText(bad.bytes, anyPhoto);
            // Reached only if parsing did not throw. An exception of another type is not caught
            // here and fails the test too.
            ADD_FAILURE() << bad.name << ": accepted";
        } catch (const ProjectFileError& error) {
            EXPECT_NE(std::string(error.what()).find(bad.messagePart), std::string::npos)
                << bad.name << ": " << error.what();
        }
    }
}

// Values the dialog would refuse are refused on reading too, naming their line: an offset
// near the integer limit would overflow while the cells are computed.
TEST(ProjectFileTest, IppValuesOutOfRangeAreRefusedNamingTheLine) {
    const std::string whole = fixture();
    // Each case replaces one piece of the good fixture, so the rest of the file cannot be the
    // cause of the refusal.
    struct Case {
        const char* name;
        const char* original;
        const char* replacement;
        const char* messagePart;
    };
    // The original texts must match the spacing of the fixture exactly. The threshold letters do
    // not follow the order in the file: A is the third number, B the first, C the fourth and D the
    // second. An offset of 40 overflows nothing, so it shows that the grid is also checked against
    // the board image.
    const Case cases[] = {
        {"offset at the limit", "  1\t -2\t  3\t  0", "2147483647\t0\t0\t0", "格子が盤面画像に収まりません"},
        {"added size below the limit", "  1\t -2\t  3\t  0", "0\t0\t-2147483648\t0", "格子が盤面画像に収まりません"},
        {"grid pushed off the board", "  1\t -2\t  3\t  0", "40\t0\t0\t0", "格子が盤面画像に収まりません"},
        {"corner at the limit", "  120\t  100", "120\t2147483647", "四隅の点 120,2147483647 は写真の範囲外です"},
        {"corner below the limit", "  120\t  100", "-2147483648\t100", "四隅の点 -2147483648,100"},
        {"gamma 0", "\n 120\n", "\n 0\n", "ガンマ 0 は 1 から 300 の範囲外です"},
        {"gamma -1", "\n 120\n", "\n -1\n", "ガンマ -1"},
        {"gamma 301", "\n 120\n", "\n 301\n", "ガンマ 301"},
        {"threshold A", "  25\t  150\t  12\t  40", "25\t150\t4\t40", "スレッショルド A の値 4 は 5 から 200 の範囲外です"},
        {"threshold B", "  25\t  150\t  12\t  40", "0\t150\t12\t40", "スレッショルド B の値 0"},
        {"threshold C", "  25\t  150\t  12\t  40", "25\t150\t12\t201", "スレッショルド C の値 201"},
        {"threshold D", "  25\t  150\t  12\t  40", "25\t151\t12\t40", "スレッショルド D の値 151"},
    };
    for (const Case& c : cases) {
        // Finds the first occurrence, which puts the change into the first IPP block that holds
        // the text.
        const size_t at = whole.find(c.original);
        // A fixture whose spacing changed would otherwise give a position that makes the splice
        // below throw.
        ASSERT_NE(at, std::string::npos) << c.name;
        const std::string bytes = whole.substr(0, at) + c.replacement + whole.substr(at + std::strlen(c.original));
        // The gamma texts begin with a line feed so that they match a whole line. That line feed
        // belongs to the line before, so the value starts one byte later.
        const size_t valueStart = at + (c.original[0] == '\n' ? 1 : 0);
        const int line = 1 + static_cast<int>(std::count(whole.begin(), whole.begin() + static_cast<long>(valueStart), '\n'));
        try {
            parseProjectText(bytes, anyPhoto);
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const ProjectFileError& error) {
            const std::string message = error.what();
            // The position 0 makes this a test of the beginning, so the line number must come
            // first and not merely appear somewhere.
            EXPECT_EQ(message.rfind(std::to_string(line) + " 行目: ", 0), 0u) << c.name << ": " << message;
            EXPECT_NE(message.find(c.messagePart), std::string::npos) << c.name << ": " << message;
        }
    }
}

// A file cut off anywhere reads what is there, says so, and an IPP cut off keeps defaults.
TEST(ProjectFileTest, AFileThatEndsEarlySaysSo) {
    const std::string whole = fixture();
    EXPECT_FALSE(parseProjectText(whole, anyPhoto).endedEarly);
    // The cut falls between lines, after the corners of the first IPP and before its offsets, so
    // no value is half present.
    const size_t inGrid = whole.find("  1\t -2\t  3\t  0");
    const ProjectFileContents cut = parseProjectText(whole.substr(0, inGrid), anyPhoto);
    EXPECT_TRUE(cut.endedEarly);
    // The text ends with a line feed, so the number of line feeds is the number of the last line
    // that was read.
    EXPECT_EQ(cut.lastLine, static_cast<int>(std::count(whole.begin(), whole.begin() + static_cast<long>(inGrid), '\n')));
    // The count at the top still promises two blocks, so two are returned although the second has
    // no data.
    ASSERT_EQ(cut.ipps.size(), 2u);
    EXPECT_EQ(cut.ipps[0].params.corners[1], cv::Point2f(120, 100));
    // The fixture holds 120 for this entry, but its line was cut off, so the default of 100
    // remains.
    EXPECT_EQ(cut.ipps[0].params.gamma, 100);
    EXPECT_EQ(cut.ipps[0].params.intrusionCount, IppParams().intrusionCount);
    EXPECT_TRUE(cut.ipps[1].params.isUnset());
    // Cut after any line before the list, the file says it ended early.
    for (size_t end = whole.find('\n'); end < whole.find(".jpg"); end = whole.find('\n', end + 1)) {
        // Keeps the line feed at the cut, so only whole lines are missing. The last cut leaves
        // everything but the list, and even that counts as ending early.
        EXPECT_TRUE(parseProjectText(whole.substr(0, end + 1), anyPhoto).endedEarly) << end;
    }
}

TEST(ProjectFileTest, ValuesThatWouldNotReadBackAreRefusedAndTheOldFileStays) {
    const TempFolder folder("refuse");
    const std::filesystem::path file = folder.path() / "game.kbq";
    writeProjectFile(file, smallTable(), smallGameInfo(), kLines);
    // Remembers the good file, since every refused save below goes to the same path and must leave
    // these bytes alone.
    const std::string before = readText(file);

    struct Case {
        const char* name;
        GameInfo info;
        std::vector<std::string> lines;
        const char* messagePart;
    };
    // The three variants fail for different reasons: the emoji has no CP932 form, a place
    // beginning with // would be skipped as a comment, and a line break would push every later
    // value down a line.
    GameInfo emoji = smallGameInfo();
    emoji.whitePlayer = "幻庵😀";
    GameInfo comment = smallGameInfo();
    comment.place = "//大阪";
    GameInfo lineBreak = smallGameInfo();
    lineBreak.comment = "one\ntwo";
    // The error must name the field or the list line. An empty list line is refused because the
    // reader passes over empty lines and would lose it.
    const Case cases[] = {
        {"character outside CP932", emoji, kLines, "対局者名（白）"},
        {"text read as a comment", comment, kLines, "場所"},
        {"line break", lineBreak, kLines, "ゲームコメント"},
        {"list line outside CP932", smallGameInfo(), {"     写真😀.jpg; 0; 0,;"}, "画像リスト 1 行目"},
        {"empty list line", smallGameInfo(), {""}, "画像リスト 1 行目"},
    };
    for (const Case& c : cases) {
        try {
            writeProjectFile(file, smallTable(), c.info, c.lines);
            ADD_FAILURE() << c.name << ": written";
        } catch (const ProjectFileError& error) {
            EXPECT_NE(std::string(error.what()).find(c.messagePart), std::string::npos)
                << c.name << ": " << error.what();
        }
        EXPECT_EQ(readText(file), before) << c.name;
    }
}

TEST(ProjectFileTest, FailedRenameLeavesNoTemporaryFile) {
    const TempFolder folder("rename");
    const std::filesystem::path target = folder.path() / "taken.kbq";
    // A folder that is not empty cannot be replaced by renaming a file onto it, so the save fails
    // at its last step, after the temporary file was written.
    std::filesystem::create_directories(target / "inside");
    EXPECT_THROW(writeProjectFile(target, IppTable(), GameInfo(), {}), std::runtime_error);
    EXPECT_TRUE(std::filesystem::is_directory(target / "inside"));
    int entries = 0;
    for (const auto& item : std::filesystem::directory_iterator(folder.path())) {
        (void)item;
        ++entries;
    }
    // Only taken.kbq itself may remain; a second entry would be a forgotten temporary file.
    EXPECT_EQ(entries, 1);
    // Here the parent folder is missing, so the save fails early, before there is a file to
    // rename.
    EXPECT_THROW(writeProjectFile(folder.path() / "missing" / "x.kbq", IppTable(), GameInfo(), {}),
                 std::runtime_error);
}

TEST(ProjectFileTest, ASaveClearsTemporariesThatKilledSavesLeft) {
    const TempFolder folder("stale");
    // The first two fit the pattern for g.kbq, six characters after the hyphen, and are removed.
    // The third belongs to another project and the fourth has a longer ending, so both must stay.
    for (const char* name : {".g.kbq.tmp-a1B2c3", ".g.kbq.tmp-zzzzzz", ".other.kbq.tmp-a1B2c3", ".g.kbq.tmp-long-name"}) {
        std::ofstream(folder.path() / name) << "half";
    }
    writeProjectFile(folder.path() / "g.kbq", IppTable(), GameInfo(), {});
    std::vector<std::string> left;
    for (const auto& item : std::filesystem::directory_iterator(folder.path())) {
        left.push_back(item.path().filename().string());
    }
    // A directory is listed in no fixed order, so the names are sorted before they are compared.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{".g.kbq.tmp-long-name", ".other.kbq.tmp-a1B2c3", "g.kbq"}));
}

// A project reached through a link (a synced folder, a shared drive) is saved into the file
// the link leads to; the link stays a link.
TEST(ProjectFileTest, ASaveThroughASymbolicLinkWritesTheLinkedFile) {
    const TempFolder folder("linked");
    const std::filesystem::path real = folder.path() / "store" / "real.kbq";
    std::filesystem::create_directories(real.parent_path());
    std::filesystem::create_directories(folder.path() / "games");
    writeProjectFile(real, IppTable(), GameInfo(), {});
    const std::filesystem::path relative = folder.path() / "games" / "g.kbq";
    // A relative target counts from the folder of the link, games, and not from the working
    // directory of the program.
    std::filesystem::create_symlink("../store/real.kbq", relative);
    const std::filesystem::path chained = folder.path() / "chained.kbq";
    // A link to a link: the save has to follow both steps, or it would replace the inner link with
    // a file.
    std::filesystem::create_symlink(relative, chained);
    const std::filesystem::path dangling = folder.path() / "dangling.kbq";
    // The target does not exist yet, so the save must create new.kbq in the store folder and not
    // fail or overwrite the link.
    std::filesystem::create_symlink(folder.path() / "store" / "new.kbq", dangling);

    for (const std::filesystem::path& link : {relative, chained}) {
        writeProjectFile(link, smallTable(), smallGameInfo(), kLines);
        EXPECT_TRUE(std::filesystem::is_symlink(link)) << link;
        EXPECT_EQ(readText(real), formatProjectFile(smallTable(), smallGameInfo(), kLines)) << link;
        // Puts different content back, so that the check for the second link cannot pass on bytes
        // the first one left.
        writeProjectFile(link, IppTable(), GameInfo(), {});
    }
    writeProjectFile(dangling, smallTable(), smallGameInfo(), kLines);
    EXPECT_TRUE(std::filesystem::is_symlink(dangling));
    EXPECT_EQ(readText(folder.path() / "store" / "new.kbq"), formatProjectFile(smallTable(), smallGameInfo(), kLines));
    // No temporary is left beside the links or the files.
    for (const auto& item : std::filesystem::recursive_directory_iterator(folder.path())) {
        EXPECT_EQ(item.path().filename().string().find(".tmp-"), std::string::npos) << item.path();
    }
}

TEST(ProjectFileTest, ProjectWithoutIppsWritesZero) {
    const std::string text = formatProjectFile(IppTable(), GameInfo(), {});
    // The heading of the game information follows the 0 directly, so no empty IPP block is written
    // for unset entries.
    EXPECT_NE(text.find(cp932("//===== B 総数\n0\n//===== ゲームインフォメーション")), std::string::npos);
    EXPECT_TRUE(parseProjectText(text, anyPhoto).ipps.empty());
}

}  // namespace
}  // namespace kivo
