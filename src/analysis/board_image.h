// The board image pipeline: from a photograph and its IPP to the straightened board, its
// grey form, the change mask against another photograph, the changed intersections, stone
// colours and the moves a change implies. Board images are 684 x 684.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "analysis/partial_photo.h"
#include "model/ipp_params.h"

namespace kivo {

enum class StoneColour { Black, White };

// True when name is a plain file name that stays inside its folder (no separator, not
// "." or "..", not empty). Names from project files are checked before any file is opened.
bool isBareFileName(const std::string& name);

// Reads folder/fileName as 8-bit BGR. A missing, unreadable or corrupt file, a JPEG cut
// short, anything but a regular file, a photograph whose size photoSizeAllowed refuses (from
// its header, before decoding, where the header tells), or a name that is not bare, gives an
// empty image; nothing is thrown.
cv::Mat loadPhoto(const std::filesystem::path& folder, const std::string& fileName);

// What a straightened board shows where it reaches past the photograph's edge.
enum class OutsidePhoto {
    Black,
    // The photograph's edge carried on: a board framed up to its outer line shows the wood
    // (or the stone) there, not a black stone's darkness, around an intersection on the edge;
    // and an outer line lying along the edge stays a line, not drawn out over the cells past it.
    NearestEdge,
};

// Straightens a photograph with a set IPP: 684 x 684 BGR, bilinear.
cv::Mat warpBoard(const cv::Mat& photo, const IppParams& ipp, OutsidePhoto outside = OutsidePhoto::Black);

// The same pixels from a photograph decoded over the board's footprint; a part that does
// not hold the footprint is a fault of the caller and throws.
cv::Mat warpBoard(const PartialPhoto& photo, const IppParams& ipp, OutsidePhoto outside = OutsidePhoto::Black);

// The IPP's gamma table on all three channels.
cv::Mat applyGamma(const cv::Mat& board, const IppParams& ipp);

// Grey with the RGB weights on BGR data: blue weighs 0.299, red 0.114. Every grey board is
// made this way and the thresholds are tuned to it.
cv::Mat toGrey(const cv::Mat& board);

// 255 where the grey boards differ by more than level, else 0.
cv::Mat changeMask(const cv::Mat& greyA, const cv::Mat& greyB, int level);

// Ascending intersections whose mask mean over the inner half of the cell exceeds 120.
std::vector<int> changedCells(const cv::Mat& mask, const IppParams& ipp);

// Black when the cell's grey mean is at most the IPP's blackLevel.
StoneColour stoneColour(const cv::Mat& grey, const IppParams& ipp, int index);

// The moves implied by the changed intersections: one change is one move; two changes of
// different colours are ordered so that colours alternate after the previous last move;
// anything else implies nothing. colours[i] belongs to changed[i].
std::vector<int> inferMoves(const std::vector<int>& changed, const std::vector<StoneColour>& colours,
                            std::optional<StoneColour> previousMoveColour);

// The ungamma'd grey board of a photograph with its IPP; empty when the photograph cannot
// be read. The IPP must be set.
cv::Mat greyBoardOf(const cv::Mat& photo, const IppParams& ipp);
cv::Mat greyBoardOf(const PartialPhoto& photo, const IppParams& ipp);

}  // namespace kivo
