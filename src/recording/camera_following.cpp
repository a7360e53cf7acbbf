#include "recording/camera_following.h"

#include "detection/line_board.h"
#include "ipp_setup/ipp_commands.h"

namespace kivo {

void CameraFollower::newStretch() {
    current_ = nullptr;
    lost_ = false;
    watch_.restart();
}

std::optional<int> CameraFollower::observe(int line, double alignment, const IppParams& ipp) {
    watch_.observe(line, alignment);
    const std::optional<int> moved = watch_.movedAt();
    if (!moved) return std::nullopt;
    watch_.restart();
    // The board is sought on the first photograph off the grid, then on the later ones: a
    // hand may still hide too much of the first.
    for (int at = *moved; at <= line; ++at) {
        const std::optional<DetectedBoard> board = detectBoardOnLine(document_, at);
        if (!board) continue;
        const std::array<cv::Point2f, 4> corners = inRoundOf(board->corners, ipp.corners);
        // Found where it was: the grid was hidden, not moved.
        if (cornersMove(ipp.corners, corners) < minMove_) return std::nullopt;
        moves_.push_back({*moved, withCorners(ipp, corners)});
        current_ = &moves_.back();
        lost_ = false;
        return *moved;
    }
    // Sought again after the next run of photographs off the grid; reported once.
    if (!lost_) moves_.push_back({*moved, std::nullopt});
    lost_ = true;
    return std::nullopt;
}

std::vector<std::pair<int, std::string>> CameraFollower::apply() {
    std::vector<std::pair<int, std::string>> reasons;
    for (const CameraMove& move : moves_) {
        if (!move.ipp) {
            reasons.emplace_back(move.line, "カメラが動いた (盤を検出できませんでした)");
        } else if (!document_.startAdditionalIpp(move.line, *move.ipp)) {
            reasons.emplace_back(move.line, "カメラが動いた (IPPポイント数過多)");
        } else {
            reasons.emplace_back(move.line, "カメラが動いた");
        }
    }
    return reasons;
}

}  // namespace kivo
