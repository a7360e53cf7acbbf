/*
 * Checks captures on a bare board, the reading of a record's main line and the plan of a
 * photograph series. The test of real records joins the first two: moves read from SGF text are
 * replayed with playMove from the setup position, and the stones removed are added up.
 */
#include "render/go_rules.h"

#include <gtest/gtest.h>

#include "render/photo_series.h"
#include "render/sgf_main_line.h"
#include "support/test_paths.h"

namespace kivo::render {
namespace {

int count(const Position& position, char colour) {
    return static_cast<int>(std::count(position.begin(), position.end(), colour));
}

TEST(GoRulesTest, CapturesAStoneAndAGroupInTheCorner) {
    Position position = emptyPosition();
    for (const char* p : {"ba", "ab"}) playMove(position, 'B', pointIndex(p));
    playMove(position, 'W', pointIndex("aa"));  // no liberty, but suicide removes it
    EXPECT_EQ(position[0], '.');
    // White takes the outside liberties: ba touches aa, ca and bb, while ab touches aa, bb and ac,
    // so only aa is left to both.
    playMove(position, 'W', pointIndex("ca"));
    playMove(position, 'W', pointIndex("bb"));
    playMove(position, 'W', pointIndex("ac"));
    EXPECT_EQ(count(position, 'B'), 2);
    // The point that was suicide before now captures two separate single stones, since the
    // opponent's groups are removed before the mover's own is judged.
    EXPECT_EQ(playMove(position, 'W', pointIndex("aa")), 2);
    EXPECT_EQ(count(position, 'B'), 0);
}

TEST(SgfMainLineTest, FollowsTheFirstVariationAndReadsSetupAndPasses) {
    // The text holds an escaped bracket inside a comment, two forms of pass, and a second
    // variation whose B[aa] must not appear among the moves.
    const GameRecord game =
        readSgfMainLine("(;GM[1]SZ[19]AB[pd][dp]C[a \\] b];W[qf](;B[tt];W[])(;B[aa]))");
    EXPECT_EQ(count(game.setup, 'B'), 2);
    ASSERT_EQ(game.moves.size(), 3u);
    EXPECT_EQ(game.moves[0].colour, 'W');
    EXPECT_EQ(game.moves[0].index, pointIndex("qf"));
    EXPECT_EQ(game.moves[1].index, -1);
    EXPECT_EQ(game.moves[2].index, -1);
    EXPECT_THROW(readSgfMainLine("(;SZ[9];B[aa])"), SgfError);
    EXPECT_THROW(readSgfMainLine("no tree"), SgfError);
}

// The counts of SOURCES.md, reached by following every record's main line.
TEST(SgfMainLineTest, RealRecordsReachTheirStoneCounts) {
    struct Case {
        const char* file;
        size_t moves;
        int capturedByBlack, capturedByWhite;
    };
    const Case cases[] = {{"1846_ito-tokubee_shusaku.sgf", 138, 1, 0},
                          {"2021_ogs_artphi_dogea_ha4.sgf", 103, 0, 14},
                          {"2006_lee-sedol_wang-yao.sgf", 174, 1, 2}};
    for (const Case& c : cases) {
        const GameRecord game =
            readSgfMainLine(testing_support::readText(testing_support::gamesDir() / c.file));
        EXPECT_EQ(game.moves.size(), c.moves) << c.file;
        Position position = game.setup;
        int byBlack = 0, byWhite = 0;
        // Removed stones are credited to whoever moved; a pass has index -1, removes nothing and
        // adds 0.
        for (const SgfMove& move : game.moves) {
            (move.colour == 'B' ? byBlack : byWhite) += playMove(position, move.colour, move.index);
        }
        EXPECT_EQ(byBlack, c.capturedByBlack) << c.file;
        EXPECT_EQ(byWhite, c.capturedByWhite) << c.file;
    }
}

TEST(PhotoSeriesTest, PlanHasRepeatsHandsAndPasses) {
    SeriesOptions options;
    options.repeatEvery = 2;
    options.handsAfter = {1};
    const std::vector<Frame> frames = planSeries(movesFromList("pd dp pass qf"), options);
    std::vector<std::string> kinds;
    for (const Frame& frame : frames) kinds.push_back(frameKindName(frame.kind));
    // Moves 2 and 4 are multiples of repeatEvery, so a repeat follows each; the pass is move 3.
    EXPECT_EQ(kinds, (std::vector<std::string>{"start", "move", "hand", "move", "repeat", "pass",
                                                "move", "repeat"}));
    EXPECT_EQ(frames[2].position, frames[1].position);
    EXPECT_EQ(frames[7].fileName, "IMG_0008.jpg");
}

}  // namespace
}  // namespace kivo::render
