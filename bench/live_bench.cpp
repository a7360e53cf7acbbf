// The live recording on a rendered game with every hard case, photographs arriving every
// 0.6 s: how long after its photograph arrived each move is in the SGF (worst and mean, on a
// clock that runs the watcher's looks and its work as a run does), and the work per
// photograph as a ratio to the bare imread of the same photograph in the same run. The last
// figure shows that the cost of a photograph does not grow with the game: the first and the
// last quarter of the photographs are compared. Then kivo-cli live's part of a stream: a
// 720p MJPEG stream at 30 frames a second decoded and its still frames kept, as the share of
// one core it needs (processor time over the stream's own time).
//
//   live_bench [WxH] [MOVES] [GAME.sgf]   (default 1600x1200, 150 moves, the 1987 game)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <opencv2/imgcodecs.hpp>

#include <ctime>

#include "bench_measures.h"
#include "live/folder_watch.h"
#include "live/live_follower.h"
#include "project/project_commands.h"
#include "project/project_file.h"
#include "render/photo_series.h"
#include "video/frame_keeper.h"

namespace {

using namespace kivo;

constexpr double kArrivalEvery = 0.6;  // seconds between photographs
constexpr double kLookEvery = 0.2;     // the watcher's look, as kivo-cli watch makes it

std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

int movesIn(const std::string& sgf) {
    int moves = 0;
    for (size_t i = 0; i + 2 < sgf.size(); ++i) moves += sgf[i] == ';' && (sgf[i + 1] == 'B' || sgf[i + 1] == 'W') && sgf[i + 2] == '[';
    return moves;
}

// Processor seconds of this process so far.
double processorSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// The share of one core that following a 720p stream at 30 frames a second takes: each frame
// decoded from its JPEG, as an MJPEG stream brings it, and given to the frame keeper.
void benchStream(const std::filesystem::path& game, const std::filesystem::path& folder) {
    constexpr double kRate = 30.0;
    render::SeriesOptions options;
    options.size = cv::Size(1280, 720);
    options.moveLimit = 8;
    std::vector<std::vector<unsigned char>> stream;
    for (const cv::Mat& frame : render::filmFrames(render::readSgfMainLine(readText(game)), options, 15, 60)) {
        stream.emplace_back();
        cv::imencode(".jpg", frame, stream.back(), {cv::IMWRITE_JPEG_QUALITY, 80});
    }
    std::filesystem::create_directories(folder);
    FrameExtractionOptions keep;
    keep.stillOnly = true;
    FrameKeeper keeper(folder, keep, kRate);
    const double start = processorSeconds();
    for (size_t n = 0; n < stream.size(); ++n) {
        keeper.add(cv::imdecode(stream[n], cv::IMREAD_COLOR), static_cast<int>(n), static_cast<double>(n) / kRate);
    }
    keeper.finish();
    const double used = processorSeconds() - start;
    const double streamSeconds = static_cast<double>(stream.size()) / kRate;
    std::printf("720p stream at 30 fps, %.0f s: %.2f of one core (%d photographs kept)\n", streamSeconds,
                used / streamSeconds, keeper.written());
}

}  // namespace

int main(int argc, char** argv) {
    cv::Size size(1600, 1200);
    int moveLimit = 150;
    std::filesystem::path game = std::filesystem::path(KIVO_GAMES_DIR) / "1987_cheong-suhyeon_kim-ilhwan.sgf";
    for (int i = 1; i < argc; ++i) {
        int w = 0, h = 0;
        if (std::sscanf(argv[i], "%dx%d", &w, &h) == 2) size = cv::Size(w, h);
        else if (std::string(argv[i]).find(".sgf") != std::string::npos) game = argv[i];
        else moveLimit = std::atoi(argv[i]);
    }
    const std::filesystem::path root = std::filesystem::temp_directory_path() / "kivo_live_bench";
    std::filesystem::remove_all(root);
    render::SeriesOptions options;
    options.size = size;
    options.moveLimit = moveLimit;
    options.hard = true;
    options.drift = 0.1;
    options.seed = 11;
    const std::vector<render::Frame> frames = render::writeSeries(render::readSgfMainLine(readText(game)), options, root / "source");
    const std::filesystem::path live = root / "live";
    std::filesystem::create_directories(live);

    MemoryLineList list;
    ScriptedPrompter prompter;
    Document document(list);
    newDocument(document, live, {});
    document.ippTable.at(0).setCorners(render::defaultCorners(size));
    FolderWatch watch(live, {});
    LiveFollower follower(document, prompter);
    const std::filesystem::path project = live / "live.kbq", sgf = live / "live.sgf";

    // The simulated clock: photograph k arrives at k * 0.6 s; the watcher looks every 0.2 s
    // and its work takes the time it really takes.
    double clock = 0.0, worst = 0.0, total = 0.0, decodeSeconds = 0.0;
    int recorded = 0, counted = 0;
    // A move arrives with the first photograph that shows it (a move without a photograph
    // of its own, with the next one).
    std::vector<double> arrivalOfMove(static_cast<size_t>(moveLimit + 1), 0.0);
    for (size_t k = 0, shown = 0; k < frames.size(); ++k) {
        for (; shown < static_cast<size_t>(std::min(frames[k].moveNumber, moveLimit)); ++shown) {
            arrivalOfMove[shown + 1] = static_cast<double>(k) * kArrivalEvery;
        }
    }
    std::vector<double> workPerPhoto;
    for (size_t k = 0; k < frames.size(); ++k) {
        const double arrival = static_cast<double>(k) * kArrivalEvery;
        std::filesystem::copy_file(root / "source" / frames[k].fileName, live / frames[k].fileName);
        clock = std::max(clock, arrival);
        // A photograph is taken in at the look after the one that first saw it.
        watch.completeSinceLastLook();
        clock += kLookEvery;
        std::vector<std::string> names;
        const double work = bench::secondsOf([&] {
            names = watch.completeSinceLastLook();
            follower.add(names);
            writeProjectFile(project, document.ippTable, document.gameInfo, list.lines());
            if (list.findPrefix("{") >= 0) writeRecordedSgf({list, document.ippTable, document.gameInfo, live}, sgf);
        });
        clock += work;
        workPerPhoto.push_back(work);
        decodeSeconds += bench::secondsOf([&] { cv::imread((live / frames[k].fileName).string(), cv::IMREAD_COLOR); });
        const int now = std::filesystem::exists(sgf) ? movesIn(readText(sgf)) : 0;
        for (int move = recorded + 1; move <= now && move <= moveLimit; ++move) {
            const double delay = clock - arrivalOfMove[static_cast<size_t>(move)];
            worst = std::max(worst, delay);
            total += delay;
            ++counted;
        }
        recorded = std::max(recorded, now);
    }
    const size_t quarter = std::max<size_t>(1, workPerPhoto.size() / 4);
    auto mean = [](std::vector<double>::const_iterator from, std::vector<double>::const_iterator to) {
        double sum = 0;
        for (auto it = from; it != to; ++it) sum += *it;
        return sum / static_cast<double>(std::max<std::ptrdiff_t>(1, to - from));
    };
    const double decode = decodeSeconds / static_cast<double>(frames.size());
    std::printf("%zu photographs %dx%d, %d of %d moves in the SGF\n", frames.size(), size.width, size.height, recorded,
                moveLimit);
    std::printf("delay from a move's photograph to the SGF: worst %.2f s, mean %.2f s\n", worst,
                counted ? total / counted : 0.0);
    std::printf("work per photograph / decode: first quarter %.2f, last quarter %.2f\n",
                mean(workPerPhoto.begin(), workPerPhoto.begin() + static_cast<std::ptrdiff_t>(quarter)) / decode,
                mean(workPerPhoto.end() - static_cast<std::ptrdiff_t>(quarter), workPerPhoto.end()) / decode);
    benchStream(game, root / "stream");
    std::filesystem::remove_all(root);
    return 0;
}
