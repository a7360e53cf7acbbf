// kivo-cli watch as a club runs it beside a game: photographs arrive one by one, each
// written in two pieces, and the SGF grows to the whole game; stopped and started again it
// goes on where it stopped; a second watcher of the same folder is refused.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>
#include <thread>

#include "render/photo_series.h"
#include "support/cli_run.h"
#include "support/test_paths.h"

namespace kivo {
namespace {

namespace fs = std::filesystem;
using testing_support::CliRun;
using testing_support::kivoCli;
using testing_support::readText;
using testing_support::TempFolder;

class WatchTest : public testing::Test {
protected:
    void SetUp() override {
        scratch_ = std::make_unique<TempFolder>("watch");
        options_.size = cv::Size(800, 600);
        options_.moveLimit = 16;
        options_.handsAfter = {4, 11};
        game_ = render::readSgfMainLine(readText(testing_support::gamesDir() / "1987_cheong-suhyeon_kim-ilhwan.sgf"));
        frames_ = render::writeSeries(game_, options_, source());
        fs::create_directories(live());
    }
    fs::path source() const { return scratch_->path() / "source"; }
    fs::path live() const { return scratch_->path() / "live"; }
    fs::path sgf() const { return live() / "live.sgf"; }

    // Writes photographs first to last into the watched folder, each in two pieces with a pause.
    void deliver(size_t first, size_t last) const {
        for (size_t i = first; i < last; ++i) {
            const std::string bytes = readText(source() / frames_[i].fileName);
            std::ofstream out(live() / frames_[i].fileName, std::ios::binary);
            out << bytes.substr(0, bytes.size() / 2) << std::flush;
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            out << bytes.substr(bytes.size() / 2) << std::flush;
            out.close();
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
    }
    std::future<CliRun> watch(const std::string& extra = "") const {
        return std::async(std::launch::async, [this, extra] {
            return kivoCli("watch " + live().string() + " --idle 3" + extra, *scratch_);
        });
    }
    std::string expectedMoves() const { return render::sgfMoveNodes(game_, options_.moveLimit); }

    std::unique_ptr<TempFolder> scratch_;
    render::SeriesOptions options_;
    render::GameRecord game_;
    std::vector<render::Frame> frames_;
};

TEST_F(WatchTest, TheRecordGrowsPhotographByPhotographToTheWholeGame) {
    std::future<CliRun> running = watch();
    deliver(0, frames_.size());
    const CliRun run = running.get();
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(testing_support::withoutLineBreaks(readText(sgf())).find(expectedMoves() + ")"), std::string::npos)
        << readText(sgf()) << run.out;
    // One line per move, as it was recorded.
    for (int move = 1; move <= options_.moveLimit; ++move) {
        EXPECT_NE(run.out.find("着手 " + std::to_string(move) + " "), std::string::npos) << move << run.out;
    }
    EXPECT_EQ(run.err.find("読み込めません"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(live() / "live.kbq.lock"));
}

TEST_F(WatchTest, StoppedAndStartedAgainItGoesOnWhereItStopped) {
    const size_t half = frames_.size() / 2;
    std::future<CliRun> first = watch();
    deliver(0, half);
    ASSERT_EQ(first.get().status, 0);
    const std::string halfway = readText(sgf());
    EXPECT_NE(halfway.find(";B["), std::string::npos);

    std::future<CliRun> second = watch();
    // Once the watcher holds the project, however long a busy machine takes it to start, the
    // folder is that watcher's: a second one is refused.
    for (int wait = 0; wait < 300 && !fs::exists(live() / "live.kbq.lock"); ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const CliRun refused = kivoCli("watch " + live().string() + " --idle 1", *scratch_);
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("使用中です"), std::string::npos) << refused.err;
    deliver(half, frames_.size());
    const CliRun run = second.get();
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(testing_support::withoutLineBreaks(readText(sgf())).find(expectedMoves() + ")"), std::string::npos)
        << readText(sgf());
    // The moves of the first half were said by the first run, not again.
    EXPECT_EQ(run.out.find("着手 1 "), std::string::npos) << run.out;
}

}  // namespace
}  // namespace kivo
