// The recording on real photographs of real games, as a new user runs it: kivo-cli auto on
// the folder, the board found by itself.
#include <gtest/gtest.h>

#include "support/cli_run.h"
#include "support/test_paths.h"

namespace kivo {
namespace {

namespace fs = std::filesystem;
using testing_support::CliRun;
using testing_support::kivoCli;
using testing_support::readText;
using testing_support::TempFolder;

struct RealGame {
    const char* name;
    const char* folder;    // in the shared real games
    const char* prefix;    // the photographs taken: NAME_0*.jpg
    const char* expected;  // the moves, as the SGF writes them
};

class RealGamesTest : public testing::TestWithParam<RealGame> {};

TEST_P(RealGamesTest, IsRecordedExactly) {
    const RealGame& game = GetParam();
    const fs::path source = testing_support::sharedDir() / "photos" / "real-games" / game.folder;
    if (!fs::exists(source)) GTEST_SKIP() << "no real games beside the repository";
    const TempFolder scratch("real-games");
    const fs::path folder = scratch.path() / "game";
    fs::create_directories(folder);
    for (const fs::directory_entry& item : fs::directory_iterator(source)) {
        const std::string name = item.path().filename().string();
        if (name.rfind(game.prefix, 0) == 0 && item.path().extension() == ".jpg") fs::copy_file(item.path(), folder / name);
    }
    const CliRun run = kivoCli("auto " + folder.string() + " -o " + (scratch.path() / "game.sgf").string(), scratch);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(testing_support::withoutLineBreaks(readText(scratch.path() / "game.sgf")).find(std::string(game.expected) + ")"),
              std::string::npos)
        << readText(scratch.path() / "game.sgf");
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, RealGamesTest,
    testing::Values(
        // A 1280x720 webcam at an oblique angle over a thin, pale board, with a capture: the
        // first ten frames are one move each.
        RealGame{"WebcamWithACapture", "gomrade-seq", "frame_0", ";B[pd];W[pe];B[dd];W[od];B[dp];W[qd];B[pp];W[pc];B[fc]"},
        // 2048x1536 from above a pale, nearly grey folding board; the camera moves a little
        // between every photograph.
        RealGame{"PaleBoardMovingCamera", "imago-t1", "t1_0", ";B[qd];W[dc];B[pq];W[oc];B[cp];W[cf];B[ep];W[qo];B[pe];W[np]"},
        // A 640x480 webcam low over a board on a white cloth: stones of real height hide the
        // wood behind them.
        RealGame{"LowWebcam", "imago-t2", "t2_0", ";B[pp];W[dd];B[dp];W[pd];B[cf];W[fc];B[bd];W[cc];B[ci];W[qn];B[ql]"},
        // The same webcam, a five-stone handicap game: its setup is the stones of the first
        // photograph.
        RealGame{"HandicapWebcam", "imago-t3", "t3_0",
                 "HA[5]AB[pd][dp][pp][dd][jj]KM[0.5]PC[]GC[]EV[];W[fc];B[cg];W[nc];B[qf];W[jd];B[pj];W[qn];B[qm];W[qq];B[qp]"}),
    [](const testing::TestParamInfo<RealGame>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace kivo
