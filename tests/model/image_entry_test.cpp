/*
 * Checks how a list line becomes an ImageEntry and how the entry is written back as text. A table
 * of cases parses each line, compares the fields and then formats the same entry, so the expected
 * text is the canonical spelling, not always the input. The remaining tests cover refused lines,
 * the limit on moves, very long input and the helpers that look at the raw line.
 */
#include "model/image_entry.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace kivo {
namespace {

// One line with its expected fields and its canonical text. The name becomes part of the test
// name, so it may hold letters, digits and underscores but no blanks.
struct ParseCase {
    const char* name;
    const char* line;
    const char* fileName;
    int gameStart, gameEnd, selected, ippStart, ippIndex, moveCount;
    std::vector<int> moves;
    const char* formatted;
};

// Without this overload the test library would print the bytes of the struct when a case fails.
void PrintTo(const ParseCase& c, std::ostream* out) { *out << c.name; }

class ParseLineTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseLineTest, ParsesFieldsAndFormatsCanonically) {
    const ParseCase& c = GetParam();
    ImageEntry entry;
    ASSERT_TRUE(entry.parseLine(c.line));
    EXPECT_EQ(entry.parsed, 1);
    EXPECT_EQ(entry.fileName, c.fileName);
    EXPECT_EQ(entry.gameStart, c.gameStart);
    EXPECT_EQ(entry.gameEnd, c.gameEnd);
    EXPECT_EQ(entry.selected, c.selected);
    EXPECT_EQ(entry.ippStart, c.ippStart);
    EXPECT_EQ(entry.ippIndex, c.ippIndex);
    EXPECT_EQ(entry.moveCount, c.moveCount);
    // Compares just the moves listed in the case; an empty list leaves the check to moveCount.
    for (size_t i = 0; i < c.moves.size(); ++i) {
        EXPECT_EQ(entry.moves[i], c.moves[i]) << "move " << i;
    }
    EXPECT_EQ(entry.formatLine(), c.formatted);
}

// The marker field comes first: '{' or '}' in column 0, 'x' in column 1 for an unselected line,
// '=' in column 2 for an IPP point. A missing number keeps -1 for the IPP index, while text
// without digits reads as 0. On output a non-negative index gets one blank in front, so 12 gives
// "; 12;" and -1 gives ";-1;". Moves are padded to four characters. A count of 3 with one move
// given is filled with zeros, and a negative count drops the move field.
INSTANTIATE_TEST_SUITE_P(
    Lines, ParseLineTest,
    testing::Values(
        ParseCase{"StartWithOneMove", "{    a.jpg; 0; 1,  72,;", "a.jpg", 1, 0, 1, 0, 0, 1, {72},
                  "{    a.jpg; 0; 1,  72,;"},
        ParseCase{"NewProjectLine", " x   a.jpg; -1;   ;", "a.jpg", 0, 0, 0, 0, -1, 0, {},
                  " x   a.jpg;-1; 0,;"},
        ParseCase{"EmptyThirdField", " x   a.jpg; 3;", "a.jpg", 0, 0, 0, 0, 3, 0, {},
                  " x   a.jpg; 3; 0,;"},
        ParseCase{"NoThirdField", " x   a.jpg; 3", "a.jpg", 0, 0, 0, 0, 3, 0, {},
                  " x   a.jpg; 3; 0,;"},
        ParseCase{"NoSemicolonKeepsFreshValues", " x   a.jpg", "a.jpg", 0, 0, 0, 0, -1, 0, {},
                  " x   a.jpg;-1; 0,;"},
        ParseCase{"MissingMovesReadZero", " x   a.jpg; 0; 3, 10,;", "a.jpg", 0, 0, 0, 0, 0, 3,
                  {10, 0, 0}, " x   a.jpg; 0; 3,  10,   0,   0,;"},
        ParseCase{"IppPointTwoMoves", "  =  IMG_0100.JPG; 1; 2, 180, 181,;", "IMG_0100.JPG", 0, 0,
                  1, 1, 1, 2, {180, 181}, "  =  IMG_0100.JPG; 1; 2, 180, 181,;"},
        ParseCase{"EndMarker", "}    b.jpg; 12; 0,;", "b.jpg", 0, 1, 1, 0, 12, 0, {},
                  "}    b.jpg; 12; 0,;"},
        ParseCase{"TwoCharacterMarkerField", "{ ; 0;", "", 1, 0, 1, 0, 0, 0, {}, "{    ; 0; 0,;"},
        ParseCase{"DigitlessIppReadsZero", " x   a.jpg; abc; 0,;", "a.jpg", 0, 0, 0, 0, 0, 0, {},
                  " x   a.jpg; 0; 0,;"},
        ParseCase{"NegativeCountWritesNoMoveField", "     a.jpg; 2; -1,;", "a.jpg", 0, 0, 1, 0, 2,
                  -1, {}, "     a.jpg; 2;"},
        ParseCase{"JapaneseFileName", " x   局面１.jpg; 0; 0,;", "局面１.jpg", 0, 0, 0, 0, 0, 0,
                  {}, " x   局面１.jpg; 0; 0,;"}),
    [](const testing::TestParamInfo<ParseCase>& param) { return param.param.name; });

// An empty line is reported by the return value, not by an exception, and the entry keeps what it
// held.
TEST(ImageEntryTest, EmptyLineIsRefusedAndChangesNothing) {
    ImageEntry entry;
    entry.fileName = "keep.jpg";
    EXPECT_FALSE(entry.parseLine(""));
    EXPECT_EQ(entry.parsed, 0);
    EXPECT_EQ(entry.fileName, "keep.jpg");
}

TEST(ImageEntryTest, MarkerFieldShorterThanTwoCharactersIsAFormatError) {
    // The field ends at the first semicolon, so these lines give marker fields of one, one and
    // zero characters.
    for (const char* line : {"x", "x;0;0,;", ";"}) {
        ImageEntry entry;
        EXPECT_THROW(entry.parseLine(line), LineFormatError) << line;
    }
}

// Both markers share column 0, so one text cannot show them together, and '{' wins.
TEST(ImageEntryTest, BothRangeMarkersFormatAsStart) {
    ImageEntry entry;
    entry.fileName = "a.jpg";
    entry.gameStart = 1;
    entry.gameEnd = 1;
    entry.selected = 1;
    entry.ippIndex = 0;
    EXPECT_EQ(entry.formatLine(), "{    a.jpg; 0; 0,;");
}

// The count of 150 is cut to the limit while reading, so entry and text agree and a second pass
// loses nothing more.
TEST(ImageEntryTest, MoveCountAboveTheFormatLimitKeepsOneHundredMoves) {
    std::string line = "     a.jpg; 0; 150,";
    for (int i = 0; i < 150; ++i) {
        line += std::to_string(i) + ",";
    }
    line += ";";
    ImageEntry entry;
    ASSERT_TRUE(entry.parseLine(line));
    EXPECT_EQ(entry.moveCount, kMaxMoves);
    EXPECT_EQ(entry.moves[99], 99);
    ImageEntry again;
    ASSERT_TRUE(again.parseLine(entry.formatLine()));
    EXPECT_EQ(again.moveCount, kMaxMoves);
    EXPECT_EQ(again.moves[99], 99);
}

// Megabytes of moves and fields after the limit are never read; what is read stays right,
// and an error shows only the start of such a line.
TEST(ImageEntryTest, AHugeLineReadsItsFirstHundredMoves) {
    std::string line = "     a.jpg; 3; 100,";
    // The first hundred values equal their own position, which makes a shifted read visible.
    for (int i = 0; i < 400000; ++i) line += std::to_string(i % 361) + ",";
    line += "; extra; fields;" + std::string(1000000, ';');
    ImageEntry entry;
    ASSERT_TRUE(entry.parseLine(line));
    EXPECT_EQ(entry.ippIndex, 3);
    EXPECT_EQ(entry.moveCount, kMaxMoves);
    EXPECT_EQ(entry.moves[0], 0);
    EXPECT_EQ(entry.moves[99], 99);

    const std::string bad = "あ" + std::string(200, 'x');  // one wide character, then a long marker-less line
    // Reaching ADD_FAILURE means that nothing was thrown. An exception of another type would leave
    // the test and fail it as well.
    try {
        ImageEntry refused;
        refused.parseLine(";" + bad);
        ADD_FAILURE() << "accepted";
    } catch (const LineFormatError& error) {
        // The line has 204 bytes, so a message below 120 cannot contain it whole.
        EXPECT_LT(std::string(error.what()).size(), 120u);
    }
    try {
        ImageEntry refused;
        // The 60th byte falls inside "あ": the shown start stops before it.
        refused.parseLine("x" + std::string(58, ';') + "あいう");
        ADD_FAILURE() << "accepted";
    } catch (const LineFormatError& error) {
        const std::string message = error.what();
        // The five bytes are the last ';' before the wide character, three dots and the closing
        // quote; half a character would change them.
        EXPECT_EQ(message.substr(message.size() - 5), ";...\"") << message;
    }
}

// A semicolon in a file name cannot be escaped: "b.jpg" already falls into the IPP field.
TEST(ImageEntryTest, FileNameEndsAtTheFirstSemicolon) {
    ImageEntry entry;
    ASSERT_TRUE(entry.parseLine("     a;b.jpg; 0; 0,;"));
    EXPECT_EQ(entry.fileName, "a");
}

// A new line is not yet in canonical form. Reading and formatting it changes "; -1;   ;" to ";-1;
// 0,;", so the two texts differ although they mean the same.
TEST(ImageEntryTest, NewListLineReadsAsUnselectedWithoutIpp) {
    const std::string line = newListLine("IMG_0003.JPG");
    EXPECT_EQ(line, " x   IMG_0003.JPG; -1;   ;");
    ImageEntry entry;
    ASSERT_TRUE(entry.parseLine(line));
    EXPECT_EQ(entry.selected, 0);
    EXPECT_EQ(entry.ippIndex, -1);
    EXPECT_EQ(entry.moveCount, 0);
    EXPECT_EQ(entry.formatLine(), " x   IMG_0003.JPG;-1; 0,;");
}

// These helpers work on the text without parsing. An unselected line can carry an IPP marker as
// well.
TEST(ImageEntryTest, CharacterTestsReadTheMarkers) {
    EXPECT_TRUE(isSelLine("{    a.jpg; 0; 0,;"));
    EXPECT_FALSE(isSelLine(" x   a.jpg; 0; 0,;"));
    EXPECT_TRUE(carriesIppMarker(" x=  a.jpg; 1; 0,;"));
    EXPECT_FALSE(carriesIppMarker("     a.jpg; 0; 0,;"));
}

}  // namespace
}  // namespace kivo
