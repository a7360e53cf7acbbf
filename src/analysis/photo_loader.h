// Decoded photographs kept by path, size and modification time, with decoding ahead on
// worker threads. Decoding a 12-megapixel JPEG costs more than all the analysis of it, so
// the batch runs decode the next photographs while the current one is compared, and
// navigation reuses the photograph that moves from "現局面" to "前局面". The pixels are
// exactly those of loadPhoto.
#pragma once

#include <filesystem>
#include <future>
#include <list>
#include <string>

#include <opencv2/core.hpp>

namespace kivo {

class PhotoLoader {
public:
    // keep: how many decoded photographs stay; memory is bounded by it, not by the list.
    // Five hold the current and the previous photograph and two decoded ahead.
    explicit PhotoLoader(size_t keep = 5) : keep_(keep) {}
    PhotoLoader(const PhotoLoader&) = delete;
    PhotoLoader& operator=(const PhotoLoader&) = delete;
    ~PhotoLoader();

    // Starts decoding in the background unless the photograph is kept or under way.
    void prefetch(const std::filesystem::path& folder, const std::string& fileName);
    // The photograph as loadPhoto gives it (empty when unreadable); waits for a decode
    // under way, decodes now when there is none. The caller must not write into it.
    cv::Mat load(const std::filesystem::path& folder, const std::string& fileName);
    void clear();

private:
    struct Entry {
        std::string key;
        std::filesystem::file_time_type modified;
        std::uintmax_t size = 0;
        std::shared_future<cv::Mat> photo;
        bool used = false;  // a photograph decoded ahead is kept until it has been used
    };
    std::list<Entry>::iterator find(const std::string& key, std::filesystem::file_time_type modified,
                                    std::uintmax_t size, bool use);
    void trim();

    size_t keep_;
    std::list<Entry> entries_;  // most recently used or requested first
};

}  // namespace kivo
