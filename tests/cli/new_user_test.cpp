// What a new user meets first in the batch tool: a correction is kept, a handicap game is
// written as one, and the default run is the one that records the game.
#include <gtest/gtest.h>

#include <fstream>

#include "render/photo_series.h"
#include "support/cli_run.h"
#include "support/test_paths.h"

namespace kivo {
namespace {

namespace fs = std::filesystem;
using testing_support::CliRun;
using testing_support::cornersArgument;
using testing_support::kivoCli;
using testing_support::readText;
using testing_support::TempFolder;

render::SeriesOptions smallSeries(int moves) {
    render::SeriesOptions options;
    options.size = cv::Size(800, 600);
    options.moveLimit = moves;
    return options;
}

// The first run writes the project file, the test edits one line of it as text, and a second run
// starts recording at exactly that photograph. The edited line must come through unchanged.
TEST(NewUserTest, ALineCorrectedByHandIsKeptWhenTheRecordingStartsOnIt) {
    const TempFolder scratch("new-user-correction");
    const fs::path folder = scratch.path() / "g";
    const render::SeriesOptions options = smallSeries(8);
    const std::vector<render::Frame> frames = render::writeSeries(
        render::readSgfMainLine(readText(testing_support::gamesDir() / "1987_cheong-suhyeon_kim-ilhwan.sgf")), options,
        folder);
    ASSERT_EQ(kivoCli("auto " + folder.string() + " " + cornersArgument(options.size), scratch).status, 0);

    // The user puts the fifth move on another point by click.
    const fs::path project = folder / "g.kbq";
    std::string text = readText(project);
    // Index 5 goes with the fifth move, which leaves index 0 for the board before the first one.
    // The same number is passed to --from below.
    const std::string name = frames[5].fileName;
    const size_t line = text.find(name);
    ASSERT_NE(line, std::string::npos);
    // The search starts at the photograph's name, so it finds the move field of that line and not
    // an earlier one. The marker is four characters long, hence the + 4 here and below.
    const size_t moveAt = text.find("; 1,", line);
    const size_t moveEnd = text.find(",;", moveAt + 4);
    ASSERT_NE(moveEnd, std::string::npos);
    // Only the text between the marker and the next ",;" is exchanged: "; 1,  72,;" would become
    // "; 1,   0,;".
    text.replace(moveAt + 4, moveEnd - moveAt - 4, "   0");
    // The temporary stream is destroyed at the end of the statement, so the file is flushed and
    // closed before the program reads it. Binary mode keeps the line endings as they were.
    std::ofstream(project, std::ios::binary | std::ios::trunc) << text;
    // Taken after the replacement, from the file name to the end of the line, so a change to any
    // later field of that line fails the test too.
    const std::string corrected = text.substr(line, text.find('\n', line) - line);

    const CliRun run = kivoCli("record " + project.string() + " --from 5", scratch);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string after = readText(project);
    EXPECT_NE(after.find(corrected), std::string::npos) << after;
}

// One handicap game: the SGF it is rendered from, the HA property expected in the result and the
// points expected in AB. The name becomes part of the test's name, so it has to be unique and free
// of blanks.
struct HandicapCase {
    const char* name;
    const char* sgf;
    const char* handicap;
    std::vector<std::string> stones;
};

class HandicapTest : public testing::TestWithParam<HandicapCase> {};

// A game that begins with black stones alone is written with HA, AB at the points the
// photograph shows, and the handicap's komi.
TEST_P(HandicapTest, TheSetupIsWrittenAsTheBoardShowsIt) {
    const TempFolder scratch("new-user-handicap");
    const fs::path folder = scratch.path() / "h";
    render::SeriesOptions options = smallSeries(4);
    render::writeSeries(render::readSgfMainLine(GetParam().sgf), options, folder);
    const fs::path sgf = scratch.path() / "h.sgf";
    const CliRun run = kivoCli("auto " + folder.string() + " " + cornersArgument(options.size) + " -o " + sgf.string(), scratch);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string written = readText(sgf);
    EXPECT_NE(written.find(GetParam().handicap), std::string::npos) << written;
    EXPECT_NE(written.find("KM[0.5]"), std::string::npos) << written;
    const size_t ab = written.find("AB");
    ASSERT_NE(ab, std::string::npos) << written;
    // The AB property runs up to the carriage return that ends its line.
    const std::string setup = written.substr(ab, written.find('\r', ab) - ab);
    // Two letters for AB and four characters a stone: four stones give 18, three give 14. Together
    // with the search for each point this proves that exactly these stones are set, in whatever
    // order.
    EXPECT_EQ(setup.size(), 2 + 4 * GetParam().stones.size()) << setup;
    for (const std::string& stone : GetParam().stones) EXPECT_NE(setup.find("[" + stone + "]"), std::string::npos) << setup;
    EXPECT_NE(written.find(";W["), std::string::npos) << written;
    // After a handicap White moves first, so the first white move must stand before the first
    // black one.
    EXPECT_LT(written.find(";W["), written.find(";B[")) << written;
}

// The second case has stones off the star points, at cc and qk, so a fixed handicap pattern would
// not pass; the points have to come from the photograph.
INSTANTIATE_TEST_SUITE_P(
    Setups, HandicapTest,
    testing::Values(HandicapCase{"FourStones", "(;GM[1]SZ[19]HA[4]AB[pd][dp][pp][dd];W[qf];B[nc];W[fq];B[cn])",
                                 "HA[4]", {"pd", "dp", "pp", "dd"}},
                    HandicapCase{"FreePlacement", "(;GM[1]SZ[19]HA[3]AB[cc][jj][qk];W[pd];B[dp];W[dd];B[pp])",
                                 "HA[3]", {"cc", "jj", "qk"}}),
    [](const testing::TestParamInfo<HandicapCase>& param) { return std::string(param.param.name); });

// Without --select, auto records the game; a run whose record holds moves of the wrong
// colour says how many and exits 3.
TEST(NewUserTest, AutoRecordsByDefaultAndMismatchesAreNotSuccess) {
    const TempFolder scratch("new-user-auto");
    const fs::path folder = scratch.path() / "g";
    render::SeriesOptions options = smallSeries(6);
    options.handsAfter = {2};
    render::writeSeries(
        render::readSgfMainLine(readText(testing_support::gamesDir() / "1987_cheong-suhyeon_kim-ilhwan.sgf")), options,
        folder);
    const CliRun run = kivoCli("auto " + folder.string() + " " + cornersArgument(options.size), scratch);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("自動記録 完了"), std::string::npos) << run.out;
    // The output must not mention the select step, which shows that the default run went straight
    // to recording.
    EXPECT_EQ(run.out.find("セレクト処理"), std::string::npos) << run.out;

    // A move put on a point of the other colour's stone.
    const fs::path project = folder / "g.kbq";
    std::string text = readText(project);
    // Searching from the end finds the last move in the project file.
    const size_t last = text.rfind("; 1,");
    ASSERT_NE(last, std::string::npos);
    const size_t end = text.find(",;", last + 4);
    // The same search, started just before the last move, finds the one before it, and the text of
    // its point is copied out.
    const std::string secondLast = text.substr(text.rfind("; 1,", last - 1) + 4,
                                               text.find(",;", text.rfind("; 1,", last - 1)) - text.rfind("; 1,", last - 1) - 4);
    // Colours alternate, so the point of the move before holds a stone of the other colour. With
    // six moves, White's sixth now claims the point of Black's fifth.
    text.replace(last + 4, end - last - 4, secondLast);
    std::ofstream(project, std::ios::binary | std::ios::trunc) << text;
    // The export is expected to count exactly one mismatch and to end with status 3, not 0.
    const CliRun exported = kivoCli("export " + project.string() + " -o " + (scratch.path() / "x.sgf").string(), scratch);
    EXPECT_EQ(exported.status, 3) << exported.err;
    EXPECT_NE(exported.err.find("1 件ありました"), std::string::npos) << exported.err;
}

}  // namespace
}  // namespace kivo
