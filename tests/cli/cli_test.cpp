// kivo-cli as a user runs it: exit statuses, messages and the files it writes.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include <opencv2/imgcodecs.hpp>

#include "analysis/board_image.h"
#include "moves/select_processing.h"
#include "project/project_file.h"
#include "render/photo_series.h"
#include "support/cli_run.h"
#include "support/session_fixture.h"
#include "support/test_paths.h"

namespace kivo {
namespace {

using testing_support::readText;
using testing_support::withoutLineBreaks;
using testing_support::TempFolder;
using testing_support::CliRun;
using testing_support::kivoCli;
using testing_support::cornersArgument;

// A rendered game of 24 moves without captures, with repeats and two hands.
class CliGameTest : public testing::Test {
protected:
    // Renders the series once for all tests of this fixture. They share the photo folder, so a
    // test that needs its own project names it itself (found.kbq, steps.kbq), and game.kbq is left
    // to the auto runs.
    static void SetUpTestSuite() {
        scratch_ = new TempFolder("cli");
        // moveLimit bounds both the photographs and expectedMoves(). repeatEvery and handsAfter
        // add photographs that carry no new move, and these must not show up in the record.
        options_.size = cv::Size(1000, 750);
        options_.moveLimit = 24;
        options_.repeatEvery = 5;
        options_.handsAfter = {3, 17};
        options_.drift = 0.04;
        game_ = new render::GameRecord(render::readSgfMainLine(
            readText(testing_support::gamesDir() / "1987_cheong-suhyeon_kim-ilhwan.sgf")));
        render::writeSeries(*game_, options_, scratch_->path() / "game");
    }
    // The fixture owns both objects through raw pointers, so they are released here, after the
    // last of its tests. No test may delete them itself.
    static void TearDownTestSuite() {
        delete scratch_;
        delete game_;
    }
    // Cut at the same moveLimit as the photographs, so the string ends with move 24. The tests
    // search for it with ")" appended: the record must close right there, and a 25th move or a
    // missing last one fails.
    static std::string expectedMoves() { return render::sgfMoveNodes(*game_, options_.moveLimit); }
    std::string folder() const { return (scratch_->path() / "game").string(); }

    static TempFolder* scratch_;
    static render::SeriesOptions options_;
    static render::GameRecord* game_;
};

// Static, because SetUpTestSuite and expectedMoves() are static and gtest makes a new fixture
// object for each test. The pointers are null until the suite is set up.
TempFolder* CliGameTest::scratch_ = nullptr;
render::SeriesOptions CliGameTest::options_;
render::GameRecord* CliGameTest::game_ = nullptr;

// The specified path, which --select keeps within reach.
TEST_F(CliGameTest, AutoReproducesTheGame) {
    const std::string sgf = (scratch_->path() / "auto.sgf").string();
    // The corners are given here, so this run does not depend on finding the board.
    // TheBoardIsFoundWithoutCorners runs auto on the same folder, so whichever comes second meets
    // the files of the first; both pass --force.
    const CliRun run = kivoCli("auto " + folder() + " " + cornersArgument(options_.size) + " -o " + sgf +
                                " --select --force",
                            *scratch_);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find(sgf + " (24 手)"), std::string::npos) << run.out;
    // The 2 are the hands after moves 3 and 17 from the fixture's options.
    EXPECT_NE(run.out.find("  (写り込み(IN) 2)"), std::string::npos) << run.out;
    // A line break inside the record would split the move string, so breaks are taken out before
    // the search.
    const std::string written = withoutLineBreaks(readText(sgf));
    EXPECT_NE(written.find(expectedMoves() + ")"), std::string::npos) << written;

    // The project the tool wrote reads back and writes out byte for byte the same.
    const std::filesystem::path project = std::filesystem::path(folder()) / "game.kbq";
    const std::string bytes = readText(project);
    const ProjectFileContents contents = readProjectFile(project);
    // The formatter takes a filled table rather than the blocks as read, so the blocks are applied
    // first. The comparison thus covers reading, applying and formatting together.
    IppTable table;
    applyIppBlocks(contents.ipps, table);
    EXPECT_EQ(formatProjectFile(table, contents.gameInfo, contents.lines), bytes);
    // 24 moves, 1 empty board, 4 repeats (after moves 5, 10, 15 and 20) and 2 hands make 31 lines.
    // Repeats and hands keep their lines in the project although they give no move.
    EXPECT_EQ(contents.lines.size(), 24u + 1 + 4 + 2);

    const CliRun status = kivoCli("status " + project.string(), *scratch_);
    EXPECT_EQ(status.status, 0);
    EXPECT_NE(status.out.find("総  24手"), std::string::npos) << status.out;

    // The record never replaces the project or one of its photographs.
    for (const std::string& own : {std::string("game.kbq"), std::string("IMG_0003.jpg")}) {
        // Read before the refused export, since the message alone would not show that the file had
        // been left untouched. An output opened before the check would already be emptied.
        const std::string before = readText(std::filesystem::path(folder()) / own);
        const CliRun refused = kivoCli("export " + project.string() + " -o " + folder() + "/" + own, *scratch_);
        EXPECT_EQ(refused.status, 1) << own;
        EXPECT_NE(refused.err.find("上書きしません"), std::string::npos) << refused.err;
        EXPECT_EQ(readText(std::filesystem::path(folder()) / own), before) << own;
    }

    // Named relative to the working folder, the project still finds its folder and its name.
    const CliRun relative = kivoCli("export game.kbq", *scratch_, folder());
    EXPECT_EQ(relative.status, 0) << relative.err;
    // Without -o the record takes the project's name and folder: game.kbq gives game.sgf beside
    // it.
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(folder()) / "game.sgf")) << relative.out;
    // A bare ".sgf" is what would appear if the name were lost while the path was worked out from
    // "game.kbq" alone.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(folder()) / ".sgf"));
}

// Compares the found corners with those the renderer used, first as printed by corners, then as
// stored by ipp --detect, and last through the moves of an auto run that is given no corners.
TEST_F(CliGameTest, TheBoardIsFoundWithoutCorners) {
    const std::array<cv::Point2f, 4> truth = render::framedCorners(render::Framing::Centred, options_.size);
    // The corners run bottom-left, top-left, top-right, bottom-right, so this is the top edge. 19
    // lines leave 18 gaps: a top edge of 540 pixels would give a spacing of 30 and, at a tenth of
    // it, a tolerance of 3 pixels.
    const double spacing = cv::norm(truth[2] - truth[1]) / 18;
    const CliRun corners = kivoCli("corners " + folder() + "/IMG_0001.jpg", *scratch_);
    ASSERT_EQ(corners.status, 0) << corners.err;
    std::istringstream printed(corners.out);
    for (const cv::Point2f& expected : truth) {
        float x = 0, y = 0;
        char comma = 0;
        // Extraction skips white space, so it does not matter whether spaces or line breaks part
        // the points. A failed read stops the test, as the later numbers would mean nothing.
        ASSERT_TRUE(printed >> x >> comma >> y) << corners.out;
        EXPECT_EQ(comma, ',');
        EXPECT_LT(cv::norm(cv::Point2f(x, y) - expected), 0.1 * spacing) << corners.out;
    }
    // On request the confidence follows on a line of its own.
    const CliRun sure = kivoCli("corners " + folder() + "/IMG_0001.jpg --confidence", *scratch_);
    ASSERT_EQ(sure.status, 0) << sure.err;
    // The option may only add to the output: the corner text must stay the same to the byte, so
    // that what follows it can be cut off by length and read as the confidence. std::stod throws
    // when no number follows, which fails the test.
    EXPECT_EQ(sure.out.substr(0, corners.out.size()), corners.out);
    const double confidence = std::stod(sure.out.substr(corners.out.size()));
    EXPECT_GT(confidence, 0.5);
    EXPECT_LE(confidence, 1.0);

    // A project whose IPPs are set from the found corners: the base, then an additional one.
    const std::string project = folder() + "/found.kbq";
    // A project of its own, so that setting IPPs here leaves game.kbq alone.
    ASSERT_EQ(kivoCli("new " + folder() + " --project " + project, *scratch_).status, 0);
    const CliRun base = kivoCli("ipp " + project + " --detect --gamma 120", *scratch_);
    ASSERT_EQ(base.status, 0) << base.err;
    EXPECT_NE(base.out.find("盤を検出しました: "), std::string::npos) << base.out;
    // No --gamma this time, so the 120 expected in slot 1 below can only have been carried over
    // from the base.
    const CliRun additional = kivoCli("ipp " + project + " --detect --line 7", *scratch_);
    ASSERT_EQ(additional.status, 0) << additional.err;
    const ProjectFileContents contents = readProjectFile(project);
    IppTable table;
    applyIppBlocks(contents.ipps, table);
    for (int slot : {0, 1}) {
        for (size_t k = 0; k < 4; ++k) EXPECT_LT(cv::norm(table.at(slot).corners[k] - truth[k]), 0.1 * spacing) << slot;
    }
    EXPECT_EQ(table.at(0).gamma, 120);
    EXPECT_EQ(table.at(1).gamma, 120);  // taken over from the IPP above the line
    EXPECT_NE(contents.lines[7].find("=  IMG_0008.jpg"), std::string::npos) << contents.lines[7];

    // The whole job from the folder alone.
    const std::string sgf = (scratch_->path() / "found.sgf").string();
    const CliRun run = kivoCli("auto " + folder() + " -o " + sgf + " --force", *scratch_);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(withoutLineBreaks(readText(sgf)).find(expectedMoves() + ")"), std::string::npos);
}

// Runs corners, ipp --detect and auto on pictures without a grid. Each must exit with 1 and say
// why, and ipp must leave the project as it was.
TEST(CliTest, NoBoardFoundIsSaidAndChangesNothing) {
    const TempFolder scratch("cli_no_board");
    cv::Mat table(600, 800, CV_8UC3, cv::Scalar(60, 70, 80));
    // Noise around 70 with a deviation of 20 gives the detector plenty of texture but no lines. An
    // even surface would be the easier case.
    cv::randn(table, cv::Scalar::all(70), cv::Scalar::all(20));
    // Both photographs get the same noise, so auto, which goes on to the next photograph when one
    // shows no board, finds none there either.
    for (const char* name : {"IMG_0001.jpg", "IMG_0002.jpg"}) cv::imwrite((scratch.path() / name).string(), table);
    const CliRun corners = kivoCli("corners " + (scratch.path() / "IMG_0001.jpg").string(), scratch);
    EXPECT_EQ(corners.status, 1);
    EXPECT_EQ(corners.err, "kivo-cli: 盤を検出できませんでした (19路の格子が見つかりません)\n");
    // Standard output stays empty on failure, so a script that reads the corners from it never
    // takes a message for a point.
    EXPECT_EQ(corners.out, "");
    ASSERT_EQ(kivoCli("new " + scratch.path().string(), scratch).status, 0);
    // Without --project, new names the project after the folder, here the temporary folder itself.
    const std::filesystem::path project = scratch.path() / (scratch.path().filename().string() + ".kbq");
    const std::string before = readText(project);
    const CliRun ipp = kivoCli("ipp " + project.string() + " --detect", scratch);
    EXPECT_EQ(ipp.status, 1);
    EXPECT_EQ(ipp.err, "kivo-cli: 盤を検出できませんでした (19路の格子が見つかりません)\n");
    EXPECT_EQ(readText(project), before);
    const CliRun automatic = kivoCli("auto " + scratch.path().string() + " --force", scratch);
    EXPECT_EQ(automatic.status, 1);
    EXPECT_NE(automatic.err.find("盤を検出できませんでした"), std::string::npos) << automatic.err;
}

// The first photograph of a folder shows no board (the camera not yet turned onto it): the
// board is sought on the next ones, the one passed over is said, and the game is recorded.
TEST(CliTest, AutoFindsTheBoardOnTheFirstPhotographThatShowsIt) {
    const TempFolder scratch("cli_board_later");
    const std::filesystem::path folder = scratch.path() / "game";
    render::SeriesOptions options;
    options.size = cv::Size(800, 600);
    options.moveLimit = 4;
    // The first frame is the empty board and each of the four moves follows on a photograph of its
    // own.
    const std::vector<render::Frame> frames = render::writeSeries(render::movesFromList("pd dp pp dd"), options, folder);
    cv::Mat table(600, 800, CV_8UC3);
    cv::randn(table, cv::Scalar(60, 90, 120), cv::Scalar::all(3));
    // Overwrites the empty board. The first photograph that shows the board now already has a
    // stone on it, and the record must still begin with B[pd].
    cv::imwrite((folder / frames.front().fileName).string(), table);
    const std::string sgf = (scratch.path() / "game.sgf").string();
    const CliRun run = kivoCli("auto " + folder.string() + " -o " + sgf, scratch);
    EXPECT_NE(run.out.find(frames.front().fileName + ": 盤を検出できませんでした"), std::string::npos) << run.out;
    // The two messages must follow each other directly: the search moves on once and succeeds on
    // the second photograph.
    EXPECT_NE(run.out.find("次の写真で探します\n盤を検出しました"), std::string::npos) << run.out;
    EXPECT_NE(withoutLineBreaks(readText(sgf)).find(";B[pd];W[dp];B[pp];W[dd])"), std::string::npos) << readText(sgf);
}

TEST(CliTest, ABoardCutByThePhotographIsNamedByItsSide) {
    // The board's bottom rows cut off by the frame; its top edge shows.
    const TempFolder scratch("cli_cut_board");
    const cv::Size size(1200, 900);
    const render::RenderOptions options = render::defaultOptions(size, 4);
    const cv::Mat photo = render::renderPhoto(render::emptyPosition(), options);
    // The left edge, from the bottom-left corner up to the top-left one, divided by its 18 gaps.
    // Image y grows downwards, so the difference is positive.
    const float spacing = (options.corners[0].y - options.corners[1].y) / 18;
    // Two and a half spacings above the bottom-left corner, so the cut falls between lines and not
    // on one. With the corner at y = 800 and a spacing of 30 it would be 725, and rows 0 to 724
    // are kept.
    const int cut = static_cast<int>(options.corners[0].y - 2.5f * spacing);
    cv::imwrite((scratch.path() / "IMG_0001.jpg").string(), photo.rowRange(0, cut));
    const CliRun corners = kivoCli("corners " + (scratch.path() / "IMG_0001.jpg").string(), scratch);
    ASSERT_EQ(corners.status, 0) << corners.err;
    // For corners this is a warning and not a failure: the status is 0 and the points are still
    // printed. ipp below treats the same finding as an error, with status 1 and the program's name
    // in front.
    EXPECT_EQ(corners.err, "盤の下側が写真の外に切れています\n");
    float x = 0, y = 0;
    char comma = 0;
    // Only the first point is read, the bottom-left corner, since that is on the side cut away.
    ASSERT_TRUE(std::istringstream(corners.out) >> x >> comma >> y) << corners.out;
    EXPECT_GT(y, static_cast<float>(cut)) << "the bottom-left corner lies below the photograph";
    // Corners off the photograph make no IPP: the project stays as it was.
    ASSERT_EQ(kivoCli("new " + scratch.path().string(), scratch).status, 0);
    const std::filesystem::path project = scratch.path() / (scratch.path().filename().string() + ".kbq");
    const std::string before = readText(project);
    const CliRun ipp = kivoCli("ipp " + project.string() + " --detect", scratch);
    EXPECT_EQ(ipp.status, 1);
    EXPECT_EQ(ipp.err, "kivo-cli: 盤の下側が写真の外に切れています\n");
    EXPECT_EQ(readText(project), before);
}

// Takes the steps that auto runs in one go (new, ipp, select, range, derive, export) one at a
// time, and tries what must be refused before each step that depends on it. The record has to come
// out with the same moves as from auto.
TEST_F(CliGameTest, StepByStepWithRefusals) {
    const std::string project = folder() + "/steps.kbq";
    // A project lists its photographs by bare file name, so it has to lie in their folder.
    const CliRun elsewhere = kivoCli("new " + folder() + " --project " + scratch_->path().string() + "/x.kbq", *scratch_);
    EXPECT_EQ(elsewhere.status, 1);
    EXPECT_NE(elsewhere.err.find("同じフォルダ"), std::string::npos) << elsewhere.err;
    EXPECT_EQ(kivoCli("new " + folder() + " --project " + project, *scratch_).status, 0);
    const CliRun again = kivoCli("new " + folder() + " --project " + project, *scratch_);
    EXPECT_EQ(again.status, 1);
    EXPECT_NE(again.err.find("既にあります"), std::string::npos) << again.err;

    // The project exists but has no base IPP yet, so select has no board to compare.
    const CliRun early = kivoCli("select " + project, *scratch_);
    EXPECT_EQ(early.status, 1);
    EXPECT_EQ(early.err, "kivo-cli: 先にベースIPP設定を行う必要あり\n");

    // 151 is the fourth threshold, D, and just one above the limit of 150.
    const CliRun badThreshold =
        kivoCli("ipp " + project + " " + cornersArgument(options_.size) + " --thresholds 12,25,40,151", *scratch_);
    EXPECT_EQ(badThreshold.status, 1);
    EXPECT_NE(badThreshold.err.find("しきい値 D (151) は 1 から 150"), std::string::npos) << badThreshold.err;
    // Status 1 and not 2: the leading minus is accepted as part of the value of --add, and the
    // value itself is refused. A usage error would exit with 2.
    const CliRun badGrid = kivoCli("ipp " + project + " " + cornersArgument(options_.size) + " --add -600,0", *scratch_);
    EXPECT_EQ(badGrid.status, 1);

    // The valid setting comes after both refused ones, so the steps that follow rest on this call
    // alone.
    ASSERT_EQ(kivoCli("ipp " + project + " " + cornersArgument(options_.size), *scratch_).status, 0);
    ASSERT_EQ(kivoCli("select " + project, *scratch_).status, 0);
    const CliRun range = kivoCli("range " + project + " --start 9 --end 3", *scratch_);
    EXPECT_EQ(range.status, 1);
    EXPECT_EQ(range.err, "開始局面が後ろにあります\n");
    // Without --start and --end the range is accepted as it stands, and derive can go on from
    // there.
    ASSERT_EQ(kivoCli("range " + project, *scratch_).status, 0);
    const CliRun derive = kivoCli("derive " + project, *scratch_);
    ASSERT_EQ(derive.status, 0) << derive.err;
    const std::string sgf = (scratch_->path() / "steps.sgf").string();
    const CliRun exported = kivoCli("export " + project + " -o " + sgf, *scratch_);
    ASSERT_EQ(exported.status, 0) << exported.err;
    EXPECT_NE(withoutLineBreaks(readText(sgf)).find(expectedMoves() + ")"), std::string::npos);
}

TEST(CliTest, NewLeavesOutNamesTheProjectCannotHoldAndSaysWhich) {
    TempFolder scratch("cli-names");
    const std::filesystem::path folder = scratch.path() / "g";
    render::SeriesOptions options;
    options.size = cv::Size(400, 300);
    render::writeSeries(render::movesFromList("pd"), options, folder);
    // CP932 has no "é", so this copy cannot be written into a project. It is the third file in the
    // folder, and the "(2 枚)" expected below counts the empty board and the one move.
    std::filesystem::copy_file(folder / "IMG_0001.jpg", folder / "café.jpg");
    const CliRun run = kivoCli("new " + folder.string(), scratch);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("CP932 で表せない名前の画像を除外しました: café.jpg"), std::string::npos) << run.err;
    EXPECT_NE(run.out.find("(2 枚)"), std::string::npos) << run.out;
    // Searches for "caf" only, so that a name stored with a substitute for the "é" is caught as
    // well.
    EXPECT_EQ(readText(folder / "g.kbq").find("caf"), std::string::npos);
}

// Ten thousand photographs: listed, saved and opened with every line kept.
TEST(CliTest, TenThousandPhotographs) {
    TempFolder scratch("cli-many");
    const std::filesystem::path folder = scratch.path() / "g";
    std::filesystem::create_directories(folder);
    // Empty files are enough, as new and status succeed without a readable picture. Starting at
    // 100000 gives all the names the same length, so sorting by name keeps the numeric order up to
    // P109999.jpg.
    for (int i = 0; i < 10000; ++i) std::ofstream(folder / ("P" + std::to_string(100000 + i) + ".jpg"));
    const CliRun created = kivoCli("new " + folder.string(), scratch);
    ASSERT_EQ(created.status, 0) << created.err;
    EXPECT_NE(created.out.find("(10000 枚)"), std::string::npos) << created.out;
    const std::string project = readText(folder / "g.kbq");
    size_t listed = 0;
    // Counts the name ending together with the semicolon that closes the name field, so a
    // photograph is counted where its line lists it.
    for (size_t at = project.find(".jpg;"); at != std::string::npos; at = project.find(".jpg;", at + 1)) ++listed;
    EXPECT_EQ(listed, 10000u);
    EXPECT_NE(project.find("P109999.jpg"), std::string::npos);
    const CliRun status = kivoCli("status " + (folder / "g.kbq").string(), scratch);
    EXPECT_EQ(status.status, 0) << status.err;
    EXPECT_NE(status.out.find("10000"), std::string::npos) << status.out;
}

// Decoding only the board must change no byte of what the tool writes: each series is
// recorded and exported with the part decoder, then again with every photograph whole.
TEST(CliTest, DecodingOnlyTheBoardWritesTheSameFiles) {
    TempFolder scratch("cli-part");
    const render::GameRecord game = render::readSgfMainLine(
        readText(testing_support::gamesDir() / "1987_cheong-suhyeon_kim-ilhwan.sgf"));
    struct Series {
        const char* name;
        render::Framing framing;
        const char* sampling;
        bool progressive;
    };
    // The series differ in what the part decoder has to cope with: chroma sampling, progressive or
    // sequential coding, restart markers, and where the board lies in the picture.
    const Series all[] = {
        {"centred-420", render::Framing::Centred, "420", false},
        {"corner-422-progressive", render::Framing::Corner, "422", true},
        {"centred-444-restarts", render::Framing::Centred, "444", false},
    };
    for (const Series& s : all) {
        render::SeriesOptions options;
        options.size = cv::Size(1200, 900);
        options.moveLimit = 30;
        options.handsAfter = {7};
        options.repeatEvery = 9;
        options.framing = s.framing;
        render::setSampling(options.jpeg, s.sampling);
        options.jpeg.progressive = s.progressive;
        // Restart markers go by the series name: only a name containing "restarts" gets them.
        // Renaming that series would silently drop the case.
        options.jpeg.restartRows = std::string(s.name).find("restarts") != std::string::npos ? 2 : 0;
        const std::filesystem::path folder = scratch.path() / s.name;
        render::writeSeries(game, options, folder);
        const std::string sgf = (scratch.path() / "game.sgf").string();
        const std::string project = (folder / (std::string(s.name) + ".kbq")).string();
        std::string written[2][3];
        // Round 0 uses the part decoder and round 1 decodes whole photographs. Both write to the
        // same paths, so the results are read into memory before the next round overwrites them.
        for (int whole = 0; whole < 2; ++whole) {
            // Set in the test's own environment, from which the tool it starts inherits it.
            if (whole) setenv("KIVO_DECODE_WHOLE", "1", 1);
            // The second round must build its project anew; one left from the first would carry
            // over its results and hide a difference. Removing a file that does not exist is no
            // error.
            std::filesystem::remove(project);
            const CliRun steps = kivoCli("auto " + folder.string() + " " + cornersArgument(options.size, s.framing) +
                                             " -o " + sgf + " --force",
                                         scratch);
            const CliRun recorded = kivoCli("record " + project + " --force", scratch);
            const CliRun exported = kivoCli("export " + project + " -o " + sgf + "2", scratch);
            // Cleared before the assertions, because a failed ASSERT leaves the test at once and
            // the variable would stay set for the tests that run after it.
            unsetenv("KIVO_DECODE_WHOLE");
            ASSERT_EQ(steps.status, 0) << s.name << steps.err;
            ASSERT_EQ(recorded.status, 0) << s.name << recorded.err;
            ASSERT_EQ(exported.status, 0) << s.name << exported.err;
            written[whole][0] = readText(sgf);
            written[whole][1] = readText(project);
            written[whole][2] = readText(sgf + "2");
        }
        // Two records without a move would also be equal, so at least one black move is required
        // before the comparison counts.
        EXPECT_NE(written[0][0].find(";B["), std::string::npos) << s.name;
        for (int file = 0; file < 3; ++file) {
            EXPECT_FALSE(written[0][file].empty()) << s.name << " file " << file;
            EXPECT_EQ(written[0][file], written[1][file]) << s.name << " file " << file;
        }
    }
}

// A damaged photograph is left out, named, and the run goes on; the exit status tells.
TEST(CliTest, AnUnreadablePhotographIsNamedAndTheRunGoesOn) {
    TempFolder scratch("cli-unreadable");
    const std::filesystem::path folder = scratch.path() / "g";
    render::SeriesOptions options;
    options.size = cv::Size(800, 600);
    options.moveLimit = 8;
    const std::vector<render::Frame> frames = render::writeSeries(
        render::readSgfMainLine(readText(testing_support::gamesDir() / "1987_cheong-suhyeon_kim-ilhwan.sgf")),
        options, folder);
    const std::string damaged = frames[4].fileName;
    // Opening the stream empties the photograph, which then holds nine bytes of text: the file is
    // there under its name but cannot be decoded.
    std::ofstream(folder / damaged, std::ios::binary) << "truncated";
    // auto is run with and without --record, as both ways must pass over the damaged photograph.
    // The project is removed first, so each run starts from the folder.
    for (const char* mode : {"", " --record"}) {
        std::filesystem::remove(folder / "g.kbq");
        const CliRun run = kivoCli("auto " + folder.string() + " " + cornersArgument(options.size) + mode, scratch);
        // Status 3 is apart from 0, 1 and 2: the run finished and wrote its files, but a
        // photograph was left out.
        EXPECT_EQ(run.status, 3) << mode << run.err;
        EXPECT_NE(run.out.find("読み込めない画像 1 枚: " + damaged), std::string::npos) << mode << run.out;
        // The damaged photograph keeps its line in the project, marked "x" as not selected.
        EXPECT_NE(readText(folder / "g.kbq").find("x   " + damaged), std::string::npos) << mode;
        EXPECT_NE(readText(folder / "g.sgf").find(";B["), std::string::npos) << mode;
    }
    const CliRun again = kivoCli("select " + (folder / "g.kbq").string(), scratch);
    EXPECT_EQ(again.status, 3) << again.err;
}

TEST(CliTest, CornersThatCannotStraightenABoardAreRefused) {
    TempFolder scratch("cli-corners");
    const std::filesystem::path folder = scratch.path() / "g";
    render::SeriesOptions options;
    options.size = cv::Size(400, 300);
    options.moveLimit = 0;  // one photograph of the empty board
    render::writeSeries(render::movesFromList("pd"), options, folder);
    ASSERT_EQ(kivoCli("new " + folder.string(), scratch).status, 0);
    const std::string project = (folder / "g.kbq").string();
    const std::string before = readText(project);
    struct Case {
        const char* name;
        const char* corners;
        const char* messagePart;
    };
    // The picture is 400 by 300 and the order is bottom-left, top-left, top-right, bottom-right.
    // "mirrored" is a proper rectangle run the other way round, so the direction counts as well as
    // the shape. "outside" has a valid shape, but its x of 450 lies beyond the width.
    const Case cases[] = {
        {"identical", "50,250 50,250 350,50 350,250", "凸の四角形"},
        {"collinear", "50,250 50,150 50,50 350,250", "凸の四角形"},
        {"crossing", "50,250 350,50 50,50 350,250", "凸の四角形"},
        {"mirrored", "350,250 350,50 50,50 50,250", "凸の四角形"},
        {"outside", "50,250 50,50 450,50 350,250", "の外にあります"},
    };
    for (const Case& c : cases) {
        const CliRun run = kivoCli("ipp " + project + " --corners " + c.corners, scratch);
        EXPECT_EQ(run.status, 1) << c.name;
        EXPECT_NE(run.err.find(c.messagePart), std::string::npos) << c.name << ": " << run.err;
    }
    // Compared once after all the cases, which is enough: a change made by any one of them would
    // still show.
    EXPECT_EQ(readText(project), before);

    // A whole run that records no move says so and fails.
    const CliRun empty = kivoCli("auto " + folder.string() + " " + cornersArgument(options.size) + " --record --force", scratch);
    // The folder holds a single photograph of the empty board, so there is no move to find, and
    // the run must not pass for a success.
    EXPECT_EQ(empty.status, 1);
    EXPECT_NE(empty.err.find("着手を1手も記録できませんでした"), std::string::npos) << empty.err;

    // A record that cannot be written says where and why.
    const std::string nowhere = (scratch.path() / "missing" / "x.sgf").string();
    // The folder "missing" is never created, so opening the output fails. The message must carry
    // the full path and the system's own reason.
    const CliRun unwritable = kivoCli("export " + project + " -o " + nowhere, scratch);
    EXPECT_EQ(unwritable.status, 1);
    EXPECT_NE(unwritable.err.find("file open error"), std::string::npos) << unwritable.err;
    EXPECT_NE(unwritable.err.find(nowhere), std::string::npos) << unwritable.err;
    EXPECT_NE(unwritable.err.find("No such file or directory"), std::string::npos) << unwritable.err;
}

TEST(CliTest, MissingPhotographsAreNamedAndSavingOverThemNeedsForce) {
    TempFolder scratch("cli-missing");
    const std::filesystem::path folder = scratch.path() / "g";
    render::SeriesOptions options;
    options.size = cv::Size(400, 300);
    options.moveLimit = 2;
    render::writeSeries(render::movesFromList("pd dp"), options, folder);
    ASSERT_EQ(kivoCli("new " + folder.string(), scratch).status, 0);
    const std::string project = (folder / "g.kbq").string();
    ASSERT_EQ(kivoCli("ipp " + project + " " + cornersArgument(options.size), scratch).status, 0);
    const std::string before = readText(project);
    std::filesystem::rename(folder / "IMG_0002.jpg", scratch.path() / "IMG_0002.jpg");  // a card not inserted

    // Saving now would drop the line of the absent photograph along with what was set for it. The
    // command therefore stops with status 1, names the photograph and points to --force.
    const CliRun refused = kivoCli("derive " + project, scratch);
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("見つからない画像 1 枚を一覧から外しました: IMG_0002.jpg"), std::string::npos)
        << refused.err;
    EXPECT_NE(refused.err.find("--force"), std::string::npos) << refused.err;
    EXPECT_EQ(readText(project), before);

    // Back in place, the photograph is found again and nothing was lost.
    std::filesystem::rename(scratch.path() / "IMG_0002.jpg", folder / "IMG_0002.jpg");
    EXPECT_EQ(kivoCli("derive " + project, scratch).status, 0);
    EXPECT_NE(readText(project).find("IMG_0002.jpg"), std::string::npos);

    // With --force the user accepts that the line goes.
    std::filesystem::remove(folder / "IMG_0002.jpg");
    EXPECT_EQ(kivoCli("derive " + project + " --force", scratch).status, 0);
    // Only here, after --force, may the name vanish from the project. The check after the rename
    // above shows that it stays otherwise.
    EXPECT_EQ(readText(project).find("IMG_0002.jpg"), std::string::npos);
}

TEST(CliTest, UsageAndInputErrors) {
    const TempFolder scratch("cli_errors");
    std::ofstream(scratch.path() / "broken.kbq") << "1\n25\n";
    struct Case {
        const char* arguments;
        int status;
        const char* messagePart;
    };
    const std::string dir = scratch.path().string();
    // Status 2 is for a faulty command line and 1 for trouble with files or their contents. x.kbq
    // does not exist, yet its option errors give 2, so those are found before the project is
    // opened. The "maybe" case gives 1: there the missing project is what gets reported.
    const std::vector<std::pair<std::string, Case>> cases = {
        {"", {"", 2, "usage"}},
        {"frobnicate", {"", 2, "unknown subcommand"}},
        {"select", {"", 2, "missing PROJECT"}},
        {"export x.kbq --on-mismatch maybe", {"", 1, "プロジェクトファイルがありません"}},
        {"ipp x.kbq --corners 1,2 3,4", {"", 2, "--corners"}},
        {"ipp x.kbq --corners 1,2 3,4 5,6 7,y", {"", 2, "7,y"}},
        {"select x.kbq --from", {"", 2, "--from needs a value"}},
        {"new " + dir + "/missing", {"", 1, "フォルダがありません"}},
        {"new " + dir, {"", 1, "写真 (*.jpg) がありません"}},
        {"status " + dir + "/broken.kbq", {"", 1, "IPP番号 25"}},
        {"status a.kbq b.kbq", {"", 2, "unexpected argument \"b.kbq\""}},
        {"ipp x.kbq", {"", 2, "either --corners or --detect"}},
        {"ipp x.kbq --detect --corners 1,2 3,4 5,6 7,8", {"", 2, "either --corners or --detect"}},
        {"select x.kbq --detect", {"", 2, "unknown option --detect"}},
        {"corners", {"", 2, "missing PHOTO"}},
        {"corners " + dir + "/none.jpg", {"", 1, "を読み込めません"}},
    };
    for (const auto& [arguments, c] : cases) {
        const CliRun run = kivoCli(arguments, scratch);
        EXPECT_EQ(run.status, c.status) << arguments << "\n" << run.err;
        EXPECT_NE(run.err.find(c.messagePart), std::string::npos) << arguments << "\n" << run.err;
    }
    // Help for a subcommand needs no PROJECT and is a success, unlike derive called without one.
    EXPECT_EQ(kivoCli("derive --help", scratch).status, 0);
    // Usage errors speak English as command-line tools do; the help says so.
    const CliRun help = kivoCli("--help", scratch);
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("usage errors (exit 2) are in English"), std::string::npos) << help.out;
}

// The prefetching run must decide exactly as a plain sequential comparison does.
TEST(SelectEquivalenceTest, PrefetchingRunEqualsTheSequentialPath) {
    // Works out the expected marks with loadPhoto, greyBoardOf and classifyPhotograph in a simple
    // loop, then lets runSelectProcessing mark the same list and compares the two.
    testing_support::SessionFixture f;
    render::SeriesOptions options;
    options.size = cv::Size(900, 675);
    options.moveLimit = 10;
    options.repeatEvery = 3;
    options.handsAfter = {4};
    const auto frames = render::writeSeries(render::movesFromList("pd dp pp dd qf nc fq cn jj jd"),
                                            options, f.folder.path());
    for (const auto& frame : frames) f.list.append(" x   " + frame.fileName + "; 0; 0,;");
    f.list.select(0);
    // Slot 0 is the base IPP. The loop below reads the same slot by reference, so both paths
    // straighten the board with the same corners and thresholds.
    f.session.document.ippTable.at(0).setCorners(render::defaultCorners(options.size));
    const IppParams& ipp = f.session.document.ippTable.at(0);

    // The first photograph has no predecessor to be compared with and counts as selected.
    std::vector<std::string> expected = {"SEL"};
    cv::Mat reference = greyBoardOf(loadPhoto(f.folder.path(), frames[0].fileName), ipp);
    for (size_t i = 1; i < frames.size(); ++i) {
        const cv::Mat grey = greyBoardOf(loadPhoto(f.folder.path(), frames[i].fileName), ipp);
        const SelectDecision decision = classifyPhotograph(reference, grey, ipp);
        expected.push_back(decision == SelectDecision::Sel ? "SEL" : "USL");
        // A photograph judged In does not become the reference. After the hand that follows move
        // 4, move 5 is compared with the board before the hand, as otherwise the hand's going away
        // would count as a change.
        if (decision != SelectDecision::In) reference = grey;
    }

    // Shows nothing and never asks to stop, so the run reaches the end of the list.
    class QuietHost : public RunHost {
    public:
        void appendProgress(const std::string&) override {}
        void pumpMessages() override {}
        bool abortRequested() const override { return false; }
    } host;
    runSelectProcessing(f.document, f.prompter, host);
    std::vector<std::string> actual;
    // Repeats and hands both come out as "USL", as in the loop above, so only selected or not is
    // compared. Comparing whole vectors also catches a lost or added line.
    for (const std::string& line : f.list.lines()) actual.push_back(isSelLine(line) ? "SEL" : "USL");
    EXPECT_EQ(actual, expected);
}

}  // namespace
}  // namespace kivo
