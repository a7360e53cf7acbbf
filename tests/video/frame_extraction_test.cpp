// Photographs from a video: a game filmed with hands moving over the board between moves is
// cut into still frames, and the recording reproduces the game from them.
#include "video/frame_extraction.h"

#include <gtest/gtest.h>

#include <fstream>

#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include "analysis/photo_header.h"
#include "render/photo_series.h"
#include "support/cli_run.h"
#include "support/test_paths.h"
#include "video/stillness.h"

namespace kivo {
namespace {

using testing_support::CliRun;
using testing_support::cornersArgument;
using testing_support::kivoCli;
using testing_support::readText;
using testing_support::TempFolder;

// At this rate frames lie 0.2 s apart. The durations noted beside the two counts below hold only
// for 5 frames per second, so changing it changes how long each position and each hand lasts.
constexpr double kFramesPerSecond = 5.0;
constexpr int kHandFrames = 4;   // 0.8 s of a hand moving over the board
constexpr int kStillFrames = 6;  // 1.2 s of the board alone

// Reads the record again at each call. The film and the moves expected from it both come from
// here, so they cannot drift apart.
render::GameRecord game() {
    return render::readSgfMainLine(readText(testing_support::gamesDir() / "1987_cheong-suhyeon_kim-ilhwan.sgf"));
}

// The game as a camera films it: each position alone for a while, then a hand moving over the
// board while the next stone is set.
void filmGame(const std::filesystem::path& video, const render::SeriesOptions& options) {
    // The writer must be opened with the size of the frames it is given, which is why both take
    // options.size. The file is finished when the writer is destroyed on return, so callers may
    // read it straight afterwards.
    cv::VideoWriter writer(video.string(), cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), kFramesPerSecond, options.size);
    // A failed ASSERT leaves only this helper, not the test that called it, so the caller has to
    // ask HasFatalFailure() before it goes on.
    ASSERT_TRUE(writer.isOpened());
    for (const cv::Mat& frame : render::filmFrames(game(), options, kHandFrames, kStillFrames)) writer.write(frame);
}

TEST(FrameExtractionTest, StillFramesOfAFilmedGameRecordItsMoves) {
    TempFolder scratch("video");
    render::SeriesOptions options;
    options.size = cv::Size(800, 600);
    options.moveLimit = 10;
    const std::filesystem::path video = scratch.path() / "game.avi";
    filmGame(video, options);
    ASSERT_FALSE(HasFatalFailure());

    const std::filesystem::path folder = scratch.path() / "game";
    FrameExtractionOptions still;
    still.stillOnly = true;
    // Counts the progress reports, so the test can tell that the callback ran more than once and
    // not just at the end.
    int calls = 0;
    const FrameExtraction result = extractFrames(video, folder, still, [&](int read, int total) {
        ++calls;
        return read <= total;
    });
    EXPECT_TRUE(result.problem.empty()) << result.problem;
    // The first position has no hand before it, and each of the 10 moves adds one hand and one
    // still stretch: 6 + 10 * (4 + 6) = 106 frames.
    EXPECT_EQ(result.framesRead, kStillFrames + 10 * (kHandFrames + kStillFrames));
    EXPECT_GT(calls, 1);
    // One photograph per position, and no hand among them.
    EXPECT_EQ(result.written, 11);

    const std::string sgf = (scratch.path() / "game.sgf").string();
    // The corners are worked out from the size the game was filmed at. Another size here would put
    // the board in the wrong place on the extracted frames.
    const CliRun run = kivoCli("auto " + folder.string() + " " + cornersArgument(options.size) + " --record -o " + sgf,
                               scratch);
    // Must hold before the SGF is read, since a failed run may have left no file to compare.
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string written = testing_support::withoutLineBreaks(readText(sgf));
    // The closing parenthesis is part of the search: the ten moves must end the record, and an
    // eleventh node after them would fail the test. Line breaks are taken out first because a
    // wrapped line could split the match.
    EXPECT_NE(written.find(render::sgfMoveNodes(game(), options.moveLimit) + ")"), std::string::npos) << written;

    // A second run writes nothing over what is there.
    const FrameExtraction again = extractFrames(video, folder, still, nullptr);
    EXPECT_EQ(again.written, 0);
    EXPECT_EQ(again.alreadyThere, 11);
}

// A stone that appears while no motion was seen (the hand fell between two looks) still
// gives the new position its photograph.
TEST(FrameExtractionTest, ANewStoneWithoutSeenMotionIsKept) {
    TempFolder scratch("video-stone");
    const cv::Size size(1200, 900);
    const std::filesystem::path video = scratch.path() / "stones.avi";
    {
        // The writer lives in a block of its own so that it is destroyed, and the file completed,
        // before extractFrames opens it.
        cv::VideoWriter writer(video.string(), cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), kFramesPerSecond, size);
        ASSERT_TRUE(writer.isOpened());
        render::Position position = render::emptyPosition();
        render::RenderOptions options = render::defaultOptions(size, 1);
        options.corners = render::framedCorners(render::Framing::Corner, size);  // small stones
        for (int move = 0; move < 4; ++move) {
            // Stones pile up on the same position: move 0 leaves the board empty, then moves 1, 2
            // and 3 set black at 112, white at 152 and black at 192.
            if (move > 0) position[static_cast<size_t>(72 + 40 * move)] = move % 2 ? 'B' : 'W';
            for (int s = 0; s < kStillFrames; ++s) {
                // Gives each frame its own seed: 1 to 6 for the first position, 11 to 16 for the
                // next. The factor 10 keeps the ranges apart as long as kStillFrames is at most
                // 10.
                options.seed = static_cast<std::uint64_t>(10 * move + s + 1);
                writer.write(render::renderPhoto(position, options));
            }
        }
    }
    FrameExtractionOptions still;
    still.stillOnly = true;
    const FrameExtraction result = extractFrames(video, scratch.path() / "frames", still, nullptr);
    EXPECT_TRUE(result.problem.empty()) << result.problem;
    // One for the empty board and one for each of the three stones. The 24 frames last 4.8 s, so a
    // photograph every 2 s, as the container test expects of an unchanged board, would give only
    // 3.
    EXPECT_EQ(result.written, 4);
}

// A phone held over the board: the picture shakes by up to half a spacing and the exposure
// breathes, yet the board is still between the hands, and so are its frames.
TEST(FrameExtractionTest, AShakingCameraWithBreathingExposureStillGivesTheStillFrames) {
    TempFolder scratch("video-shake");
    render::SeriesOptions options;
    options.size = cv::Size(640, 480);
    options.moveLimit = 4;
    const std::vector<render::Frame> positions = render::planSeries(game(), options);
    const std::filesystem::path video = scratch.path() / "phone.avi";
    {
        cv::VideoWriter writer(video.string(), cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), kFramesPerSecond, options.size);
        ASSERT_TRUE(writer.isOpened());
        // A fixed seed gives the same shifts and brightness at each run, so the bounds checked
        // below do not depend on luck.
        cv::RNG random(7);
        std::uint64_t seed = 1;
        // Takes the generator by reference, so each call draws the next shift and gain and
        // neighbouring frames differ.
        auto shaken = [&](const cv::Mat& frame) {
            const double dx = random.uniform(-9.0, 9.0), dy = random.uniform(-9.0, 9.0);
            // A pure shift: with dx = 4 and dy = -2 the picture moves 4 pixels right and 2 up,
            // with no turn or scaling.
            const cv::Mat move = (cv::Mat_<double>(2, 3) << 1, 0, dx, 0, 1, dy);
            cv::Mat out;
            // BORDER_REPLICATE fills the strip laid bare by the shift with the edge pixels. The
            // default would leave a black bar whose width changes from frame to frame.
            cv::warpAffine(frame, out, move, frame.size(), cv::INTER_LINEAR, cv::BORDER_REPLICATE);
            // The -1 keeps the 8-bit depth, and values that run over are clamped: 240 * 1.12
            // becomes 255 rather than wrapping round.
            out.convertTo(out, -1, random.uniform(0.88, 1.12));
            return out;
        };
        for (size_t p = 0; p < positions.size(); ++p) {
            render::RenderOptions render = render::defaultOptions(options.size, seed);
            // The p > 0 in the condition skips the hand before the first position. Later hands
            // already cover the board with the new stone on it.
            for (int h = 0; p > 0 && h < kHandFrames; ++h) {
                render.seed = ++seed;
                render.hand = render::HandKind::Full;
                writer.write(shaken(render::renderPhoto(positions[p].position, render)));
            }
            // The same options serve both loops, so the hand has to be taken away again or the
            // still stretch would show it too.
            render.hand = render::HandKind::None;
            for (int still = 0; still < kStillFrames; ++still) {
                render.seed = ++seed;
                writer.write(shaken(render::renderPhoto(positions[p].position, render)));
            }
        }
    }
    FrameExtractionOptions still;
    still.stillOnly = true;
    const FrameExtraction result = extractFrames(video, scratch.path() / "frames", still, nullptr);
    EXPECT_TRUE(result.problem.empty()) << result.problem;
    EXPECT_GE(result.written, 5);  // every position, none lost to the shaking
    // Shaking may split a still stretch and give a position a second photograph, so twice the 5
    // positions is allowed. Taking all 30 still frames would fail.
    EXPECT_LE(result.written, 10);

    // A video in which nothing is ever still writes nothing, and kivo-cli says why.
    const std::filesystem::path restless = scratch.path() / "restless.avi";
    {
        cv::VideoWriter writer(restless.string(), cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), kFramesPerSecond,
                               cv::Size(320, 240));
        ASSERT_TRUE(writer.isOpened());
        cv::RNG random(3);
        // Six seconds of fresh noise: each frame differs from the one before over the whole
        // picture.
        for (int i = 0; i < 30; ++i) {
            cv::Mat noise(240, 320, CV_8UC3);
            random.fill(noise, cv::RNG::UNIFORM, 0, 255);
            writer.write(noise);
        }
    }
    const CliRun none = kivoCli("frames " + restless.string() + " " + (scratch.path() / "none").string() + " --still",
                                scratch);
    EXPECT_EQ(none.status, 1) << none.out;
    EXPECT_NE(none.err.find("静止した場面が見つからず"), std::string::npos) << none.err;
}

// Killed at any moment, an extraction leaves whole photographs only: a frame goes to its
// name when it is complete, so a later run never keeps a cut one.
TEST(FrameExtractionTest, AKilledExtractionLeavesNoCutPhotograph) {
    TempFolder scratch("video-kill");
    const std::filesystem::path video = scratch.path() / "long.avi";
    {
        // Noise hardly compresses, so these 120 large frames are slow to encode and give a kill a
        // good chance of landing in the middle of a photograph.
        cv::VideoWriter writer(video.string(), cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 10.0, cv::Size(1280, 960));
        ASSERT_TRUE(writer.isOpened());
        cv::RNG random(5);
        for (int i = 0; i < 120; ++i) {
            cv::Mat frame(960, 1280, CV_8UC3);
            random.fill(frame, cv::RNG::UNIFORM, 0, 255);
            writer.write(frame);
        }
    }
    const std::filesystem::path folder = scratch.path() / "frames";
    // The runs share one folder, so each later run starts on what the killed ones before it left
    // behind.
    for (int delay : {150, 400, 700, 1000}) {
        // SIGKILL cannot be caught, so the program gets no chance to tidy up. At 10 frames per
        // second, --every 0.1 asks for each frame, which keeps it writing nearly all the time.
        const std::string command = "timeout -s KILL " + std::to_string(delay / 1000.0) + " " + KIVO_CLI_PATH +
                                    " frames " + video.string() + " " + folder.string() + " --every 0.1 >/dev/null 2>&1";
        // Only a failure to start the shell gives -1. The status of a killed run is expected and
        // not looked at.
        ASSERT_NE(std::system(command.c_str()), -1);
        // An early kill can come before the folder is made, which is no failure.
        if (!std::filesystem::exists(folder)) continue;
        for (const auto& item : std::filesystem::directory_iterator(folder)) {
            const std::string name = item.path().filename().string();
            // Only finished names count, so leftovers under other endings are passed over. The
            // length is tested first because substr would throw on a name shorter than four
            // characters.
            if (name.size() < 4 || name.substr(name.size() - 4) != ".jpg") continue;
            EXPECT_TRUE(jpegIsComplete(item.path())) << name << " after " << delay << " ms";
        }
    }
}

TEST(FrameExtractionTest, EverySecondsSamplesByTheVideosTime) {
    TempFolder scratch("video-every");
    const std::filesystem::path video = scratch.path() / "plain.avi";
    {
        cv::VideoWriter writer(video.string(), cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 10.0, cv::Size(320, 240));
        ASSERT_TRUE(writer.isOpened());
        for (int i = 0; i < 95; ++i) writer.write(cv::Mat(240, 320, CV_8UC3, cv::Scalar(i, 100, 50)));
    }
    FrameExtractionOptions options;
    options.everySeconds = 2.0;
    const FrameExtraction result = extractFrames(video, scratch.path() / "out", options, nullptr);
    EXPECT_EQ(result.written, 5);  // at 0, 2, 4, 6 and 8 s of 9.5 s
    // The name carries the frame number and the time: 8 s at 10 frames per second is frame 80.
    EXPECT_TRUE(std::filesystem::exists(scratch.path() / "out" / "KIVO_000080_00h00m08s.jpg"));
    // 3725.9 s is 3600 + 120 + 5.9, so one hour, two minutes and five seconds: the fraction is
    // dropped, not rounded up.
    EXPECT_EQ(frameFileName(123456, 3725.9), "KIVO_123456_01h02m05s.jpg");
}

// The containers and codecs phones and webcams write.
TEST(FrameExtractionTest, EveryContainerAPhoneOrAWebcamWrites) {
    TempFolder scratch("video-formats");
    struct Case {
        const char* name;
        int codec;
    };
    const Case cases[] = {
        {"phone.mp4", cv::VideoWriter::fourcc('a', 'v', 'c', '1')},
        {"phone.mov", cv::VideoWriter::fourcc('a', 'v', 'c', '1')},
        {"camera.mkv", cv::VideoWriter::fourcc('H', '2', '6', '4')},
        {"webcam.avi", cv::VideoWriter::fourcc('M', 'J', 'P', 'G')},
    };
    const render::Position position = render::emptyPosition();
    // Rendered once and written 50 times, so any difference between the decoded frames comes from
    // the codec alone.
    const cv::Mat board = render::renderPhoto(position, render::defaultOptions(cv::Size(640, 480), 4));
    for (const Case& c : cases) {
        const std::filesystem::path video = scratch.path() / c.name;
        {
            cv::VideoWriter writer(video.string(), c.codec, 10.0, board.size());
            // The H.264 cases need an encoder in the OpenCV build. Without one the test stops here
            // and names the format.
            ASSERT_TRUE(writer.isOpened()) << c.name;
            for (int i = 0; i < 50; ++i) writer.write(board);
        }
        FrameExtractionOptions options;
        options.stillOnly = true;
        const FrameExtraction result = extractFrames(video, scratch.path() / (std::string(c.name) + "-frames"), options, nullptr);
        EXPECT_TRUE(result.problem.empty()) << c.name << ": " << result.problem;
        // An exact count, so frames a decoder holds back until the end of the stream must be read
        // as well.
        EXPECT_EQ(result.framesRead, 50) << c.name;
        EXPECT_EQ(result.written, 3) << c.name;  // still from the start: at 0, 2 and 4 s
    }
}

TEST(FrameExtractionTest, BadVideosSayWhyAndKeepWhatCouldBeRead) {
    TempFolder scratch("video-bad");
    const std::filesystem::path good = scratch.path() / "good.avi";
    {
        cv::VideoWriter writer(good.string(), cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 10.0, cv::Size(320, 240));
        ASSERT_TRUE(writer.isOpened());
        for (int i = 0; i < 40; ++i) writer.write(cv::Mat(240, 320, CV_8UC3, cv::Scalar(i * 5, 100, 50)));
    }
    const std::string bytes = readText(good);
    // The temporary stream closes at the end of the statement, so the half file is on disk before
    // it is read. Binary mode keeps the bytes unchanged.
    std::ofstream(scratch.path() / "cut.avi", std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    std::ofstream(scratch.path() / "empty.mp4");
    std::ofstream(scratch.path() / "text.mov") << "not a video\n";
    FrameExtractionOptions options;
    // Takes each frame of a 10 frames per second video, so whatever can be read of the cut one
    // yields photographs.
    options.everySeconds = 0.1;
    struct Case {
        const char* name;
        const char* messagePart;
        bool someWritten;
    };
    // The last name is never created, which tells a file that is absent from one that cannot be
    // read as a video.
    const Case cases[] = {
        {"cut.avi", "フレームまでしか読めませんでした", true},
        {"empty.mp4", "を動画として読めません", false},
        {"text.mov", "を動画として読めません", false},
        {"missing.mp4", "がありません", false},
    };
    for (const Case& c : cases) {
        const FrameExtraction result =
            extractFrames(scratch.path() / c.name, scratch.path() / (std::string(c.name) + "-frames"), options, nullptr);
        EXPECT_NE(result.problem.find(c.messagePart), std::string::npos) << c.name << ": " << result.problem;
        // Only the cut video has both a problem and photographs: the message must not cost the
        // frames read before the break.
        EXPECT_EQ(result.written > 0, c.someWritten) << c.name;
    }
    const CliRun cut = kivoCli("frames " + (scratch.path() / "cut.avi").string() + " " +
                                   (scratch.path() / "cli-cut").string() + " --every 0.1",
                               scratch);
    // The exit status tells the outcomes apart: 3 when only part of the video could be read, 1
    // when nothing came of it, 2 for an option that is refused.
    EXPECT_EQ(cut.status, 3) << cut.err;
    const CliRun text = kivoCli("frames " + (scratch.path() / "text.mov").string() + " " +
                                    (scratch.path() / "cli-text").string(),
                                scratch);
    EXPECT_EQ(text.status, 1);
    EXPECT_NE(text.err.find("を動画として読めません"), std::string::npos) << text.err;
    // Uses the good video, so the refusal can only come from the interval of zero.
    EXPECT_EQ(kivoCli("frames " + good.string() + " " + scratch.path().string() + "/x --every 0", scratch).status, 2);
}

TEST(StillnessTest, AFrameIsStillOnlyWithNoMotionAroundIt) {
    StillnessTracker tracker(0.3);
    const cv::Mat board(120, 160, CV_8UC3, cv::Scalar(90, 160, 200));
    // Needs clone(), because assigning a cv::Mat shares its pixels and the rectangle would then be
    // drawn on the board too.
    cv::Mat hand = board.clone();
    cv::rectangle(hand, cv::Rect(40, 60, 60, 60), cv::Scalar(40, 60, 120), cv::FILLED);
    // 0.2 s apart: board, board, board, hand, board, board, board, board.
    const std::vector<bool> handAt = {false, false, false, true, false, false, false, false};
    std::vector<bool> still;
    for (size_t i = 0; i < handAt.size(); ++i) {
        // Frames go in by rising time, and after each one all verdicts that are ready are taken
        // out. One add may give none or several, since a frame's verdict also depends on what
        // follows it.
        tracker.add(handAt[i] ? hand : board, 0.2 * static_cast<double>(i), static_cast<int>(i));
        while (const std::optional<JudgedFrame> judged = tracker.next()) still.push_back(judged->still);
    }
    // No later frame will come to settle the last ones, so finish() is called before the queue is
    // emptied once more.
    tracker.finish();
    while (const std::optional<JudgedFrame> judged = tracker.next()) still.push_back(judged->still);
    // The hand is at 0.6 s. Its neighbours at 0.4 and 0.8 s lie within 0.3 s and are not still,
    // while those at 0.2 and 1.0 s are 0.4 s away and are. The extra parentheses keep the macro
    // from splitting the list at its commas.
    EXPECT_EQ(still, (std::vector<bool>{true, true, false, false, false, true, true, true}));
}

}  // namespace
}  // namespace kivo
