// Noticing that the board has moved in the photograph since its IPP was set: the dark grid
// lines of the straightened board no longer lie where the IPP puts them, photograph after
// photograph, which a hand over the board or a stone knocked aside does not cause.
#pragma once

#include <deque>
#include <optional>

#include <opencv2/core.hpp>

namespace kivo {

// How well the thin dark lines of a straightened 684 x 684 board image (BGR or grey) lie on
// the IPP's grid lines: near 1 when they do, near 0 or below when the grid falls between them;
// nothing when the image shows too little of any line to tell (a hand over all of it).
struct GridFit {
    std::optional<double> whole;  // over the whole grid
    // The same over the six lines nearest each corner of the grid, the worst of them: a
    // camera turned or zoomed a little leaves the middle on the grid and a corner off it.
    // Nothing when no corner tells.
    std::optional<double> worstCorner;
};

GridFit gridFit(const cv::Mat& board);

struct CameraWatchOptions {
    double misaligned = 0.25;  // an alignment below this puts the grid off the lines
    int stay = 3;              // photographs in a row off the lines before the board has moved
    // A corner of the grid aligned worse than this: the board may have moved a little (a
    // camera nudged, turned, zoomed) and is sought again. Stones over the lines and a hand
    // lower it less.
    double seekBelow = 0.2;
};

// Follows the alignment of one stretch of photographs under one IPP.
class CameraWatch {
public:
    explicit CameraWatch(const CameraWatchOptions& options = {}) : options_(options) {}

    // The alignment of the photograph on line, in list order; unreadable ones are skipped.
    // Below misaligned it is off the lines, unless the photographs on them lately aligned
    // little too and it fell by less than a share of theirs: late in a game seen from beside,
    // the stones hide more of the lines photograph after photograph, while a moved board
    // leaves the lines at once.
    void observe(int line, double alignment);
    // The first line of the run of misaligned photographs once it has lasted long enough.
    std::optional<int> movedAt() const;
    // The first line of the run of misaligned photographs going on now, however short.
    std::optional<int> offGridSince() const;
    // The run of misaligned photographs starts again.
    void restart();
    // A new stretch: the IPP changed, and what the photographs on its lines aligned with.
    void newGrid();
    const CameraWatchOptions& options() const { return options_; }

private:
    bool offTheLines(double alignment) const;

    CameraWatchOptions options_;
    int runStart_ = -1;
    int runLength_ = 0;
    std::deque<double> aligned_;  // the last photographs on the lines
};

}  // namespace kivo
