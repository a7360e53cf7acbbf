// The automatic recording end to end through kivo-cli, on whole rendered games with every
// hard case: hands and fingertips over the board, hands that stay, moves without a
// photograph, captured stones taken off late, a knocked stone, repeats and drifting light.
#include <algorithm>
#include <sstream>

#include <gtest/gtest.h>

#include "render/record_score.h"
#include "support/cli_run.h"

namespace kivo {
namespace {

using testing_support::CliRun;
using testing_support::cornersArgument;
using testing_support::kivoCli;
using testing_support::readText;
using testing_support::TempFolder;

struct RecordedGame {
    const char* sgf;
    std::uint64_t seed;
};

class RecordGameTest : public testing::TestWithParam<RecordedGame> {
protected:
    void SetUp() override {
        scratch_ = std::make_unique<TempFolder>("record");
        options_.size = cv::Size(1000, 750);
        options_.seed = GetParam().seed;
        options_.hard = true;
        options_.repeatEvery = 6;
        options_.drift = 0.1;
        game_ = render::readSgfMainLine(readText(testing_support::gamesDir() / GetParam().sgf));
        frames_ = render::writeSeries(game_, options_, folder());
    }
    std::filesystem::path folder() const { return scratch_->path() / "game"; }
    std::string path(const char* name) const { return (scratch_->path() / name).string(); }

    std::unique_ptr<TempFolder> scratch_;
    render::SeriesOptions options_;
    render::GameRecord game_;
    std::vector<render::Frame> frames_;
};

TEST_P(RecordGameTest, WholeGameWithNoClick) {
    const CliRun run = kivoCli("auto " + folder().string() + " " + cornersArgument(options_.size) +
                                   " --record --review " + path("review.txt") + " -o " + path("game.sgf"),
                               *scratch_);
    ASSERT_EQ(run.status, 0) << run.err;
    const render::RecordScore score =
        render::scoreRecording(game_, frames_, readText(path("game.sgf")), readText(path("review.txt")));
    std::printf("%s: %d/%d moves right, %d of %d photographs to review, %d silent errors\n", GetParam().sgf,
                score.right, score.expected, score.reviewed, score.photos, score.silentErrors);
    EXPECT_GE(score.rightShare(), 0.99);
    EXPECT_EQ(score.silentErrors, 0) << score.firstSilent;
    EXPECT_LE(score.reviewShare(), 0.03);

    // Following again from a line in the middle replays the record above it and gives the
    // same game.
    const std::string project = (folder() / "game.kbq").string();
    const CliRun again = kivoCli("record " + project + " --from " + std::to_string(frames_.size() / 2), *scratch_);
    ASSERT_EQ(again.status, 0) << again.err;
    ASSERT_EQ(kivoCli("export " + project + " -o " + path("again.sgf"), *scratch_).status, 0);
    EXPECT_EQ(readText(path("again.sgf")), readText(path("game.sgf")));
}

INSTANTIATE_TEST_SUITE_P(Games, RecordGameTest,
                         testing::Values(RecordedGame{"1987_cheong-suhyeon_kim-ilhwan.sgf", 3},
                                         RecordedGame{"2021_ogs_artphi_dogea_ha4.sgf", 5}),
                         [](const testing::TestParamInfo<RecordedGame>& param) {
                             return param.index == 0 ? std::string("EvenGame") : std::string("HandicapGame");
                         });

// A rendered game recorded from its folder alone, the board found by itself.
struct FolderRecording {
    std::vector<render::Frame> frames;
    render::RecordScore score;
    std::string review;
};

// Exit status 3, moves listed whose colour does not fit the turn, only where mismatches are allowed.
FolderRecording recordFolder(const char* gameFile, const render::SeriesOptions& options, const TempFolder& scratch,
                             bool mismatchesAllowed = false) {
    FolderRecording recording;
    const render::GameRecord game = render::readSgfMainLine(readText(testing_support::gamesDir() / gameFile));
    recording.frames = render::writeSeries(game, options, scratch.path() / "game");
    const std::string review = (scratch.path() / "review.txt").string();
    const std::string sgf = (scratch.path() / "game.sgf").string();
    const CliRun run = kivoCli("auto " + (scratch.path() / "game").string() + " --record --review " + review + " -o " + sgf, scratch);
    EXPECT_TRUE(run.status == 0 || (mismatchesAllowed && run.status == 3)) << run.status << ": " << run.err;
    recording.review = readText(review);
    recording.score = render::scoreRecording(game, recording.frames, readText(sgf), recording.review);
    return recording;
}

// The file name of the first photograph taken after move.
std::string firstPhotoAfter(const std::vector<render::Frame>& frames, int move) {
    const auto after = std::find_if(frames.begin(), frames.end(), [&](const render::Frame& frame) { return frame.moveNumber > move; });
    return after == frames.end() ? std::string() : after->fileName;
}

// A camera beside the table, about 50 degrees up, with stones of real height whose tops
// lean over the wood and the stones behind them; and the same seen by a webcam: 640x480,
// soft focus, noise, auto exposure, strong JPEG. The board is found by itself.
struct CameraView {
    const char* name;
    double stoneLean;   // spacings
    double webcamBlur;  // 0: a camera
    cv::Size size;
    int quality;
};

class CameraViewTest : public testing::TestWithParam<CameraView> {};

TEST_P(CameraViewTest, WholeGameWithNoClick) {
    const CameraView& view = GetParam();
    TempFolder scratch("record-view");
    render::SeriesOptions options;
    options.size = view.size;
    options.seed = 9;
    options.moveLimit = 100;
    options.hard = true;
    options.repeatEvery = 6;
    options.drift = 0.1;
    options.framing = render::Framing::Beside;
    options.stoneLean = view.stoneLean;
    options.webcamBlur = view.webcamBlur;
    options.jpeg.quality = view.quality;
    const render::RecordScore score = recordFolder("1846_ito-tokubee_shusaku.sgf", options, scratch).score;
    std::printf("%s: %d/%d moves right, %d of %d photographs to review, %d silent errors\n", view.name, score.right,
                score.expected, score.reviewed, score.photos, score.silentErrors);
    EXPECT_GE(score.rightShare(), 0.99);
    EXPECT_EQ(score.silentErrors, 0) << score.firstSilent;
    EXPECT_LE(score.reviewShare(), 0.03);
}

INSTANTIATE_TEST_SUITE_P(Views, CameraViewTest,
                         testing::Values(CameraView{"BesideTheTable", 0.45, 0.0, cv::Size(1000, 750), 90},
                                         CameraView{"WebcamBesideTheTable", 0.35, 0.8, cv::Size(640, 480), 70}),
                         [](const testing::TestParamInfo<CameraView>& param) { return std::string(param.param.name); });

// A whole game at 1000 x 750 with every hard case, repeats and drifting light, the camera
// knocked after move knockAfter.
render::SeriesOptions knockedSeries(int seed, int knockAfter) {
    render::SeriesOptions options;
    options.size = cv::Size(1000, 750);
    options.seed = seed;
    options.hard = true;
    options.repeatEvery = 6;
    options.drift = 0.1;
    options.cameraKnockAfter = knockAfter;
    return options;
}

// The same seen from beside the table at size, under a lamp, with the stones leaning by lean
// and the camera left where knock puts it.
render::SeriesOptions knockedFromBeside(int seed, int knockAfter, cv::Size size, const char* lamp, double lean,
                                        render::CameraKnock knock) {
    render::SeriesOptions options = knockedSeries(seed, knockAfter);
    options.size = size;
    options.framing = render::Framing::Beside;
    options.light = *render::lightNamed(lamp);
    options.stoneLean = lean;
    options.knock = knock;
    return options;
}

// A camera knocked halfway through the game, recorded from the folder alone: the board is
// found on the first photograph and again after the knock, where an additional IPP begins
// and the review list says so.
TEST(RecordCliTest, AKnockedCameraIsFollowed) {
    TempFolder scratch("record-knock");
    const render::SeriesOptions options = knockedSeries(9, 100);
    const FolderRecording recording = recordFolder("1987_cheong-suhyeon_kim-ilhwan.sgf", options, scratch);
    const render::RecordScore& score = recording.score;
    const std::vector<render::Frame>& frames = recording.frames;
    std::printf("knocked camera: %d/%d moves right, %d of %d photographs to review\n", score.right, score.expected,
                score.reviewed, score.photos);
    EXPECT_GE(score.rightShare(), 0.99);
    EXPECT_EQ(score.silentErrors, 0) << score.firstSilent;

    // The first photograph after the knock begins the new IPP and is on the review list.
    const std::string name = firstPhotoAfter(frames, options.cameraKnockAfter);
    EXPECT_NE(recording.review.find(name + "\tカメラが動いた\n"), std::string::npos) << recording.review;
    const std::string project = readText(scratch.path() / "game" / "game.kbq");
    EXPECT_NE(project.find("=  " + name), std::string::npos);
    EXPECT_EQ(project.find("=  IMG_"), project.rfind("=  IMG_"));  // one additional IPP only
}

// A camera knocked late in a game, the board crowded with stones: its corners hide most of
// their lines, and the board found after the knock is taken on the whole grid lying on it.
TEST(RecordCliTest, AKnockLateInACrowdedGameIsFollowed) {
    TempFolder scratch("record-late-knock");
    const render::SeriesOptions options = knockedSeries(41, 180);
    const FolderRecording recording = recordFolder("2003_lee-sedol_hong-jansik_ladder.sgf", options, scratch);
    EXPECT_GE(recording.score.rightShare(), 0.99) << recording.review;
    EXPECT_EQ(recording.score.silentErrors, 0) << recording.score.firstSilent;
    const std::string name = firstPhotoAfter(recording.frames, options.cameraKnockAfter);
    EXPECT_NE(recording.review.find(name + "\tカメラが動いた\n"), std::string::npos) << recording.review;
}

// A webcam beside the table knocked late in a game, turned by 14 degrees: so many pieces of line
// hide beside the stones that the board found is not sure enough by its lines alone. Read
// through it, the photograph shows the game as the last one before the knock did, and the
// board is taken; without that, every photograph after the knock was left out.
TEST(RecordCliTest, AKnockedWebcamsDoubtfulBoardShowingTheGameIsTaken) {
    TempFolder scratch("record-doubtful-knock");
    render::SeriesOptions options =
        knockedFromBeside(2601, 162, cv::Size(640, 480), "green", 0.45, {-14.4, 0.987, {0.018f, -0.044f}});
    options.moveLimit = 200;
    options.webcamBlur = 0.8;
    options.jpeg.quality = 70;
    options.clutter = true;
    const FolderRecording recording = recordFolder("1999_cgoban_ha9_gnugo-incident153.sgf", options, scratch, true);
    const std::string name = firstPhotoAfter(recording.frames, options.cameraKnockAfter);
    EXPECT_NE(recording.review.find(name + "\tカメラが動いた\n"), std::string::npos) << recording.review;
    EXPECT_GE(recording.score.rightShare(), 0.97) << recording.review;
    EXPECT_EQ(recording.score.silentErrors, 0) << recording.score.firstSilent;
}

// A webcam beside the table under an orange lamp, the table of the board's wood: a black stone
// captures seven white stones reaching up to the far edge. The points they leave there, behind
// black stones whose tops lean over them, read a little lighter than their wood, just past the
// white cut; taken for white stones, they left the capture unexplained, and the moves after it
// were recorded out of order.
TEST(RecordCliTest, ACaptureOnTheFarEdgeSeenByAWebcamIsFollowed) {
    TempFolder scratch("record-far-capture");
    render::SeriesOptions options = knockedFromBeside(9301, 163, cv::Size(640, 480), "orange", 0.35, {});
    options.webcamBlur = 0.8;
    options.jpeg.quality = 70;
    options.woodTable = true;
    options.bowls = true;
    const FolderRecording recording = recordFolder("2002_cho-chikun_yoda_meijin27-5_gnugo.sgf", options, scratch, true);
    EXPECT_GE(recording.score.rightShare(), 0.99) << recording.review;
    EXPECT_EQ(recording.score.silentErrors, 0) << recording.score.firstSilent;
}

// A camera beside the table knocked late in a game, turned by 11 degrees, with the next table's
// board in view: on the first photograph after the knock the board is found with its corner in
// the crowd half a spacing off, the lines there hidden by stones, and read so, most of the moves
// after it came out wrong. A few photographs on, it is found surer and right.
TEST(RecordCliTest, ABoardFoundWithACornerOffAfterAKnockIsPutRight) {
    TempFolder scratch("record-knock-corner");
    render::SeriesOptions options =
        knockedFromBeside(8048, 138, cv::Size(1920, 1080), "green", 0.45, {10.8, 0.929, {-0.059f, -0.027f}});
    options.moveLimit = 175;
    options.secondBoard = true;
    const FolderRecording recording = recordFolder("1846_shusaku_gennan_ear-reddening.sgf", options, scratch, true);
    EXPECT_GE(recording.score.rightShare(), 0.99) << recording.review;
    EXPECT_EQ(recording.score.silentErrors, 0) << recording.score.firstSilent;
    const std::string name = firstPhotoAfter(recording.frames, options.cameraKnockAfter);
    EXPECT_NE(recording.review.find(name + "\tカメラが動いた\n"), std::string::npos) << recording.review;
}

// A camera beside the table knocked by 13 degrees and zoomed in, under an orange lamp. Late in
// the game a photograph of the crowd seems to leave the grid, and the board found there, with a
// corner half a spacing off, was taken; on the next photograph the board is found right, surer,
// and taken instead. Read on it, the shadows among the late stones make a hump of points below
// the empty ones, and the empty points were taken for white stones, all over the game.
TEST(RecordCliTest, ALateCameraMoveInACrowdUnderAnOrangeLampIsFollowed) {
    TempFolder scratch("record-knock-views");
    const render::SeriesOptions options =
        knockedFromBeside(7369, 169, cv::Size(1280, 720), "orange", 0.3, {13.4, 0.881, {0.012f, -0.030f}});
    const FolderRecording recording = recordFolder("1846_shusaku_gennan_ear-reddening.sgf", options, scratch, true);
    EXPECT_GE(recording.score.rightShare(), 0.99) << recording.review;
    EXPECT_EQ(recording.score.silentErrors, 0) << recording.score.firstSilent;
}

// Another lamp after move after, brightness times as bright, the light turning to it over
// the moves given.
void relight(render::SeriesOptions& options, int after, const char* lamp, double brightness, int over = 0) {
    options.relightAfter = after;
    options.relitLight = *render::lightNamed(lamp);
    options.relitBrightness = brightness;
    options.relightOver = over;
}

// A camera beside the table under an orange lamp, the table of the board's wood, and after
// move 42 a green lamp half as bright again, which washes the green out: the white stones
// take its colour, hardly lighter than the wood and only a quarter greyer, and their tops,
// seen from beside, tint the wood beside them. Read with cuts learnt from both lights at once,
// and against that wood, the white stones read as bare wood from then on, and five moves in
// six came out wrong.
TEST(RecordCliTest, AGameUnderALampThatWashesAColourOutIsFollowed) {
    TempFolder scratch("record-washed-lamp");
    render::SeriesOptions options = knockedFromBeside(9552, 172, cv::Size(1000, 750), "orange", 0.41, {});
    options.woodTable = true;
    relight(options, 42, "green", 1.24);
    const FolderRecording recording = recordFolder("1855_shusaku_gennan_ogs.sgf", options, scratch, true);
    EXPECT_GE(recording.score.rightShare(), 0.99) << recording.review;
    EXPECT_EQ(recording.score.silentErrors, 0) << recording.score.firstSilent;
}

// Under a blue lamp, daylight fades into a green lamp's light from move 60 to move 140, and the
// next table's game is in view. No photograph's colour is far from the last one's, but the
// cuts learnt from the blue and the green photographs at once read the white stones as bare
// wood halfway through, and the moves came out wrong from move 78 on, 72 of them silently.
TEST(RecordCliTest, DaylightFadingIntoALampIsFollowed) {
    TempFolder scratch("record-fading-light");
    render::SeriesOptions options = knockedSeries(3437, 183);
    options.light = *render::lightNamed("blue");
    options.stoneLean = 0.05;
    options.knock = {-1.4, 1.034, cv::Point2f(-0.028f, 0.008f)};
    options.secondBoard = true;
    relight(options, 60, "green", 1.18, 80);
    const FolderRecording recording = recordFolder("2002_yoda_cho-chikun_meijin27-4_gnugo.sgf", options, scratch, true);
    EXPECT_GE(recording.score.rightShare(), 0.99) << recording.review;
    EXPECT_EQ(recording.score.silentErrors, 0) << recording.score.firstSilent;
}

// A camera knocked so that the board it filled now runs off two sides of the photograph:
// an IPP's corners lie on the photograph, so none is made; the review list says which
// sides cut the board. The photographs after it are not read as a game with the IPP the
// board has left, and do not spoil how the ones before it read.
TEST(RecordCliTest, AKnockThatCutsTheBoardIsListedWithTheSidesCut) {
    TempFolder scratch("record-knock-cut");
    render::SeriesOptions options;
    options.size = cv::Size(1000, 750);
    options.seed = 3;
    options.moveLimit = 24;
    options.framing = render::Framing::Filling;
    options.cameraKnockAfter = 12;
    const FolderRecording recording = recordFolder("1987_cheong-suhyeon_kim-ilhwan.sgf", options, scratch);
    const std::string name = firstPhotoAfter(recording.frames, options.cameraKnockAfter);
    EXPECT_NE(recording.review.find(name + "\tカメラが動いた (盤の上側と右側が写真の外に切れています)\n"), std::string::npos)
        << recording.review;
    EXPECT_EQ(readText(scratch.path() / "game" / "game.kbq").find("=  IMG_"), std::string::npos);
    EXPECT_EQ(recording.score.right, options.cameraKnockAfter);
    EXPECT_EQ(recording.score.silentErrors, 0) << recording.score.firstSilent;
}

// A camera on a loose stand, moved a little between every photograph (shifted, turned,
// zoomed by up to two thirds of a spacing): each photograph is read on its own corners.
TEST(RecordCliTest, ACameraNudgedBetweenEveryPhotographIsFollowed) {
    TempFolder scratch("record-nudge");
    render::SeriesOptions options;
    options.size = cv::Size(1000, 750);
    options.seed = 5;
    options.moveLimit = 14;
    options.cameraNudge = 0.65;
    const FolderRecording recording = recordFolder("1987_cheong-suhyeon_kim-ilhwan.sgf", options, scratch);
    EXPECT_EQ(recording.score.right, recording.score.expected);
    EXPECT_EQ(recording.score.silentErrors, 0) << recording.score.firstSilent;
    // What is listed is the camera moving, nothing about the game.
    std::istringstream listed(recording.review);
    for (std::string line; std::getline(listed, line);) EXPECT_NE(line.find("\tカメラが動いた"), std::string::npos) << line;
}

TEST(RecordCliTest, RefusesWithoutABaseIpp) {
    TempFolder scratch("record-refuse");
    render::SeriesOptions options;
    options.size = cv::Size(400, 300);
    options.moveLimit = 2;
    render::writeSeries(render::movesFromList("pd dp"), options, scratch.path() / "g");
    ASSERT_EQ(kivoCli("new " + (scratch.path() / "g").string(), scratch).status, 0);
    const CliRun run = kivoCli("record " + (scratch.path() / "g" / "g.kbq").string(), scratch);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("先にベースIPP設定を行う必要あり"), std::string::npos) << run.err;
    EXPECT_EQ(kivoCli("auto " + (scratch.path() / "g").string() + " " + cornersArgument(options.size) +
                          " --select --review x.txt --force",
                      scratch)
                  .status,
              2);
}

}  // namespace
}  // namespace kivo
