// The photographs that arrive in a folder while a game is played: a tethered camera, a
// phone's sync or a frame grabber writes them one by one, each over some time.
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace kivo {

class FolderWatch {
public:
    // known: the photographs already taken in (a project's lines); never given again.
    FolderWatch(std::filesystem::path folder, const std::vector<std::string>& known);

    // The photographs (*.jpg) that are complete since the last look, in natural order. One
    // is complete when it ends with its end-of-image marker and its size held since the last
    // look; one that never gets there (a damaged file) is given after settleLooks looks with
    // no change, and is then found unreadable as any damaged photograph is.
    std::vector<std::string> completeSinceLastLook();

    static constexpr int kSettleLooks = 10;

private:
    struct Seen {
        std::uintmax_t size = 0;
        std::filesystem::file_time_type modified;
        int unchangedLooks = 0;
    };
    std::filesystem::path folder_;
    std::set<std::string> taken_;
    std::map<std::string, Seen> waiting_;
};

}  // namespace kivo
