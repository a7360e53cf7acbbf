#include "analysis/photo_loader.h"

#include <cstdlib>

#include "analysis/board_image.h"
#include "analysis/jpeg_part_decoder.h"
#include "analysis/photo_header.h"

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

// The part of the file that straightening with transform reads, with the size its header
// claims that the part was chosen for; nothing when the whole photograph is needed.
struct NeededPart {
    cv::Rect part;
    cv::Size claimed;
};

std::optional<NeededPart> neededPart(const std::filesystem::path& file, const cv::Mat& transform) {
    if (transform.empty()) return std::nullopt;
    const std::optional<cv::Size> size = claimedPhotoSize(file);
    if (!size) return std::nullopt;
    const std::optional<cv::Rect> part = boardFootprint(transform, *size);
    if (!part) return std::nullopt;
    return NeededPart{*part, *size};
}

std::optional<cv::Rect> partOf(const std::optional<NeededPart>& needed) {
    return needed ? std::optional<cv::Rect>(needed->part) : std::nullopt;
}

// KIVO_DECODE_WHOLE=1 decodes every photograph whole, to compare or to rule the part
// decoder out when a result looks wrong.
bool wholeDecodingAsked() {
    const char* setting = std::getenv("KIVO_DECODE_WHOLE");
    return setting && std::string(setting) == "1";
}

PartialPhoto decodePart(const std::filesystem::path& folder, const std::string& fileName,
                        const std::optional<NeededPart>& needed) {
    if (needed && isBareFileName(fileName) && !wholeDecodingAsked()) {
        const std::filesystem::path file = folder / fileName;
        // A cut photograph is refused whole, also when its board lies above the cut.
        if (!jpegIsComplete(file)) return {};
        if (std::optional<PartialPhoto> decoded = decodeJpegPart(file, needed->part)) {
            // The part was chosen for the size the header reader saw; a decoder that sees
            // another size would straighten from pixels that were not decoded.
            if (photoSizeAllowed(decoded->photoSize) && needed->claimed == decoded->photoSize) return *decoded;
        }
    }
    return PartialPhoto::whole(loadPhoto(folder, fileName));
}

}  // namespace

PartialPhoto loadPhotoPart(const std::filesystem::path& folder, const std::string& fileName,
                           const cv::Mat& transform) {
    if (!isBareFileName(fileName)) return {};
    return decodePart(folder, fileName, neededPart(folder / fileName, transform));
}

bool PhotoLoader::Entry::serves(const std::optional<cv::Rect>& needed) const {
    return !part || (needed && (*part & *needed) == *needed);
}

PhotoLoader::~PhotoLoader() { clear(); }

PartialPhoto PhotoLoader::fetch(const std::filesystem::path& folder, const std::string& fileName,
                                const cv::Mat& transform, bool wait) {
    if (!isBareFileName(fileName)) return {};
    const std::filesystem::path path = folder / fileName;
    const FileStamp stamp = stampOf(path);
    if (!stamp.exists) return {};
    const std::string key = path.string();
    const std::optional<NeededPart> needed = neededPart(path, transform);
    auto found = entries_.end();
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->key != key) {
            ++it;
        } else if (it->modified != stamp.modified || it->size != stamp.size) {
            it->photo.wait();
            it = entries_.erase(it);
        } else {
            if (found == entries_.end() && it->serves(partOf(needed))) found = it;
            ++it;
        }
    }
    if (found == entries_.end()) {
        std::shared_future<PartialPhoto> photo;
        if (wait) {
            std::promise<PartialPhoto> decoded;
            decoded.set_value(decodePart(folder, fileName, needed));
            photo = decoded.get_future().share();
        } else {
            photo = std::async(std::launch::async, decodePart, folder, fileName, needed).share();
        }
        entries_.push_front({key, stamp.modified, stamp.size, partOf(needed), photo, false});
        found = entries_.begin();
    }
    if (!wait) {
        trim();
        return {};
    }
    found->used = true;
    entries_.splice(entries_.begin(), entries_, found);
    const PartialPhoto photo = found->photo.get();
    trim();
    return photo;
}

void PhotoLoader::prefetch(const std::filesystem::path& folder, const std::string& fileName,
                           const cv::Mat& transform) {
    fetch(folder, fileName, transform, false);
}

cv::Mat PhotoLoader::load(const std::filesystem::path& folder, const std::string& fileName) {
    return fetch(folder, fileName, cv::Mat(), true).pixels;
}

PartialPhoto PhotoLoader::loadForBoard(const std::filesystem::path& folder, const std::string& fileName,
                                       const cv::Mat& transform) {
    return fetch(folder, fileName, transform, true);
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
