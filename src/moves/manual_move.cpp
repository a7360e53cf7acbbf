/*
 * Turns a left press on the current board window into a recorded move in two steps that share
 * session.clicks. The mouse handler stores the event, sets the pending flag and requests a
 * repaint. The paint then consumes the flag and has the move appended to the current line, after
 * which the board and the status lines are refreshed.
 */
#include "moves/manual_move.h"

#include "display/position_display.h"
#include "model/list_summary.h"

namespace kivo {

void registerClickHandler(Session& session) {
    if (!session.document.ippTable.baseIsSet() || session.clicks.handlerSet != 0 || session.ippEditing.dialogOpen) {
        return;
    }
    session.windows.setMouseHandler(BoardWindow::Current,
                                    [&session](int event, int x, int y, int flags) {
                                        onBoardMouse(session, event, x, y, flags);
                                    });
    session.clicks.handlerSet = 1;
}

void removeClickHandler(Session& session) {
    session.windows.clearMouseHandler(BoardWindow::Current);
    session.clicks.handlerSet = 0;
}

void onBoardMouse(Session& session, int event, int x, int y, int flags) {
    session.clicks.last = {x, y, event, flags};
    if (event == kMouseLeftDown) {
        session.clicks.pending = 1;
        session.surface.requestRepaint();
    }
}

void handleViewPaint(Session& session) {
    // Tried on each paint, so the handler appears once its conditions hold; handlerSet turns the
    // later calls into no-ops.
    registerClickHandler(session);
    if (session.clicks.handlerSet == 1 && session.clicks.pending == 1) {
        // Cleared before the move is entered, so that a further paint during a message box or
        // redraw does not enter the same click again.
        session.clicks.pending = 0;
        enterMoveAt(session, session.clicks.last.x, session.clicks.last.y);
    }
}

void enterMoveAt(Session& session, double px, double py) {
    LineList& list = session.document.imageList;
    const int current = list.current();
    if (current < 0) {
        return;
    }
    std::optional<ImageEntry> entry = session.document.entryAt(current);
    // The index is checked here because the table is accessed with it just below.
    if (!entry || !IppTable::isValidIndex(entry->ippIndex)) {
        return;
    }
    const std::optional<int> hit = hitCell(session.document.ippTable.at(entry->ippIndex), px, py);
    if (!hit) {
        return;
    }
    if (entry->hasMove(*hit)) {
        session.prompter.warn("着手点重複です");
        return;
    }
    if (entry->moveCount >= kMaxClickedMoves) {
        session.prompter.warn("着手バッファFULL !!");
        return;
    }
    // A negative count is treated as an empty list. With 3 moves recorded the new one goes to
    // moves[3] and the count becomes 4; the limit above keeps the highest index written at 98.
    const int count = std::max(entry->moveCount, 0);
    entry->moves[static_cast<size_t>(count)] = *hit;
    entry->moveCount = count + 1;
    session.document.markModified();
    // The move was added to a local entry; it reaches the list only when the line is formatted and
    // replaced.
    list.replace(current, entry->formatLine());
    list.select(current);
    session.syncPositionSlider();
    displayPosition(session, 0);
    // The move count of the status line changed with the line.
    session.refreshStatusLines();
}

}  // namespace kivo
