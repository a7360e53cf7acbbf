// Any bytes as a photograph: reading never throws or crashes, and where the board can be
// decoded in part, the part straightens to the same board as the whole photograph.
#include <unistd.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <string>

#include "analysis/board_image.h"
#include "analysis/photo_header.h"
#include "analysis/photo_loader.h"
#include "model/ipp_params.h"

namespace {

const std::filesystem::path& scratchFolder() {
    static const std::filesystem::path folder = [] {
        std::filesystem::path made = std::filesystem::temp_directory_path() / ("kivo-photo-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(made);
        return made;
    }();
    return folder;
}

// A board over the middle of the picture, as a camera above the table frames it.
kivo::IppParams ippFor(cv::Size size) {
    const float w = static_cast<float>(size.width), h = static_cast<float>(size.height);
    kivo::IppParams ipp;
    ipp.setCorners({cv::Point2f(0.2f * w, 0.85f * h), cv::Point2f(0.25f * w, 0.15f * h),
                    cv::Point2f(0.75f * w, 0.15f * h), cv::Point2f(0.8f * w, 0.85f * h)});
    return ipp;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string name = "photo.jpg";
    {
        std::ofstream out(scratchFolder() / name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const std::optional<cv::Size> claimed = kivo::claimedPhotoSize(scratchFolder() / name);
    const cv::Mat whole = kivo::loadPhoto(scratchFolder(), name);
    // The header's size is the decoder's, up to a quarter turn: an orientation tag that is
    // malformed (a wrong type, a count of 0) is read by OpenCV's decoder and not by the
    // header reader. The part decoder refuses such a block, so straightening still agrees.
    const cv::Size turned(whole.rows, whole.cols);
    if (!whole.empty() && claimed && *claimed != whole.size() && *claimed != turned) __builtin_trap();
    if (whole.empty() || whole.cols < 8 || whole.rows < 8) return 0;
    const kivo::IppParams ipp = ippFor(whole.size());
    const kivo::PartialPhoto part = kivo::loadPhotoPart(scratchFolder(), name, ipp.transform);
    if (part.empty()) __builtin_trap();
    const cv::Mat fromWhole = kivo::warpBoard(whole, ipp);
    const cv::Mat fromPart = kivo::warpBoard(part, ipp);
    if (cv::norm(fromWhole, fromPart, cv::NORM_INF) != 0) __builtin_trap();
    return 0;
}
