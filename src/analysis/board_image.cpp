#include "analysis/board_image.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "analysis/past_edges.h"
#include "analysis/photo_header.h"

namespace kivo {

namespace {
// A cell counts as changed when more than about 42 % of its inner half changed.
constexpr int kChangedCellLevel = 120;
// Pixels deep, at least, of the strip inside a photograph's edge that is carried on past it.
constexpr int kLeastStrip = 5;
}  // namespace

bool isBareFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

cv::Mat loadPhoto(const std::filesystem::path& folder, const std::string& fileName) {
    if (!isBareFileName(fileName)) {
        return {};
    }
    const std::filesystem::path file = folder / fileName;
    // A pipe or a device would be waited on for ever; a photograph is a regular file.
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error) || !looksLikePhoto(file)) return {};
    if (const std::optional<cv::Size> claimed = claimedPhotoSize(file)) {
        if (!photoSizeAllowed(*claimed)) return {};
    }
    // A photograph cut short decodes with grey rows where its lower part was: not a board.
    if (!jpegIsComplete(file)) return {};
    try {
        cv::Mat photo = cv::imread(file.string(), cv::IMREAD_COLOR);
        if (!photo.empty() && !photoSizeAllowed(photo.size())) return {};
        return photo;
    } catch (const cv::Exception&) {
        return {};
    }
}

cv::Mat warpBoard(const cv::Mat& photo, const IppParams& ipp, OutsidePhoto outside) {
    CV_Assert(!photo.empty() && !ipp.transform.empty());
    const cv::Size size(kBoardImageSize, kBoardImageSize);
    cv::Mat board;
    if (outside == OutsidePhoto::Black) {
        cv::warpPerspective(photo, board, ipp.transform, size, cv::INTER_LINEAR, cv::BORDER_CONSTANT,
                            cv::Scalar::all(0));
        return board;
    }
    const cv::Rect all(cv::Point(), photo.size());
    const std::optional<cv::Rect> reach = boardReach(ipp.transform, photo.size());
    if (!reach || (*reach & all) == *reach || (*reach & all).empty()) {
        cv::warpPerspective(photo, board, ipp.transform, size, cv::INTER_LINEAR, cv::BORDER_REPLICATE);
        return board;
    }
    // Carried on past the edges from a strip an eighth of a spacing deep, and straightened
    // from there; what lies further out still, which no board of sane corners reaches, as its
    // edge.
    const cv::Rect shown = *reach & all;
    const int beyond = std::max(shown.width, shown.height) / 2;
    const cv::Point margin(beyond, beyond);
    const cv::Rect region = *reach & cv::Rect(shown.tl() - margin, shown.br() + margin);
    const int strip = std::max(kLeastStrip, std::min(reach->width, reach->height) / (8 * kBoardLines));
    const cv::Matx33d fromPart = cv::Matx33d(ipp.transform) * cv::Matx33d(1, 0, region.x, 0, 1, region.y, 0, 0, 1);
    cv::warpPerspective(carriedPastEdges(photo, region, strip), board, cv::Mat(fromPart), size, cv::INTER_LINEAR,
                        cv::BORDER_REPLICATE);
    return board;
}

cv::Mat warpBoard(const PartialPhoto& photo, const IppParams& ipp, OutsidePhoto outside) {
    if (photo.isWhole()) return warpBoard(photo.pixels, ipp, outside);
    const std::optional<cv::Rect> footprint = boardFootprint(ipp.transform, photo.photoSize);
    CV_Assert(footprint && photo.holds(*footprint));
    // The transform is kept exactly as it is, so the part goes back to its place in the
    // photograph's coordinates: into the top-left image that ends with the footprint. One
    // such image per thread is reused, so a pass does not fault in fresh memory for each.
    thread_local cv::Mat topLeft;
    const cv::Size needed(footprint->br().x, footprint->br().y);
    if (topLeft.cols < needed.width || topLeft.rows < needed.height) {
        topLeft.create(std::max(topLeft.rows, needed.height), std::max(topLeft.cols, needed.width), CV_8UC3);
    }
    const cv::Mat frame = topLeft(cv::Rect(cv::Point(), needed));
    photo(*footprint).copyTo(frame(*footprint));
    return warpBoard(frame, ipp, outside);
}

cv::Mat applyGamma(const cv::Mat& board, const IppParams& ipp) {
    cv::Mat corrected;
    cv::LUT(board, ipp.gammaLut, corrected);
    return corrected;
}

cv::Mat toGrey(const cv::Mat& board) {
    cv::Mat grey;
    cv::cvtColor(board, grey, cv::COLOR_RGB2GRAY);
    return grey;
}

cv::Mat changeMask(const cv::Mat& greyA, const cv::Mat& greyB, int level) {
    cv::Mat diff;
    cv::absdiff(greyA, greyB, diff);
    cv::Mat mask;
    cv::threshold(diff, mask, level, 255.0, cv::THRESH_BINARY);
    return mask;
}

std::vector<int> changedCells(const cv::Mat& mask, const IppParams& ipp) {
    std::vector<int> changed;
    for (int k = 0; k < kIntersections; ++k) {
        if (!ipp.cellMeanAtMost(mask, k, kChangedCellLevel)) {
            changed.push_back(k);
        }
    }
    return changed;
}

StoneColour stoneColour(const cv::Mat& grey, const IppParams& ipp, int index) {
    return ipp.cellMeanAtMost(grey, index, ipp.blackLevel) ? StoneColour::Black
                                                            : StoneColour::White;
}

std::vector<int> inferMoves(const std::vector<int>& changed, const std::vector<StoneColour>& colours,
                            std::optional<StoneColour> previousMoveColour) {
    if (changed.size() == 1) {
        return {changed[0]};
    }
    if (changed.size() != 2 || colours.size() != 2 || colours[0] == colours[1] ||
        !previousMoveColour) {
        return {};
    }
    // The stone after the previous last move has the other colour.
    if (*previousMoveColour == colours[0]) {
        return {changed[1], changed[0]};
    }
    return {changed[0], changed[1]};
}

cv::Mat greyBoardOf(const cv::Mat& photo, const IppParams& ipp) {
    return greyBoardOf(PartialPhoto::whole(photo), ipp);
}

cv::Mat greyBoardOf(const PartialPhoto& photo, const IppParams& ipp) {
    if (photo.empty()) {
        return {};
    }
    return toGrey(warpBoard(photo, ipp));
}

}  // namespace kivo
