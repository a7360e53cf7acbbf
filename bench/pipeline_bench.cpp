// Speed of the photograph-bound work, as ratios to the bare single-threaded imread of the
// same 12-megapixel photographs, measured in one run. Also the peak memory of select
// processing over a short and a four times longer list.
//
//   pipeline_bench [PHOTOS]   (default 24 distinct photographs, 4000 x 3000, of the demo game)
// The memory figures come from two child runs ("pipeline_bench memory COPIES"), each in a
// fresh process, over one and four copies of the photographs.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <algorithm>
#include <string>

#include <opencv2/imgcodecs.hpp>

#include "analysis/board_image.h"
#include "app/navigation.h"
#include "bench_measures.h"
#include "display/position_display.h"
#include "model/list_summary.h"
#include "moves/select_processing.h"
#include "project/sgf_export.h"
#include "recording/auto_recording.h"
#include "render/photo_series.h"

namespace {

using namespace kivo;
using bench::peakKilobytes;
using bench::secondsOf;

// Drops progress text and never asks for an abort, so a timed run goes through the whole list and
// spends no time on output or messages.
class NoHost : public RunHost {
public:
    void appendProgress(const std::string&) override {}
    void pumpMessages() override {}
    bool abortRequested() const override { return false; }
};

// One independent set of list, document and session for each measurement, so that none starts with
// the lines or decoded photographs of another. Members are built in the order of declaration: list
// must stay before document, and session last, because each is handed the ones above it.
struct Bench {
    Bench() : document(list), session(document, prompter, windows, surface) {}
    MemoryLineList list;
    Document document;
    ScriptedPrompter prompter;
    MemoryBoardWindows windows;
    MemoryViewSurface surface;
    Session session;
};

// Replaces whatever the list held with one line per photograph and selects the first. The first
// line is marked with "{" and the others with a space: a.jpg and b.jpg give "{    a.jpg; 0; 0,;"
// and "     b.jpg; 0; 0,;".
void fillLines(Bench& bench, const std::vector<std::string>& names, const std::filesystem::path& folder,
               const cv::Size& size) {
    bench.session.document.photoFolder = folder;
    bench.session.document.photoFolderCopy = folder;
    // The corners come from the renderer, so no board has to be searched for. They fit only if
    // size is the one the photographs were rendered with.
    bench.session.document.ippTable.at(0).setCorners(render::defaultCorners(size));
    bench.list.clear();
    for (size_t i = 0; i < names.size(); ++i) {
        bench.list.append(std::string(i == 0 ? "{" : " ") + "    " + names[i] + "; 0; 0,;");
    }
    bench.list.select(0);
}

}  // namespace

// Select processing over the rendered photographs copied under other names copies times.
int memoryRun(int copies) {
    const cv::Size size(4000, 3000);
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "kivo_bench";
    std::vector<std::string> names;
    for (const auto& item : std::filesystem::directory_iterator(folder)) {
        const std::string name = item.path().filename().string();
        // Takes only the photographs the parent process rendered. The copies an earlier child left
        // start with "copy", so with 24 photographs the run with 4 copies lists 96 and does not
        // copy the copies again.
        if (name.rfind("IMG_", 0) == 0) names.push_back(name);
    }
    // A directory is listed in no particular order, so sorting is what makes the list the same
    // from run to run.
    std::sort(names.begin(), names.end());
    std::vector<std::string> lines;
    for (int copy = 0; copy < copies; ++copy) {
        for (const auto& name : names) {
            const std::string other = "copy" + std::to_string(copy) + "_" + name;
            // The child that runs second finds the copy0_ files of the first already there;
            // without overwriting, copy_file would throw.
            std::filesystem::copy_file(folder / name, folder / other,
                                       std::filesystem::copy_options::overwrite_existing);
            lines.push_back(other);
        }
    }
    Bench run;
    fillLines(run, lines, folder, size);
    NoHost host;
    runSelectProcessing(run.document, run.prompter, host);
    std::printf("peak memory of select processing over %3zu photographs: %ld MiB\n", lines.size(),
                peakKilobytes() / 1024);
    return 0;
}

int main(int argc, char** argv) {
    // Must come before the rest of main, which empties the folder that the child is meant to read.
    if (argc > 2 && std::string(argv[1]) == "memory") return memoryRun(std::atoi(argv[2]));
    const int photos = argc > 1 ? std::atoi(argv[1]) : 24;
    const cv::Size size(4000, 3000);
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "kivo_bench";
    // Photographs left by an earlier, longer run would otherwise be picked up by memoryRun, which
    // takes each IMG_ file it finds.
    std::filesystem::remove_all(folder);

    render::SeriesOptions options;
    options.size = size;
    options.moveLimit = photos - 1;
    std::printf("rendering %d photographs of %d x %d ...\n", photos, size.width, size.height);
    std::ifstream sgf(KIVO_DEMO_GAME, std::ios::binary);
    const std::string record((std::istreambuf_iterator<char>(sgf)), std::istreambuf_iterator<char>());
    const auto frames = render::writeSeries(render::readSgfMainLine(record), options, folder);
    std::vector<std::string> names;
    for (const auto& frame : frames) names.push_back(frame.fileName);
    // The per-photograph figures divide by the number of files really written, not by the number
    // asked for.
    const double n = static_cast<double>(names.size());

    // Warm the file cache, then the baseline.
    for (const auto& name : names) cv::imread((folder / name).string());
    // The baseline is taken before and after the work and averaged: the machine is shared.
    const auto bareImread = [&] {
        return secondsOf([&] {
            for (const auto& name : names) cv::imread((folder / name).string(), cv::IMREAD_COLOR);
        }) / n;
    };
    const double imreadBefore = bareImread();

    Bench sequential;
    fillLines(sequential, names, folder, size);
    const IppParams& ipp = sequential.session.document.ippTable.at(0);
    // The plain form of the work, to set against runSelectProcessing: one photograph after another
    // is loaded and compared with the reference. Dividing by n - 1 counts comparisons, 23 for 24
    // photographs, since the first has nothing before it.
    const double plainSelect = secondsOf([&] {
        cv::Mat reference = greyBoardOf(loadPhoto(folder, names[0]), ipp);
        for (size_t i = 1; i < names.size(); ++i) {
            const cv::Mat grey = greyBoardOf(loadPhoto(folder, names[i]), ipp);
            // The reference moves on only when the decision is not In, so a run of In photographs
            // is compared with the same earlier one.
            if (classifyPhotograph(reference, grey, ipp) != SelectDecision::In) reference = grey;
        }
    }) / (n - 1);

    Bench run;
    fillLines(run, names, folder, size);
    NoHost host;
    const double select = secondsOf([&] { runSelectProcessing(run.document, run.prompter, host); }) / (n - 1);

    Bench recording;
    fillLines(recording, names, folder, size);
    const double recordTime = secondsOf([&] { runAutoRecording(recording.document, recording.prompter, 0, host); }) / n;

    Bench display;
    fillLines(display, names, folder, size);
    const double displayCold = secondsOf([&] {
        for (int i = 1; i < static_cast<int>(names.size()); ++i) {
            // Emptied before each display, so that nothing decoded for the previous step is reused
            // and the figure is the cold cost.
            display.session.document.photos.clear();
            display.list.select(i);
            display.session.view.previousIndex = i - 1;
            displayPosition(display.session, 0);
        }
    }) / (n - 1);
    display.session.document.photos.clear();
    display.list.select(0);
    const double navigate = secondsOf([&] {
        for (size_t i = 1; i < names.size(); ++i) nextSelImage(display.session);
    }) / (n - 1);

    Bench derive;
    fillLines(derive, names, folder, size);
    const double deriveTime = secondsOf([&] {
        for (int k = 0; k < derive.list.count(); ++k) {
            // Asks for the next two lines before going to line k, so their decoding can start
            // early. The bound shortens this at the end: of 24 lines, k = 22 asks only for 23, and
            // k = 23 for none.
            for (int ahead = k + 1; ahead <= k + 2 && ahead < derive.list.count(); ++ahead) {
                derive.session.document.prefetchLine(ahead);
            }
            goToLine(derive.session, k);
        }
    }) / n;
    // Marks the last line as the end by swapping its first character, the space from fillLines,
    // for "}". Done outside the timed part.
    derive.list.replace(derive.list.count() - 1, "}" + derive.list.text(derive.list.count() - 1).substr(1));
    const SgfExport game{derive.list, derive.session.document.ippTable, derive.session.document.gameInfo, folder};
    const double exportTime = secondsOf([&] {
        writeSgf(game, folder / "bench.sgf", derive.prompter, [](int) {});
    }) / n;

    const double imreadAfter = bareImread();
    const double imread = (imreadBefore + imreadAfter) / 2;
    std::printf("\nbaseline imread of one photograph: %.1f ms (%.1f before, %.1f after)\n\n",
                imread * 1000, imreadBefore * 1000, imreadAfter * 1000);
    std::printf("%-46s %9s %7s\n", "work per photograph", "ms", "ratio");
    // Ratios use the mean of the two baselines: with an imread of 100 ms, work of 250 ms prints as
    // 2.50.
    auto row = [&](const char* name, double seconds) {
        std::printf("%-46s %9.1f %7.2f\n", name, seconds * 1000, seconds / imread);
    };
    row("select processing, sequential (reference)", plainSelect);
    row("select processing, decoding ahead", select);
    row("automatic recording", recordTime);
    row("displayPosition, both photographs decoded", displayCold);
    row("navigation \"->\" (previous photograph kept)", navigate);
    row("derive, decoding ahead", deriveTime);
    row("export check pass", exportTime);
    std::printf("\n");
    // The children write to the same output. Without the flush, a table still buffered here could
    // appear after their lines when the output goes to a file.
    std::fflush(stdout);
    // The peak of a process never falls again, so each length of list needs its own process; the
    // table's work above would hide both figures.
    for (int copies : {1, 4}) {
        const std::string command = std::string(argv[0]) + " memory " + std::to_string(copies);
        if (std::system(command.c_str()) != 0) return 1;
    }
    // Only now, since the children read the rendered photographs from this folder. When a child
    // fails the folder stays, and the next full run clears it at its start.
    std::filesystem::remove_all(folder);
    return 0;
}
