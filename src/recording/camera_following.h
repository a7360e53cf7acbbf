// Following a knocked or nudged camera through the automatic recording: when a photograph's
// board lies off the IPP's grid, the board is sought on it, and the lines from the first
// photograph off the grid on are read with an IPP on the corners found. The new IPPs go into the
// project only when the run completes, as additional IPPs beginning at those lines.
#pragma once

#include <array>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "detection/board_detection.h"
#include "detection/board_motion.h"
#include "model/ipp_params.h"
#include "document/document.h"
#include "recording/go_board.h"
#include "recording/recording_options.h"

namespace kivo {

struct CameraMove {
    int line = 0;                 // the first photograph the board had moved in
    std::optional<IppParams> ipp;  // on the corners found there; nothing when none were found
    std::string whyNone;           // then why: no board, or one the photograph cuts
};

class CameraFollower {
public:
    CameraFollower(Document& document, const RecordingOptions& options)
        : document_(document), options_(options), watch_(options.camera) {}

    // A new IPP stretch of the list begins: a move found before it no longer counts.
    void newStretch();
    // The IPP to read a line of the current stretch with: the one found after a move, or
    // the line's own.
    const IppParams* ippFor(const IppParams* own) const { return current_ ? &*current_->ipp : own; }
    // How the photograph on line, read with ipp, lies on the grid. When the board is found to
    // have moved, the line from which the photographs must be read again with ippFor.
    std::optional<int> observe(int line, const GridFit& fit, const IppParams& ipp);

    // The first line of a move after which the board was not found again: the photographs
    // from it on show the board elsewhere than any IPP puts it.
    std::optional<int> lostSince() const { return lost_ ? std::optional<int>(moves_.back().line) : std::nullopt; }

    // Writes the moves into the project: an additional IPP at each line, and the reason
    // for the review list per line (the line, then the reason).
    std::vector<std::pair<int, std::string>> apply();

private:
    cv::Mat photoOnLine(int line) const;
    std::optional<DetectedBoard> boardSought(const cv::Mat& photo, const IppParams& ipp);
    std::optional<int> surerBoard(int line, const IppParams& ipp);
    std::array<Stone, kIntersections> stonesOn(const cv::Mat& photo, const IppParams& ipp) const;

    Document& document_;
    const RecordingOptions& options_;
    CameraWatch watch_;
    // One of the last few photographs that lay on the grid, the IPP it lay on, and its
    // stones once read.
    struct OnGrid {
        int line = 0;
        IppParams ipp;
        bool read = false;
        std::optional<std::array<Stone, kIntersections>> stones;
    };
    // A hand may be over the last one.
    std::deque<OnGrid> lastOnGrid_;
    std::deque<CameraMove> moves_;  // a deque keeps current_ valid as moves are added
    const CameraMove* current_ = nullptr;
    bool lost_ = false;  // the board moved and was not found again
    int confirming_ = 0;  // photographs on the grid still to seek the board on after a move
    double takenConfidence_ = 0.0;  // how sure the finder was of the board the last move was taken with
};

}  // namespace kivo
