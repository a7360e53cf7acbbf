/*
 * Turns the difference between two straightened boards into moves. lineBoard gathers a line's
 * entry, IPP and board, compareBoards finds the changed intersections and infers moves from their
 * colours, and deriveLineMoves runs both for a pair of lines and stores the result through
 * Document::rewriteLine. A missing piece ends the derivation before anything is written.
 */
#include "document/line_derivation.h"

#include <algorithm>
#include <optional>

#include "analysis/board_image.h"

namespace kivo {

namespace {

// The straightened board of a line and its IPP, or nothing when either is missing.
struct LineBoard {
    ImageEntry entry;
    // Borrowed from the document's IPP table, not owned.
    const IppParams* ipp = nullptr;
    cv::Mat straightened;
};

std::optional<LineBoard> lineBoard(Document& document, int index) {
    std::optional<ImageEntry> entry = document.entryAt(index);
    if (!entry)
        return std::nullopt;
    const IppParams* ipp = document.ippTable.usable(entry->ippIndex);
    if (!ipp)
        return std::nullopt;
    const PartialPhoto photo =
        document.photos.loadForBoard(document.photoFolder, entry->fileName, ipp->transform);
    if (photo.empty())
        return std::nullopt;
    return LineBoard{*entry, ipp, warpBoard(photo, *ipp)};
}

}  // namespace

BoardChange compareBoards(const cv::Mat& currentGrey, const IppParams& current,
                          const cv::Mat& previousGrey, const IppParams& previous,
                          const ImageEntry& previousEntry, bool derive) {
    BoardChange change;
    // The current line's level and grid decide what counts as changed; the previous IPP serves
    // only to read a stone colour below.
    change.changed =
        changedCells(changeMask(currentGrey, previousGrey, current.changeLevel), current);
    // With three or more changes the caller still gets the changed intersections, but no moves.
    if (!derive || change.changed.size() > 2)
        return change;
    std::vector<StoneColour> colours;
    // Keeps colours parallel to changed: colours[1] is the stone at changed[1].
    for (int k : change.changed)
        colours.push_back(stoneColour(currentGrey, current, k));
    std::optional<StoneColour> previousColour;
    // The count is checked before it is used as an index: 3 moves read moves[2]. With no moves, a
    // count above kMaxMoves or a last move off the board, previousColour stays empty and
    // inferMoves has to do without it.
    if (previousEntry.moveCount > 0 && previousEntry.moveCount <= kMaxMoves) {
        const int last = previousEntry.moves[static_cast<size_t>(previousEntry.moveCount - 1)];
        if (isBoardPoint(last))
            previousColour = stoneColour(previousGrey, previous, last);
    }
    change.moves = inferMoves(change.changed, colours, previousColour);
    return change;
}

bool deriveLineMoves(Document& document, int index, int previous) {
    // A negative previous is what nearestSelAbove gives when no SEL line lies above.
    if (!document.ippTable.baseIsSet() || previous < 0)
        return false;
    const std::optional<ImageEntry> entry = document.entryAt(index);
    // Moves already in the line are never overwritten.
    if (!entry || entry->moveCount != 0)
        return false;
    const std::optional<LineBoard> now = lineBoard(document, index);
    if (!now)
        return false;
    const std::optional<LineBoard> before = lineBoard(document, previous);
    if (!before)
        return false;
    const BoardChange change = compareBoards(toGrey(now->straightened), *now->ipp,
                                             toGrey(applyGamma(before->straightened, *before->ipp)),
                                             *before->ipp, before->entry, true);
    if (change.moves.empty())
        return false;
    return document.rewriteLine(index, [&change](ImageEntry& line) {
        // Only the leading elements are replaced; moveCount tells how many of them count.
        std::copy(change.moves.begin(), change.moves.end(), line.moves.begin());
        line.moveCount = static_cast<int>(change.moves.size());
    });
}

}  // namespace kivo
