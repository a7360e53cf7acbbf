// Decoded photographs kept by path, size, modification time and decoded part, with decoding
// ahead on worker threads. Decoding a 12-megapixel JPEG costs more than all the analysis of
// it, so the batch runs decode the next photographs while the current one is compared, and
// navigation reuses the photograph that moves from "現局面" to "前局面". Straightening needs
// only the board's footprint, so a photograph asked for with a transform is decoded over that
// part alone where the pixels there are assured to be those of loadPhoto.
#pragma once

#include <filesystem>
#include <future>
#include <list>
#include <optional>
#include <string>

#include <opencv2/core.hpp>

#include "analysis/partial_photo.h"

namespace kivo {

// The photograph with at least the pixels that straightening with transform reads; the
// whole photograph when no part can be decoded, or when transform is empty. Empty when
// loadPhoto would give nothing.
PartialPhoto loadPhotoPart(const std::filesystem::path& folder, const std::string& fileName,
                           const cv::Mat& transform);

class PhotoLoader {
public:
    // keep: how many decoded photographs stay; memory is bounded by it, not by the list.
    // Five hold the current and the previous photograph and two decoded ahead.
    explicit PhotoLoader(size_t keep = 5) : keep_(keep) {}
    PhotoLoader(const PhotoLoader&) = delete;
    PhotoLoader& operator=(const PhotoLoader&) = delete;
    ~PhotoLoader();

    // Starts decoding in the background unless a decode that serves is kept or under way:
    // the whole photograph, or with a transform the part that straightening with it reads.
    void prefetch(const std::filesystem::path& folder, const std::string& fileName,
                  const cv::Mat& transform = cv::Mat());
    // The whole photograph as loadPhoto gives it (empty when unreadable); waits for a decode
    // under way, decodes now when there is none. The caller must not write into it.
    cv::Mat load(const std::filesystem::path& folder, const std::string& fileName);
    // What straightening with transform needs, as loadPhotoPart gives it, from the kept
    // decodes where one serves. The caller must not write into it.
    PartialPhoto loadForBoard(const std::filesystem::path& folder, const std::string& fileName,
                              const cv::Mat& transform);
    void clear();

private:
    struct Entry {
        std::string key;
        std::filesystem::file_time_type modified;
        std::uintmax_t size = 0;
        std::optional<cv::Rect> part;  // the part asked for; nothing for the whole photograph
        std::shared_future<PartialPhoto> photo;
        bool used = false;  // a photograph decoded ahead is kept until it has been used

        bool serves(const std::optional<cv::Rect>& needed) const;
    };
    PartialPhoto fetch(const std::filesystem::path& folder, const std::string& fileName,
                       const cv::Mat& transform, bool wait);
    void trim();

    size_t keep_;
    std::list<Entry> entries_;  // most recently used or requested first
};

}  // namespace kivo
