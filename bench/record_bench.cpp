// The automatic recording on whole rendered games with every hard case: how many moves it
// gets right with no click, how many wrong moves no review entry points at, how long the
// review list is, its time per photograph as a ratio to the bare single-threaded imread of
// the same photographs in the same run, and the peak memory.
//
//   record_bench [WxH] [GAME.sgf ...]   (default 4000x3000 and every game of the shared folder)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <opencv2/imgcodecs.hpp>

#include "bench_measures.h"
#include "project/project_commands.h"
#include "recording/auto_recording.h"
#include "recording/game_follower.h"
#include "render/record_score.h"

namespace {

using namespace kivo;
using bench::peakKilobytes;
using Clock = std::chrono::steady_clock;

class NoHost : public RunHost {
public:
    void appendProgress(const std::string&) override {}
    void pumpMessages() override {}
    bool abortRequested() const override { return false; }
};

std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

double seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

void benchGame(const std::filesystem::path& sgf, cv::Size size) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "kivo_record_bench";
    std::filesystem::remove_all(folder);
    const render::GameRecord game = render::readSgfMainLine(readText(sgf));
    render::SeriesOptions options;
    options.size = size;
    options.hard = true;
    options.repeatEvery = 6;
    options.drift = 0.1;
    options.seed = 7;
    const std::vector<render::Frame> frames = render::writeSeries(game, options, folder);

    MemoryLineList list;
    ScriptedPrompter prompter;
    Document document(list);
    newDocument(document, prompter, folder);
    document.ippTable.at(0).setCorners(render::defaultCorners(size));
    for (int i = 0; i < list.count(); ++i) {
        document.rewriteLine(i, [](ImageEntry& entry) { entry.ippIndex = 0; });
    }

    auto decodeAll = [&] {
        const Clock::time_point start = Clock::now();
        for (const render::Frame& frame : frames) cv::imread((folder / frame.fileName).string(), cv::IMREAD_COLOR);
        return seconds(start);
    };
    const double before = decodeAll();
    NoHost host;
    const Clock::time_point start = Clock::now();
    const RecordingSummary summary = runAutoRecording(document, prompter, 0, host);
    const double recording = seconds(start);
    const double after = decodeAll();
    const double decode = (before + after) / 2;

    const std::filesystem::path out = folder / "bench.sgf";
    exportSgfTo(document, prompter, out, [](int) {});
    const render::RecordScore score = render::scoreRecording(game, frames, readText(out), formatReviewList(summary.review));
    std::printf("%-45s %4d photos  moves right %4d/%-4d (%.1f%%)  silent errors %d  review %d (%.1f%%)  "
                "time/decode %.2f  peak %ld MiB\n",
                sgf.filename().c_str(), score.photos, score.right, score.expected, 100 * score.rightShare(),
                score.silentErrors, score.reviewed, 100 * score.reviewShare(), recording / decode,
                peakKilobytes() / 1024);
    if (!score.firstSilent.empty()) std::printf("    first silent error: %s\n", score.firstSilent.c_str());
    std::fflush(stdout);
    std::filesystem::remove_all(folder);
}

}  // namespace

int main(int argc, char** argv) {
    cv::Size size(4000, 3000);
    std::vector<std::filesystem::path> games;
    for (int i = 1; i < argc; ++i) {
        int w = 0, h = 0;
        if (std::sscanf(argv[i], "%dx%d", &w, &h) == 2) size = cv::Size(w, h);
        else games.emplace_back(argv[i]);
    }
    if (games.empty()) {
        for (const auto& item : std::filesystem::directory_iterator(KIVO_GAMES_DIR)) {
            if (item.path().extension() == ".sgf") games.push_back(item.path());
        }
        std::sort(games.begin(), games.end());
    }
    // What the recording keeps per photograph while it follows the game; decoded photographs
    // are bounded by the photo loader, not by the list.
    std::printf("kept per photograph: %zu bytes\n", sizeof(PhotoObservation));
    for (const auto& game : games) benchGame(game, size);
    return 0;
}
