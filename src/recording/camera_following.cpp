#include "recording/camera_following.h"

#include "analysis/board_image.h"
#include "detection/board_search_text.h"
#include "detection/line_board.h"
#include "ipp_setup/ipp_commands.h"
#include "recording/board_reading.h"

namespace kivo {

namespace {

// How much better the grid's worst corner must lie on the corners found than on the old ones.
constexpr double kClearlyBetter = 0.1;
// A grid this well on the lines all over lies on the board, however few lines the stones
// leave to show in its corners.
constexpr double kWholeOnLines = 0.5;

// Whether the grid lies clearly better on the corners found (now) than on the IPP's (before):
// its worst corner better by a margin, and every corner on the lines, or, where the board
// has left the IPP's grid as a whole, the whole grid on the lines: late in a game a corner
// crowded with stones hides most of its lines. A hand over the board or a wrong find does
// neither.
bool liesClearlyBetter(const GridFit& before, const GridFit& now, const CameraWatchOptions& options) {
    if (!now.worstCorner || (before.worstCorner && *now.worstCorner < *before.worstCorner + kClearlyBetter)) return false;
    if (*now.worstCorner >= options.seekBelow) return true;
    return before.whole && *before.whole < options.misaligned && now.whole && *now.whole >= kWholeOnLines;
}

// The photographs on the grid after a move on which the board is sought again: in a crowd
// seen from beside, the board found on the first one may have a corner off by a fraction of a
// spacing, where its lines hardly show, and the next photographs show it right.
constexpr int kConfirmingPhotos = 6;
// How much surer the finder must be of a board found there than of the one taken.
constexpr double kClearlySurer = 0.05;

// A doubtful grid this sure, at least, is read to see whether it shows the game.
constexpr double kLeastDoubtfulConfidence = 0.5;
// Stones the last photograph on the grid shows, at least, for a position to tell a grid by.
constexpr int kTellingStones = 30;
// The photographs on the grid that a position read through a doubtful grid is held against.
constexpr size_t kPositionsKept = 3;

// Whether now shows the position before a few moves on: nearly every stone of it where it
// was, in its colour, and few more. A grid a line off, turned or on another board reads the
// stones elsewhere.
bool samePosition(const std::array<Stone, kIntersections>& before, const std::array<Stone, kIntersections>& now) {
    constexpr double kKept = 0.9;  // of the stones before, at least, read again
    constexpr int kFewMoves = 6;
    int stones = 0, kept = 0, added = 0;
    for (size_t k = 0; k < before.size(); ++k) {
        if (before[k] == Stone::Empty) {
            added += now[k] != Stone::Empty;
            continue;
        }
        ++stones;
        kept += now[k] == before[k];
    }
    return stones >= kTellingStones && kept >= kKept * stones && added <= stones / 10 + kFewMoves;
}

}  // namespace

void CameraFollower::newStretch() {
    current_ = nullptr;
    confirming_ = 0;
    lost_ = false;
    lastOnGrid_.clear();
    watch_.newGrid();
}

// The board found on photo; or else the doubtful grid seen there, when through it the
// photograph shows the game as one of the last ones on the grid did through its IPP. Late in
// a game, seen from beside, stones hide so many pieces of line that a board found right is
// not sure enough by its lines alone; the position it shows is.
std::optional<DetectedBoard> CameraFollower::boardSought(const cv::Mat& photo, const IppParams& ipp) {
    const BoardSearch search = searchBoard(photo);
    if (search.board || !search.doubtful || search.reason != NoBoardReason::Doubtful || search.doubtful->cut.any() ||
        search.doubtful->confidence < kLeastDoubtfulConfidence || lastOnGrid_.empty()) {
        return search.board;
    }
    const std::array<Stone, kIntersections> now =
        stonesOn(photo, withCorners(ipp, inRoundOf(search.doubtful->corners, ipp.corners)));
    for (auto earlier = lastOnGrid_.rbegin(); earlier != lastOnGrid_.rend(); ++earlier) {
        if (!earlier->read) {
            const cv::Mat before = photoOnLine(earlier->line);
            if (!before.empty()) earlier->stones = stonesOn(before, earlier->ipp);
            earlier->read = true;
        }
        if (earlier->stones && samePosition(*earlier->stones, now)) return search.doubtful;
    }
    return std::nullopt;
}

// The board on the photograph on line that the finder is clearly surer of than of the one the
// last move was taken with (ipp): surer than it was when it took that one, and than of the board
// it places from the IPP's corners on this photograph, which is itself one more board to choose
// from where it moves off them. The move's IPP is put on the surer board's corners, and the line
// the move began at is given to read again from.
std::optional<int> CameraFollower::surerBoard(int line, const IppParams& ipp) {
    const cv::Mat photo = photoOnLine(line);
    if (photo.empty()) return std::nullopt;
    const DetectionOptions detection;
    std::vector<DetectedBoard> boards;
    double held = takenConfidence_;
    if (const std::optional<DetectedBoard> around = boardAround(photo, ipp.corners, detection)) {
        if (cornersMove(ipp.corners, inRoundOf(around->corners, ipp.corners)) < options_.minCameraMove) {
            held = std::max(held, around->confidence);
        } else {
            boards.push_back(*around);
        }
    }
    if (const std::optional<DetectedBoard> found = searchBoard(photo, detection).board) boards.push_back(*found);
    const auto lessSure = [](const DetectedBoard& a, const DetectedBoard& b) { return a.confidence < b.confidence; };
    const auto surest = std::max_element(boards.begin(), boards.end(), lessSure);
    const double atLeast = std::max(detection.minConfidence, held + kClearlySurer);
    if (surest == boards.end() || surest->cut.any() || surest->confidence < atLeast) return std::nullopt;
    const std::array<cv::Point2f, 4> corners = inRoundOf(surest->corners, ipp.corners);
    if (cornersMove(ipp.corners, corners) < options_.minCameraMove || !boardsOverlap(ipp.corners, corners)) {
        return std::nullopt;
    }
    watch_.newGrid();
    takenConfidence_ = surest->confidence;
    CameraMove& move = moves_.back();
    move.ipp = withCorners(ipp, corners);
    return move.line;
}

// The photograph on line, decoded; empty when there is none or it cannot be read.
cv::Mat CameraFollower::photoOnLine(int line) const {
    const std::optional<ImageEntry> entry = document_.entryAt(line);
    if (!entry) return {};
    return document_.photos.load(document_.photoFolder, entry->fileName);
}

// The stones photo shows through ipp, read on its own.
std::array<Stone, kIntersections> CameraFollower::stonesOn(const cv::Mat& photo, const IppParams& ipp) const {
    const BoardFeatures features = measureBoard(warpBoard(photo, ipp, OutsidePhoto::NearestEdge), ipp, options_);
    return readBoard(features, calibrateReading({&features}, options_), options_).stones;
}

std::optional<int> CameraFollower::observe(int line, const GridFit& fit, const IppParams& ipp) {
    if (fit.whole) watch_.observe(line, *fit.whole);
    const double seekBelow = watch_.options().seekBelow;
    if (fit.worstCorner && *fit.worstCorner >= seekBelow) {
        lastOnGrid_.push_back({line, ipp, false, std::nullopt});
        if (lastOnGrid_.size() > kPositionsKept) lastOnGrid_.pop_front();
        if (confirming_ == 0) return std::nullopt;
        --confirming_;
        return surerBoard(line, ipp);
    }
    // Sought at once on every photograph off the grid: a camera nudged between photographs
    // leaves each one off the last one's grid. The move counts from the first photograph of
    // a run off the lines, which a hand may have hidden too much of to find the board on.
    const int from = watch_.offGridSince().value_or(line);
    // Decoded once for the search, the reading and the fit on the corners found.
    const cv::Mat photo = photoOnLine(line);
    const std::optional<DetectedBoard> found = photo.empty() ? std::nullopt : boardSought(photo, ipp);
    // An IPP's corners lie on the photograph: a board the camera now cuts cannot be read.
    if (found && !found->cut.any()) {
        watch_.restart();
        const std::array<cv::Point2f, 4> corners = inRoundOf(found->corners, ipp.corners);
        // Found where it was: the grid was hidden, not moved. Found wholly apart from where it
        // was: the next table's board, its lines clearer than this crowded one's.
        // Found on the lines it was on, a line or more off: stones over its edge, no move.
        // Found with one corner off alone: that corner misplaced in a crowd, no move.
        if (cornersMove(ipp.corners, corners) < options_.minCameraMove || !boardsOverlap(ipp.corners, corners) ||
            onLinesOf(ipp.corners, corners) || oneCornerAlone(ipp.corners, corners)) {
            return std::nullopt;
        }
        IppParams moved = withCorners(ipp, corners);
        const GridFit movedFit = gridFit(warpBoard(photo, moved, OutsidePhoto::NearestEdge));
        if (!liesClearlyBetter(fit, movedFit, watch_.options())) return std::nullopt;
        watch_.newGrid();
        moves_.push_back({from, std::move(moved), {}});
        current_ = &moves_.back();
        lost_ = false;
        confirming_ = kConfirmingPhotos;
        takenConfidence_ = found->confidence;
        return from;
    }
    if (!watch_.movedAt()) return std::nullopt;
    // Reported once; sought again on the next photograph off the grid.
    watch_.restart();
    if (!lost_) moves_.push_back({from, std::nullopt, found ? cutSidesNote(found->cut) : "盤を検出できませんでした"});
    lost_ = true;
    confirming_ = 0;
    return std::nullopt;
}

std::vector<std::pair<int, std::string>> CameraFollower::apply() {
    std::vector<std::pair<int, std::string>> reasons;
    for (const CameraMove& move : moves_) {
        if (!move.ipp) {
            reasons.emplace_back(move.line, "カメラが動いた (" + move.whyNone + ")");
        } else if (!document_.startAdditionalIpp(move.line, *move.ipp)) {
            reasons.emplace_back(move.line, "カメラが動いた (IPPポイント数過多)");
        } else {
            reasons.emplace_back(move.line, "カメラが動いた");
        }
    }
    return reasons;
}

}  // namespace kivo
