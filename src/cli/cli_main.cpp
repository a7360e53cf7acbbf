// kivo-cli: the whole job without a screen, on the same commands as the desktop program.
#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "cli/cli_arguments.h"
#include "cli/cli_commands.h"

namespace {

constexpr const char* kUsage =
    "usage: kivo-cli SUBCOMMAND ... (kivo-cli SUBCOMMAND --help for each)\n"
    "  new FOLDER [--project FILE] [--force]\n"
    "  ipp PROJECT (--corners X,Y X,Y X,Y X,Y | --detect) [--line N] [--thresholds A,B,C,D]\n"
    "      [--gamma G] [--offset DX,DY] [--add W,H]\n"
    "  select PROJECT [--from N]\n"
    "  record PROJECT [--from N] [--review FILE]\n"
    "  derive PROJECT\n"
    "  range PROJECT [--start N] [--end N]\n"
    "  export PROJECT [-o OUT.sgf] [--on-mismatch ignore|abort]\n"
    "  status PROJECT\n"
    "  auto FOLDER [--corners X,Y X,Y X,Y X,Y] [--select] [--review FILE] [-o OUT.sgf] [--force]\n"
    "  corners PHOTO [--confidence]\n"
    "  read PHOTO [--corners X,Y X,Y X,Y X,Y]\n"
    "  watch FOLDER [--corners X,Y X,Y X,Y X,Y] [--sgf OUT.sgf] [--idle SECONDS]\n"
    "  live SOURCE FOLDER [--corners X,Y X,Y X,Y X,Y] [--sgf OUT.sgf] [--realtime]\n"
    "  frames VIDEO FOLDER [--every SECONDS] [--still]\n"
    "exit status: 0 done, 1 failed, 2 usage error, 3 done but some photographs could not be read\n"
    "  (select, record and auto set them USL and name them), the SGF holds moves whose stone\n"
    "  colour did not fit, or a video was read only in part\n"
    "messages: usage errors (exit 2) are in English, as with other command-line tools; what the\n"
    "  commands report about projects, photographs and games is in Japanese, as in the program\n";

}  // namespace

int main(int argc, char** argv) {
    // Output read by a pipe that closes early ("| head -1") must not end a run before it
    // saves: the lost lines are only lost lines.
    std::signal(SIGPIPE, SIG_IGN);
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        std::cerr << kUsage;
        return 2;
    }
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        std::cout << kUsage;
        return 0;
    }
    try {
        return kivo::cli::runSubcommand(args[0], {args.begin() + 1, args.end()});
    } catch (const kivo::cli::UsageError& error) {
        std::cerr << "kivo-cli: " << error.what() << "\n" << kUsage;
        return 2;
    } catch (const kivo::cli::InputError& error) {
        // An empty message was already shown by the command that refused.
        if (*error.what() != '\0') std::cerr << "kivo-cli: " << error.what() << "\n";
        return 1;
    } catch (const std::exception& error) {
        std::cerr << "kivo-cli: " << error.what() << "\n";
        return 1;
    }
}
