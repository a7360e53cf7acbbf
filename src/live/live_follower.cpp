/*
 * Appends new photographs to the document's list, reruns the automatic recording over the
 * unsettled tail and returns what that changed. The list is the shared state: add writes lines
 * into it, the recording rewrites them, and comparing the moves before and after yields the new
 * ones. Review entries are filtered through reported_, which lasts across calls.
 */
#include "live/live_follower.h"

#include <algorithm>

#include "model/game_info.h"
#include "model/list_summary.h"
#include "recording/auto_recording.h"

namespace kivo {

namespace {

// Lets the recording run unattended: progress text is dropped and an abort is not requested.
class QuietHost : public RunHost {
public:
    void appendProgress(const std::string&) override {}
    void pumpMessages() override {}
    bool abortRequested() const override { return false; }
};

std::vector<int> movesOf(const std::string& line) {
    const std::optional<ImageEntry> entry = tryParseLine(line);
    if (!entry) return {};
    return std::vector<int>(entry->moves.begin(), entry->moves.begin() + std::min(entry->moveCount, kMaxMoves));
}

}  // namespace

LiveFollower::LiveFollower(Document& document, Prompter& prompter) : document_(document), prompter_(prompter) {
    // Entries the document already holds count as said, so the first add does not repeat them.
    for (const ReviewEntry& entry : document_.reviewList) reported_.push_back(entry.fileName + "\t" + entry.reason);
}

LiveStep LiveFollower::add(const std::vector<std::string>& fileNames) {
    LineList& list = document_.imageList;
    const int count = list.count();
    int ipp = 0;
    if (count > 0) {
        // An empty list, or a last line that gives no entry, leaves IPP 0, the base.
        if (const std::optional<ImageEntry> last = document_.entryAt(count - 1)) ipp = last->ippIndex;
    }
    for (const std::string& name : fileNames) {
        ImageEntry entry;
        entry.parseLine(newListLine(name));
        entry.ippIndex = ipp;
        list.append(entry.formatLine());
    }
    if (!fileNames.empty()) document_.markModified();

    // The settled record ends at the last accepted position; what follows is decided again.
    int from = count;
    while (from > 0 && !isSelLine(list.text(from - 1))) --from;
    // Must be taken before the recording overwrites the lines; before[i - from] belongs to line i.
    std::vector<std::vector<int>> before;
    for (int i = from; i < list.count(); ++i) before.push_back(movesOf(list.text(i)));
    int movesAbove = 0;
    const int start = std::max(list.findPrefix("{"), 0);
    for (int i = start; i < from; ++i) {
        if (isSelLine(list.text(i))) movesAbove += static_cast<int>(movesOf(list.text(i)).size());
    }

    LiveStep step;
    QuietHost host;
    const RecordingSummary summary = runAutoRecording(document_, prompter_, from, host);
    step.stopped = summary.stopped;
    // The appended lines stay in the list even when the recording refuses.
    if (summary.stopped) return step;

    // The moves written by this step: those of lines whose moves changed, numbered on from
    // the moves above; colours alternate from black, or from white in a handicap game.
    const bool whiteFirst = handicapStonesOf(document_.gameInfo.handicap) > 0;
    int number = movesAbove;
    for (int i = from; i < list.count(); ++i) {
        if (!isSelLine(list.text(i))) continue;
        const std::vector<int> moves = movesOf(list.text(i));
        const bool changed = moves != before[static_cast<size_t>(i - from)];
        const std::optional<ImageEntry> entry = document_.entryAt(i);
        for (int point : moves) {
            ++number;
            // Unchanged lines still advance number, so later moves keep their place. Number 1 is
            // black in an even game; with whiteFirst, true != true makes it white.
            if (changed) step.moves.push_back({number, (number % 2 == 1) != whiteFirst, point, entry->fileName});
        }
    }
    for (const ReviewEntry& entry : summary.review) {
        const std::string key = entry.fileName + "\t" + entry.reason;
        if (std::find(reported_.begin(), reported_.end(), key) != reported_.end()) continue;
        reported_.push_back(key);
        step.review.push_back(entry);
    }
    return step;
}

}  // namespace kivo
