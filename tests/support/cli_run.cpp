/*
 * Runs the command line program through the shell and collects its output, errors and exit status,
 * and builds the corner argument for rendered photographs.
 */
#include "support/cli_run.h"

#include <sys/wait.h>

#include <cstdio>

#include "render/board_renderer.h"

namespace kivo::testing_support {

CliRun kivoCli(const std::string& arguments, const TempFolder& scratch, const std::filesystem::path& workingFolder) {
    const std::string errFile = (scratch.path() / "stderr.txt").string();
    const std::string enter = workingFolder.empty() ? "" : "cd '" + workingFolder.string() + "' && ";
    // The pipe carries standard output only, so errors go by way of a file. If the folder cannot
    // be entered, the && keeps the program from starting.
    const std::string command = enter + std::string(KIVO_CLI_PATH) + " " + arguments + " 2>" + errFile;
    CliRun run;
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
    const int status = pclose(pipe);
    // A run ended by a signal has no exit status and is reported as -1.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.err = readText(errFile);
    return run;
}

std::string cornersArgument(cv::Size size, render::Framing framing) {
    std::string text = "--corners";
    for (const cv::Point2f& corner : render::framedCorners(framing, size)) {
        text += " " + std::to_string(corner.x) + "," + std::to_string(corner.y);
    }
    return text;
}

}  // namespace kivo::testing_support
