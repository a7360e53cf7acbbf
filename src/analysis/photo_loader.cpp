#include "analysis/photo_loader.h"

#include "analysis/board_image.h"

namespace kivo {

namespace {

struct FileStamp {
    bool exists = false;
    std::filesystem::file_time_type modified;
    std::uintmax_t size = 0;
};

FileStamp stampOf(const std::filesystem::path& path) {
    FileStamp stamp;
    std::error_code error;
    stamp.size = std::filesystem::file_size(path, error);
    if (error) return stamp;
    stamp.modified = std::filesystem::last_write_time(path, error);
    stamp.exists = !error;
    return stamp;
}

}  // namespace

PhotoLoader::~PhotoLoader() { clear(); }

std::list<PhotoLoader::Entry>::iterator PhotoLoader::find(const std::string& key,
                                                          std::filesystem::file_time_type modified,
                                                          std::uintmax_t size, bool use) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->key == key) {
            if (it->modified == modified && it->size == size) {
                if (use) {
                    it->used = true;
                    entries_.splice(entries_.begin(), entries_, it);
                }
                return it;
            }
            it->photo.wait();
            entries_.erase(it);
            return entries_.end();
        }
    }
    return entries_.end();
}

void PhotoLoader::prefetch(const std::filesystem::path& folder, const std::string& fileName) {
    if (!isBareFileName(fileName)) return;
    const std::filesystem::path path = folder / fileName;
    const FileStamp stamp = stampOf(path);
    if (!stamp.exists || find(path.string(), stamp.modified, stamp.size, false) != entries_.end()) return;
    entries_.push_front({path.string(), stamp.modified, stamp.size,
                         std::async(std::launch::async, loadPhoto, folder, fileName).share()});
    trim();
}

cv::Mat PhotoLoader::load(const std::filesystem::path& folder, const std::string& fileName) {
    if (!isBareFileName(fileName)) return {};
    const std::filesystem::path path = folder / fileName;
    const FileStamp stamp = stampOf(path);
    if (!stamp.exists) return {};
    auto it = find(path.string(), stamp.modified, stamp.size, true);
    if (it == entries_.end()) {
        std::promise<cv::Mat> decoded;
        decoded.set_value(loadPhoto(folder, fileName));
        entries_.push_front({path.string(), stamp.modified, stamp.size, decoded.get_future().share(), true});
        it = entries_.begin();
    }
    const cv::Mat photo = it->photo.get();
    trim();
    return photo;
}

void PhotoLoader::clear() {
    for (Entry& entry : entries_) entry.photo.wait();
    entries_.clear();
}

void PhotoLoader::trim() {
    // The least recently used photograph goes first; one decoded ahead stays until used,
    // unless twice the budget is reached.
    while (entries_.size() > keep_) {
        auto victim = entries_.end();
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (it->used) victim = it;
        }
        if (victim == entries_.end()) {
            if (entries_.size() <= 2 * keep_) return;
            victim = std::prev(entries_.end());
        }
        victim->photo.wait();
        entries_.erase(victim);
    }
}

}  // namespace kivo
