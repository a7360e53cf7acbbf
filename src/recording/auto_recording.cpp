#include "recording/auto_recording.h"

#include <algorithm>
#include <set>

#include "analysis/board_image.h"
#include "detection/board_motion.h"
#include "model/ipp_limits.h"
#include "model/list_summary.h"
#include "model/printf_format.h"
#include "recording/board_visibility.h"
#include "recording/camera_following.h"
#include "recording/game_follower.h"
#include "recording/light_changes.h"

namespace kivo {

namespace {

constexpr const char* kReasonNoIpp = "IPPが設定されていない";

struct LineState {
    std::optional<ImageEntry> entry;
    const IppParams* ipp = nullptr;
};

LineState lineAt(const Document& document, int index) {
    LineState state;
    state.entry = document.entryAt(index);
    if (state.entry) state.ipp = document.ippTable.usable(state.entry->ippIndex);
    return state;
}

struct Measurement {
    BoardFeatures features;
    GridFit grid;  // how the grid lines lie on the IPP's
    std::optional<std::string> notSeen;  // why no board shows where the IPP puts it
};

std::optional<Measurement> measureWith(Document& document, const LineState& line, const IppParams* ipp,
                                       const RecordingOptions& options) {
    if (!line.entry || !ipp) return std::nullopt;
    const PartialPhoto photo = document.photos.loadForBoard(document.photoFolder, line.entry->fileName, ipp->transform);
    if (photo.empty()) return std::nullopt;
    const cv::Mat board = warpBoard(photo, *ipp, OutsidePhoto::NearestEdge);
    const GridFit grid = gridFit(board);
    return Measurement{measureBoard(board, *ipp, options), grid, boardNotSeenReason(board, grid.whole)};
}

std::optional<BoardFeatures> measureLine(Document& document, const LineState& line, const RecordingOptions& options) {
    const std::optional<Measurement> measured = measureWith(document, line, line.ipp, options);
    if (!measured) return std::nullopt;
    return measured->features;
}

Stone firstMover(const GameInfo& info) {
    // With two or more handicap stones white plays first.
    return info.handicap >= 1 && info.handicap <= 9 ? Stone::White : Stone::Black;
}

// The position at the start of the run, replayed from the record above it: the stones the
// start photograph shows, then every move of the SEL lines down to the last one above.
struct Anchor {
    FollowStart start;
    int startLine = -1;  // the line that begins the game, when it lies above the run
    std::string unreadableStart;  // the start photograph, when it could not be read
};

Anchor anchorAbove(Document& document, int from, const RecordingOptions& options) {
    Anchor anchor;
    anchor.start.toMove = firstMover(document.gameInfo);
    const int last = document.nearestSelAbove(from);
    if (last < 0) return anchor;
    // The marked start, or else the first SEL line.
    int start = document.imageList.findPrefix("{");
    if (start < 0 || start > last) {
        start = 0;
        while (!isSelLine(document.imageList.text(start))) ++start;
    }
    // The stones of the start: its photograph less the moves written on its line. When it
    // cannot be read, a later SEL photograph above the run less every move up to it stands in.
    GoBoard board;
    for (int base = start; base <= last; ++base) {
        if (base > start && !isSelLine(document.imageList.text(base))) continue;
        const LineState baseLine = lineAt(document, base);
        const std::optional<BoardFeatures> features = measureLine(document, baseLine, options);
        if (!features) {
            if (base == start) anchor.unreadableStart = baseLine.entry ? baseLine.entry->fileName : document.imageList.text(start);
            continue;
        }
        board.points = readBoard(*features, calibrateReading({&*features}, options), options).stones;
        for (int i = start; i <= base; ++i) {
            const std::optional<ImageEntry> entry = document.entryAt(i);
            if (!entry || (i > start && !entry->selected)) continue;
            for (int k = 0; k < entry->moveCount && k < kMaxMoves; ++k) {
                const int point = entry->moves[static_cast<size_t>(k)];
                if (point >= 0 && point < kIntersections) board.points[static_cast<size_t>(point)] = Stone::Empty;
            }
        }
        break;
    }
    Stone colour = firstToMove(board, anchor.start.toMove);
    for (int i = start; i <= last; ++i) {
        const std::optional<ImageEntry> entry = document.entryAt(i);
        if (!entry || !entry->selected) continue;
        for (int k = 0; k < entry->moveCount && k < kMaxMoves; ++k) {
            const int point = entry->moves[static_cast<size_t>(k)];
            if (point < 0 || point >= kIntersections) continue;
            // A move the rules refuse (a hand-corrected record may hold one) is still placed.
            if (std::optional<PlayedMove> played = playLegal(board, colour, point)) {
                board = played->after;
            } else {
                board.points[static_cast<size_t>(point)] = colour;
                board.koPoint = -1;
            }
            colour = opponentOf(colour);
        }
    }
    anchor.start.position = board;
    anchor.start.toMove = colour;
    anchor.startLine = start;
    const LineState lastLine = lineAt(document, last);
    const LineState fromLine = lineAt(document, from);
    if (lastLine.entry && fromLine.entry && lastLine.entry->ippIndex == fromLine.entry->ippIndex) {
        if (const std::optional<BoardFeatures> wood = measureLine(document, lastLine, options)) {
            anchor.start.wood = wood->wood;
        }
    }
    return anchor;
}

// An IPP that the lines from the run on use but that straightens no board would read every
// photograph as unreadable and wipe their record: named, so the run can be refused.
std::optional<std::string> unusableIpp(const Document& document, int from) {
    std::set<int> used;
    for (int i = from; i < document.imageList.count(); ++i) {
        if (const std::optional<ImageEntry> entry = document.entryAt(i)) used.insert(entry->ippIndex);
    }
    for (int index : used) {
        if (!IppTable::isValidIndex(index)) continue;
        const IppParams& ipp = document.ippTable.entries[static_cast<size_t>(index)];
        if (ipp.isUnset()) continue;
        std::optional<std::string> problem = shapeProblem(ipp.corners);
        if (!problem && ipp.transform.empty()) problem = "透視変換を求められません";
        if (problem) return printfFormat("IPP %d の四隅では盤を正せません: ", index) + *problem;
    }
    return std::nullopt;
}

// A game that begins with black stones alone is a handicap game: the game information says
// so (unless the user set a handicap), with the small komi such games are played with.
void takeHandicapFrom(Document& document, const std::array<Stone, kIntersections>& stones) {
    constexpr int kLowerRightStar = 15 * kBoardLines + 15;
    constexpr float kHandicapKomi = 0.5f;
    const auto count = [&](Stone colour) { return static_cast<int>(std::count(stones.begin(), stones.end(), colour)); };
    if (count(Stone::White) != 0 || document.gameInfo.handicap != 0) return;
    const int index = handicapIndexFor(count(Stone::Black), stones[kLowerRightStar] == Stone::Black);
    if (index == 0) return;
    document.gameInfo.handicap = index;
    document.gameInfo.komi = kHandicapKomi;
    document.markModified();
}

// The photographs of begin..end that the cuts are learnt from: those that show the board where
// the IPP puts it with nothing over it, or where none does, all that show the board there.
std::vector<size_t> learntFrom(const std::vector<PhotoObservation>& photos,
                               const std::vector<std::optional<std::string>>& notSeen, size_t begin, size_t end) {
    std::vector<size_t> readable, seen;
    for (size_t i = begin; i < end; ++i) {
        if (photos[i].readable) readable.push_back(i);
        if (photos[i].readable && !notSeen[i]) seen.push_back(i);
    }
    return seen.empty() ? readable : seen;
}

// Reads the photographs of begin..end with the cuts learnt from them.
void calibrateSpan(std::vector<PhotoObservation>& photos, const std::vector<std::optional<std::string>>& notSeen,
                   size_t begin, size_t end, const RecordingOptions& options) {
    const std::vector<size_t> learnt = learntFrom(photos, notSeen, begin, end);
    const size_t wanted = static_cast<size_t>(options.calibrationPhotos);
    std::vector<const BoardFeatures*> sample;
    for (size_t k = 0; k < learnt.size() && k < wanted; ++k) {
        // Spread over the span: its early and its late positions both count.
        sample.push_back(&photos[learnt[k * learnt.size() / std::min(learnt.size(), wanted)]].features);
    }
    const ReadingCalibration calibration = calibrateReading(sample, options);
    for (size_t i = begin; i < end; ++i) {
        if (photos[i].readable) photos[i].reading = readBoard(photos[i].features, calibration, options);
    }
}

// The cuts of each stretch, learnt from its photographs that show the board where the IPP puts
// it: after a camera knock that could not be followed, the others show the table. Where the
// lamp changes within a stretch, the photographs under each light are calibrated apart.
void calibrateStretches(std::vector<PhotoObservation>& photos, const std::vector<std::optional<std::string>>& notSeen,
                        const RecordingOptions& options) {
    size_t begin = 0;
    while (begin < photos.size()) {
        size_t end = begin + 1;
        while (end < photos.size() && !photos[end].stretchStart) ++end;
        const std::vector<size_t> learnt = learntFrom(photos, notSeen, begin, end);
        std::vector<const BoardFeatures*> lit;
        for (size_t i : learnt) lit.push_back(&photos[i].features);
        size_t from = begin;
        for (size_t change : lightChangesAmong(lit, options)) {
            calibrateSpan(photos, notSeen, from, learnt[change], options);
            from = learnt[change];
        }
        calibrateSpan(photos, notSeen, from, end, options);
        begin = end;
    }
}

}  // namespace

RecordingSummary runAutoRecording(Document& document, Prompter& prompter, int from, RunHost& host, const RecordingOptions& options) {
    RecordingSummary summary;
    LineList& list = document.imageList;
    if (!requireBaseIpp(document, prompter)) {
        summary.stopped = true;
        return summary;
    }
    if (from < 0 || from >= list.count()) {
        summary.stopped = true;
        return summary;
    }
    // A SEL line with moves where the run starts is the user's record, corrected by click
    // after a look at it: it is kept, and the game is followed from the next line.
    if (const std::optional<ImageEntry> first = document.entryAt(from); first && first->selected && first->moveCount > 0) {
        if (++from == list.count()) return summary;
    }
    if (const std::optional<std::string> problem = unusableIpp(document, from)) {
        prompter.warn(*problem);
        summary.stopped = true;
        return summary;
    }
    const Anchor anchor = anchorAbove(document, from, options);

    std::vector<PhotoObservation> photos(static_cast<size_t>(list.count() - from));
    std::vector<std::optional<std::string>> notSeen(photos.size());
    CameraFollower camera(document, options);
    auto measureInto = [&](int i, const LineState& line) {
        PhotoObservation& photo = photos[static_cast<size_t>(i - from)];
        const std::optional<Measurement> measured = measureWith(document, line, camera.ippFor(line.ipp), options);
        photo.readable = measured.has_value();
        if (measured) photo.features = measured->features;
        notSeen[static_cast<size_t>(i - from)] = measured ? measured->notSeen : std::nullopt;
        return measured;
    };
    int previousIpp = -2;
    for (int i = from; i < list.count(); ++i) {
        document.prefetchLinesAfter(i);
        const LineState line = lineAt(document, i);
        PhotoObservation& photo = photos[static_cast<size_t>(i - from)];
        const int ipp = line.entry ? line.entry->ippIndex : -1;
        photo.stretchStart = i == from || ipp != previousIpp || (line.entry && line.entry->ippStart);
        previousIpp = ipp;
        if (photo.stretchStart) camera.newStretch();
        const std::optional<Measurement> measured = measureInto(i, line);
        if (measured && options.followCamera) {
            if (const std::optional<int> moved = camera.observe(i, measured->grid, *camera.ippFor(line.ipp))) {
                // Read again from where the board moved, with the IPP on its new corners.
                photos[static_cast<size_t>(*moved - from)].cameraMoved = true;
                for (int k = *moved; k <= i; ++k) measureInto(k, lineAt(document, k));
            }
            // Read with the IPP the board has left, they would show the table as a game.
            if (const std::optional<int> lost = camera.lostSince()) {
                for (int k = *lost; k <= i; ++k) {
                    photos[static_cast<size_t>(k - from)].readable = false;
                    if (!notSeen[static_cast<size_t>(k - from)]) notSeen[static_cast<size_t>(k - from)] = kReasonNoBoard;
                }
            }
        }
        if (progressLineDue(i - from + 1)) {
            host.appendProgress(printfFormat("読み取り %d/%d", i - from + 1, list.count() - from));
        }
        host.pumpMessages();
        if (host.abortRequested()) {
            summary.stopped = true;
            return summary;
        }
    }
    // A run that read nothing has nothing to say about the game: its record stays.
    if (std::none_of(photos.begin(), photos.end(), [](const PhotoObservation& photo) { return photo.readable; })) {
        prompter.warn("読み取れる写真が1枚もないため、記録は変えません");
        summary.stopped = true;
        return summary;
    }
    // The wood above the run only counts when the run continues its stretch.
    FollowStart start = anchor.start;
    if (!photos.empty() && start.wood) photos.front().stretchStart = false;
    calibrateStretches(photos, notSeen, options);
    const std::vector<FollowedPhoto> followed = followGame(photos, start, options);

    // Write the decisions back; an end marker above the run no longer ends the game.
    const int oldEnd = list.findPrefix("}");
    if (oldEnd >= 0 && oldEnd < from) document.rewriteLine(oldEnd, [](ImageEntry& entry) { entry.gameEnd = 0; });
    // A game that starts in the run does not also start above it.
    const bool startsInRun = std::any_of(followed.begin(), followed.end(),
                                         [](const FollowedPhoto& photo) { return photo.decision == PhotoDecision::Start; });
    for (int i = 0; startsInRun && i < from; ++i) {
        if (list.text(i).rfind('{', 0) == 0) document.rewriteLine(i, [](ImageEntry& entry) { entry.gameStart = 0; });
    }
    if (!anchor.unreadableStart.empty()) {
        summary.unreadable.push_back(anchor.unreadableStart);
        summary.review.push_back({anchor.startLine, anchor.unreadableStart, kReasonUnreadable});
    }
    for (const auto& [line, reason] : camera.apply()) {
        const std::optional<ImageEntry> entry = document.entryAt(line);
        summary.review.push_back({line, entry ? entry->fileName : list.text(line), reason});
    }
    int lastSel = -1;
    for (int i = from; i < list.count(); ++i) {
        const FollowedPhoto& photo = followed[static_cast<size_t>(i - from)];
        const bool sel = photo.decision == PhotoDecision::Start || photo.decision == PhotoDecision::NewPosition;
        document.rewriteLine(i, [&](ImageEntry& entry) {
            entry.selected = sel ? 1 : 0;
            entry.gameStart = photo.decision == PhotoDecision::Start ? 1 : 0;
            entry.gameEnd = 0;
            entry.moveCount = static_cast<int>(photo.moves.size());
            std::copy(photo.moves.begin(), photo.moves.end(), entry.moves.begin());
        });
        if (sel) lastSel = i;
        ++summary.photos;
        summary.positions += sel;
        summary.moves += static_cast<int>(photo.moves.size());
        summary.repeats += photo.decision == PhotoDecision::Repeat;
        summary.intrusions += photo.decision == PhotoDecision::Intrusion || photo.decision == PhotoDecision::Transient;
        const std::optional<ImageEntry> entry = document.entryAt(i);
        const std::string fileName = entry ? entry->fileName : list.text(i);
        // A line with no IPP was not read at all: the photograph may be fine.
        const bool noIpp = entry && !document.ippTable.usable(entry->ippIndex);
        if (photo.decision == PhotoDecision::Unreadable && noIpp) {
            summary.review.push_back({i, fileName, kReasonNoIpp});
            continue;
        }
        // A photograph left out in which no board was seen at all is said as that, in place of
        // what its change looked like, unless the line is on the list already (the camera moved
        // there). One not read because the board had moved away is not unreadable.
        const std::optional<std::string>& missing = notSeen[static_cast<size_t>(i - from)];
        if (photo.decision == PhotoDecision::Unreadable && !missing) summary.unreadable.push_back(fileName);
        const bool leftOut = photo.decision == PhotoDecision::Intrusion || photo.decision == PhotoDecision::Transient ||
                             photo.decision == PhotoDecision::Unexplained || photo.decision == PhotoDecision::Unreadable;
        if (leftOut && missing) {
            if (std::none_of(summary.review.begin(), summary.review.end(), [i](const ReviewEntry& e) { return e.line == i; })) {
                summary.review.push_back({i, fileName, *missing});
            }
        } else if (!photo.review.empty()) {
            summary.review.push_back({i, fileName, photo.review});
        }
    }
    for (size_t k = 0; k < followed.size(); ++k) {
        if (followed[k].decision == PhotoDecision::Start) takeHandicapFrom(document, photos[k].reading.stones);
    }
    std::stable_sort(summary.review.begin(), summary.review.end(),
                     [](const ReviewEntry& a, const ReviewEntry& b) { return a.line < b.line; });
    // The project's list: what earlier runs left above this one, then this run's.
    std::vector<ReviewEntry> kept;
    for (const ReviewEntry& entry : document.reviewList) {
        if (entry.line < from) kept.push_back(entry);
    }
    kept.insert(kept.end(), summary.review.begin(), summary.review.end());
    if (formatReviewList(kept) != formatReviewList(document.reviewList)) document.markModified();
    document.reviewList = std::move(kept);
    if (anchor.startLine >= 0 && list.findPrefix("{") < 0) {
        document.rewriteLine(anchor.startLine, [](ImageEntry& entry) { entry.gameStart = 1; });
    }
    if (lastSel < 0) lastSel = document.nearestSelAbove(from);
    if (lastSel >= 0) document.rewriteLine(lastSel, [](ImageEntry& entry) { entry.gameEnd = 1; });

    host.appendProgress(printfFormat("SEL画像 %d", summary.positions));
    host.appendProgress(printfFormat("着手 %d", summary.moves));
    host.appendProgress(printfFormat("USL画像 %d", summary.photos - summary.positions));
    host.appendProgress(printfFormat("要確認 %d", static_cast<int>(summary.review.size())));
    if (!summary.unreadable.empty()) host.appendProgress(unreadableSummary(summary.unreadable));
    return summary;
}

}  // namespace kivo
