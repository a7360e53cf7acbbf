// Saying in plain words why a photograph shows no board where its IPP puts it: too dark, too
// bright, or no board there at all (none in view, or the board moved out of the frame). The
// recording leaves such a photograph out like a hand over the board, and puts it on the review
// list with the reason, so that it is never a silent gap in the record.
#pragma once

#include <optional>
#include <string>

#include <opencv2/core.hpp>

namespace kivo {

extern const char* const kReasonTooDark;
extern const char* const kReasonTooBright;
extern const char* const kReasonNoBoard;

// board: the straightened 684 x 684 board image (BGR); alignment: how well its dark lines
// lie on the IPP's grid (GridFit::whole), nothing when too little of any line shows. Nothing
// when the grid is seen where the IPP puts it, as it is under a hand over part of the board.
std::optional<std::string> boardNotSeenReason(const cv::Mat& board, std::optional<double> alignment);

}  // namespace kivo
