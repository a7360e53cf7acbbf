// The recording on a Session, with flat board photographs: what it writes into the lines.
#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "recording/auto_recording.h"
#include "recording/board_visibility.h"
#include "recording/game_follower.h"
#include "support/session_fixture.h"

namespace kivo {
namespace {

using testing_support::SessionFixture;

class CountingHost : public RunHost {
public:
    void appendProgress(const std::string& line) override { progress.push_back(line); }
    void pumpMessages() override { ++pumps; }
    bool abortRequested() const override { return abortAt >= 0 && pumps >= abortAt; }
    std::vector<std::string> progress;
    int pumps = 0;
    int abortAt = -1;
};

class AutoRecordingTest : public testing::Test {
protected:
    void SetUp() override {
        f.photo("e.jpg", {});
        f.photo("m1.jpg", {{60, 'B'}});
        f.photo("m2.jpg", {{60, 'B'}, {61, 'W'}});
        f.photo("m3.jpg", {{60, 'B'}, {61, 'W'}, {62, 'B'}});
        f.setBaseIpp();
    }
    SessionFixture f;
};

TEST_F(AutoRecordingTest, WritesPositionsMovesAndTheRange) {
    // An old start marker above the run gives way to the start the run finds.
    f.lines({"{x   e.jpg; 0; 0,;", " x   e.jpg; 0; 0,;", " x   e.jpg; 0; 0,;", " x   m1.jpg; 0; 0,;",
             "}x   m1.jpg; 0; 0,;", " x   m2.jpg; 0; 0,;", " x   m3.jpg; 0; 0,;"});
    CountingHost host;
    const RecordingSummary summary = runAutoRecording(f.document, f.prompter, 1, host);
    EXPECT_FALSE(summary.stopped);
    EXPECT_EQ(f.list.lines(), (std::vector<std::string>{
                                  " x   e.jpg; 0; 0,;", "{    e.jpg; 0; 0,;", " x   e.jpg; 0; 0,;",
                                  "     m1.jpg; 0; 1,  60,;", " x   m1.jpg; 0; 0,;", "     m2.jpg; 0; 1,  61,;",
                                  "}    m3.jpg; 0; 1,  62,;"}));
    EXPECT_EQ(summary.moves, 3);
    EXPECT_TRUE(summary.review.empty());
    EXPECT_TRUE(f.session.document.modified());
    EXPECT_EQ(host.progress.back(), "要確認 0");

    // Again from a line in the middle: the record above gives the position, the same result.
    const std::vector<std::string> first = f.list.lines();
    runAutoRecording(f.document, f.prompter, 5, host);
    EXPECT_EQ(f.list.lines(), first);
}

// Photographs that show no board where the IPP puts it are left out of the record and said,
// in plain words, on the review list; the game goes on over them.
TEST_F(AutoRecordingTest, PhotographsShowingNoBoardAreSaidNotRecorded) {
    const cv::Mat board = testing_support::flatBoardPhoto({{60, 'B'}, {61, 'W'}});
    cv::Mat noise(board.size(), board.type());
    cv::randu(noise, cv::Scalar::all(0), cv::Scalar::all(255));
    cv::GaussianBlur(noise, noise, cv::Size(), 6);
    cv::Mat moved;  // the board slid by seven and a half spacings, grey where it left
    cv::warpAffine(board, moved, cv::Matx23d(1, 0, 7.5 * board.cols / 19.0, 0, 1, 9), board.size(), cv::INTER_LINEAR,
                   cv::BORDER_CONSTANT, cv::Scalar::all(128));
    const std::pair<const char*, cv::Mat> photos[] = {{"dark.jpg", cv::Mat(board.size(), board.type(), cv::Scalar::all(8))},
                                                      {"bright.jpg", cv::Mat(board.size(), board.type(), cv::Scalar::all(252))},
                                                      {"noise.jpg", noise},
                                                      {"moved.jpg", moved}};
    for (const auto& [name, image] : photos) ASSERT_TRUE(cv::imwrite((f.folder.path() / name).string(), image));
    // Three photographs in a row off the grid would be the camera moving: a good one between.
    f.lines({" x   e.jpg; 0; 0,;", " x   m1.jpg; 0; 0,;", " x   dark.jpg; 0; 0,;", " x   m2.jpg; 0; 0,;",
             " x   bright.jpg; 0; 0,;", " x   noise.jpg; 0; 0,;", " x   m2.jpg; 0; 0,;", " x   moved.jpg; 0; 0,;",
             " x   m3.jpg; 0; 0,;"});
    CountingHost host;
    const RecordingSummary summary = runAutoRecording(f.document, f.prompter, 0, host);
    EXPECT_EQ(f.list.lines(), (std::vector<std::string>{
                                  "{    e.jpg; 0; 0,;", "     m1.jpg; 0; 1,  60,;", " x   dark.jpg; 0; 0,;",
                                  "     m2.jpg; 0; 1,  61,;", " x   bright.jpg; 0; 0,;", " x   noise.jpg; 0; 0,;",
                                  " x   m2.jpg; 0; 0,;", " x   moved.jpg; 0; 0,;", "}    m3.jpg; 0; 1,  62,;"}));
    std::vector<std::pair<std::string, std::string>> said;
    for (const ReviewEntry& entry : summary.review) said.emplace_back(entry.fileName, entry.reason);
    EXPECT_EQ(said, (std::vector<std::pair<std::string, std::string>>{{"dark.jpg", kReasonTooDark},
                                                                      {"bright.jpg", kReasonTooBright},
                                                                      {"noise.jpg", kReasonNoBoard},
                                                                      {"moved.jpg", kReasonNoBoard}}));
    EXPECT_TRUE(summary.unreadable.empty());
}

// A series that begins in the middle of a game: whose turn it is shows in the first move.
TEST_F(AutoRecordingTest, AGameFollowedFromItsMiddleTakesTheTurnFromTheFirstMove) {
    f.photo("s0.jpg", {{60, 'B'}, {100, 'W'}, {200, 'B'}, {300, 'W'}});
    f.photo("s1.jpg", {{60, 'B'}, {100, 'W'}, {200, 'B'}, {300, 'W'}, {61, 'W'}});
    f.photo("s2.jpg", {{60, 'B'}, {100, 'W'}, {200, 'B'}, {300, 'W'}, {61, 'W'}, {62, 'B'}});
    f.photo("s3.jpg", {{60, 'B'}, {100, 'W'}, {200, 'B'}, {300, 'W'}, {61, 'W'}, {62, 'B'}, {63, 'W'}, {64, 'B'}});
    f.lines({" x   s0.jpg; 0; 0,;", " x   s1.jpg; 0; 0,;", " x   s2.jpg; 0; 0,;"});
    CountingHost host;
    EXPECT_TRUE(runAutoRecording(f.document, f.prompter, 0, host).review.empty());
    EXPECT_EQ(f.list.lines(), (std::vector<std::string>{"{    s0.jpg; 0; 0,;", "     s1.jpg; 0; 1,  61,;",
                                                        "}    s2.jpg; 0; 1,  62,;"}));

    // Two stones of both colours as the first change: either may have come first. The order
    // kept is looked at, never taken silently.
    f.lines({" x   s0.jpg; 0; 0,;", " x   s2.jpg; 0; 0,;", " x   s3.jpg; 0; 0,;"});
    const RecordingSummary summary = runAutoRecording(f.document, f.prompter, 0, host);
    ASSERT_EQ(summary.review.size(), 1u);
    EXPECT_EQ(summary.review[0].fileName, "s2.jpg");
    EXPECT_EQ(summary.review[0].reason, kReasonTurnUnknown);
}

TEST_F(AutoRecordingTest, ACancelledRunChangesNoLineAndNoBaseIppRefuses) {
    f.lines({" x   e.jpg; 0; 0,;", " x   m1.jpg; 0; 0,;", " x   m2.jpg; 0; 0,;"});
    const std::vector<std::string> before = f.list.lines();
    CountingHost cancelling;
    cancelling.abortAt = 2;
    EXPECT_TRUE(runAutoRecording(f.document, f.prompter, 0, cancelling).stopped);
    EXPECT_EQ(f.list.lines(), before);

    SessionFixture bare;
    bare.photo("e.jpg", {});
    bare.lines({" x   e.jpg;-1; 0,;"});
    CountingHost host;
    EXPECT_TRUE(runAutoRecording(bare.document, bare.prompter, 0, host).stopped);
    EXPECT_EQ(bare.prompter.texts(), std::vector<std::string>{"先にベースIPP設定を行う必要あり"});
}

}  // namespace
}  // namespace kivo
