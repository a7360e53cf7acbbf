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

// A 1280x720 webcam at an oblique angle over a thin, pale board, with a capture: the first
// ten frames are one move each.
TEST(RealGamesTest, AWebcamGameWithACaptureIsRecordedExactly) {
    const fs::path source = testing_support::sharedDir() / "photos" / "real-games" / "gomrade-seq";
    if (!fs::exists(source)) GTEST_SKIP() << "no real games beside the repository";
    const TempFolder scratch("real-games");
    const fs::path folder = scratch.path() / "gomrade";
    fs::create_directories(folder);
    for (int frame = 0; frame <= 9; ++frame) {
        const std::string name = "frame_0" + std::to_string(frame) + ".jpg";
        fs::copy_file(source / name, folder / name);
    }
    const CliRun run = kivoCli("auto " + folder.string() + " -o " + (scratch.path() / "game.sgf").string(), scratch);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(testing_support::withoutLineBreaks(readText(scratch.path() / "game.sgf"))
                  .find(";B[pd];W[pe];B[dd];W[od];B[dp];W[qd];B[pp];W[pc];B[fc])"),
              std::string::npos)
        << readText(scratch.path() / "game.sgf");
}

}  // namespace
}  // namespace kivo
