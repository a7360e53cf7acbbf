#include "moves/manual_move.h"

#include "analysis/position_display.h"
#include "model/list_summary.h"

namespace kivo {

void registerClickHandler(Session& session) {
    if (!session.ippTable.baseIsSet() || session.clickHandlerSet != 0 || session.ippDialogOpen) {
        return;
    }
    session.windows.setMouseHandler(BoardWindow::Current,
                                    [&session](int event, int x, int y, int flags) {
                                        onBoardMouse(session, event, x, y, flags);
                                    });
    session.clickHandlerSet = 1;
}

void removeClickHandler(Session& session) {
    session.windows.clearMouseHandler(BoardWindow::Current);
    session.clickHandlerSet = 0;
}

void onBoardMouse(Session& session, int event, int x, int y, int flags) {
    session.boardClick = {x, y, event, flags};
    if (event == kMouseLeftDown) {
        session.clickPending = 1;
        session.surface.requestRepaint();
    }
}

void handleViewPaint(Session& session) {
    registerClickHandler(session);
    if (session.clickHandlerSet == 1 && session.clickPending == 1) {
        session.clickPending = 0;
        enterMoveAt(session, session.boardClick.x, session.boardClick.y);
    }
}

void enterMoveAt(Session& session, double px, double py) {
    LineList& list = session.imageList;
    const int current = list.current();
    if (current < 0) {
        return;
    }
    std::optional<ImageEntry> entry = tryParseLine(list.text(current));
    if (!entry || !IppTable::isValidIndex(entry->ippIndex)) {
        return;
    }
    const std::optional<int> hit = hitCell(session.ippTable.at(entry->ippIndex), px, py);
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
    const int count = std::max(entry->moveCount, 0);
    entry->moves[static_cast<size_t>(count)] = *hit;
    entry->moveCount = count + 1;
    session.modified = true;
    list.replace(current, entry->formatLine());
    list.select(current);
    session.syncPositionSlider();
    displayPosition(session, 0);
    // The move count of the status line changed with the line.
    session.refreshStatusLines();
}

}  // namespace kivo
