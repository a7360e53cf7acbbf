// How the project work grows with the number of photographs: new project, save, open,
// the status lines and a move to the last line, over 1,000 and 10,000 photographs (empty
// files: the decoding is measured by pipeline_bench). The time per photograph must stay
// flat (no quadratic step); so must the memory per photograph.
//
//   scale_bench            both sizes, each in a fresh process ("scale_bench run N")
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench_measures.h"
#include "display/position_display.h"
#include "model/list_summary.h"
#include "project/project_commands.h"
#include "session/session.h"

namespace {

using namespace kivo;
using bench::peakKilobytes;
using bench::secondsOf;

int run(int photos) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("kivo_scale_" + std::to_string(photos));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    for (int i = 0; i < photos; ++i) std::ofstream(folder / ("IMG_" + std::to_string(100000 + i) + ".jpg"));
    const long before = peakKilobytes();

    MemoryLineList list;
    ScriptedPrompter prompter;
    MemoryBoardWindows windows;
    MemoryViewSurface surface;
    Document document(list);
    Session session(document, prompter, windows, surface);
    const std::filesystem::path file = folder / "scale.kbq";
    const double seconds = secondsOf([&] {
        newProject(session, folder);
        saveProject(document, prompter, file);
        openProject(session, file);
        statusLines(list.lines(), list.count() - 1);
        goToLine(session, list.count() - 1);
        saveProject(document, prompter, file);
    });
    std::printf("%6d photographs: %8.1f us and %6.2f KiB per photograph (peak %ld MiB)\n", photos,
                seconds / photos * 1e6, double(peakKilobytes() - before) / photos, peakKilobytes() / 1024);
    std::filesystem::remove_all(folder);
    return list.count() == photos ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 2 && std::string(argv[1]) == "run") return run(std::atoi(argv[2]));
    for (int photos : {1000, 10000}) {
        const std::string command = std::string(argv[0]) + " run " + std::to_string(photos);
        if (std::system(command.c_str()) != 0) return 1;
    }
    return 0;
}
