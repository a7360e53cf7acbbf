#include "recording/board_visibility.h"

#include <opencv2/imgproc.hpp>

namespace kivo {

const char* const kReasonTooDark = "写真が暗すぎて盤が見えない";
const char* const kReasonTooBright = "写真が明るすぎて盤が見えない";
const char* const kReasonNoBoard = "IPPの位置に盤が見えない (カメラか盤が動いた、または盤が写っていない)";

namespace {

// Below this alignment the grid lies off the photograph's lines; a hand over the board or a
// lamp switched on keeps it near 1.
constexpr double kSeenAlignment = 0.25;
// A board image this dark on average shows no line to read; one whose grey values mostly
// reach kBlownLevel is blown out.
constexpr double kDarkMean = 40.0;
constexpr int kBlownLevel = 245;
constexpr double kBlownShare = 0.5;

}  // namespace

std::optional<std::string> boardNotSeenReason(const cv::Mat& board, std::optional<double> alignment) {
    if (alignment && *alignment >= kSeenAlignment) return std::nullopt;
    cv::Mat grey;
    cv::cvtColor(board, grey, cv::COLOR_BGR2GRAY);
    if (cv::mean(grey)[0] < kDarkMean) return kReasonTooDark;
    if (cv::countNonZero(grey >= kBlownLevel) > kBlownShare * static_cast<double>(grey.total())) return kReasonTooBright;
    return kReasonNoBoard;
}

}  // namespace kivo
