/*
 * Compares a folder's listing with what earlier looks saw and hands out a name once its file has
 * stopped changing. A new name goes into waiting_ with its size and time, later looks count how
 * long both hold, and a finished one moves to taken_, which bars it from then on. Progress is
 * counted in calls, so the caller's polling rhythm sets the waiting time.
 */
#include "live/folder_watch.h"

#include <algorithm>

#include "analysis/photo_header.h"
#include "project/new_project.h"

namespace kivo {

FolderWatch::FolderWatch(std::filesystem::path folder, const std::vector<std::string>& known)
    : folder_(std::move(folder)), taken_(known.begin(), known.end()) {}

std::vector<std::string> FolderWatch::completeSinceLastLook() {
    std::vector<std::string> complete;
    for (const std::string& name : listPhotos(folder_).names) {
        if (taken_.count(name)) continue;
        const std::filesystem::path file = folder_ / name;
        std::error_code error;
        const std::uintmax_t size = std::filesystem::file_size(file, error);
        if (error) continue;
        const std::filesystem::file_time_type modified = std::filesystem::last_write_time(file, error);
        if (error) continue;
        const auto found = waiting_.find(name);
        if (found == waiting_.end() || found->second.size != size || found->second.modified != modified) {
            // First seen, or still being written: looked at again next time.
            waiting_[name] = Seen{size, modified, 0};
            continue;
        }
        Seen& seen = found->second;
        ++seen.unchangedLooks;
        // A whole JPEG passes on its second look, one without its end on the eleventh; an empty
        // file keeps waiting.
        if (size > 0 && (jpegIsComplete(file) || seen.unchangedLooks >= kSettleLooks)) {
            complete.push_back(name);
            taken_.insert(name);
            waiting_.erase(found);
        }
    }
    std::sort(complete.begin(), complete.end(), naturalLess);
    return complete;
}

}  // namespace kivo
