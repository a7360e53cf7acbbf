/*
 * Sets, clears and looks up the two game range markers and erases recorded moves. A marker is the
 * first character of a list line, so it is found by a prefix search each time and no index is
 * stored elsewhere. The setters check the order against the opposite marker, blank the old marker
 * and then mark the current line. Several steps move the list selection, so the current index is
 * read first and selected again afterwards.
 */
#include "moves/game_range.h"

#include "display/position_display.h"

namespace kivo {

namespace {

// The raw line with its first character replaced by a blank.
void blankMarker(Session& session, int index) {
    // Works on the raw text, so the old marker can be removed without parsing the line.
    std::string line = session.document.imageList.text(index);
    if (!line.empty()) line[0] = ' ';
    session.document.imageList.replace(index, line);
}

void markCurrent(Session& session, int c, bool start) {
    session.document.rewriteLine(c, [start](ImageEntry& entry) {
        // Marking also selects: an unselected photograph becomes SEL when it is made the start or
        // the end.
        entry.selected = 1;
        (start ? entry.gameStart : entry.gameEnd) = 1;
    });
    session.document.imageList.select(c);
    session.document.markModified();
}

void jumpTo(Session& session, const char* prefix, const char* missing) {
    const int line = session.document.imageList.findPrefix(prefix);
    if (line < 0) {
        session.prompter.askOkCancel(missing);
        return;
    }
    session.document.imageList.select(line);
    session.syncPositionSlider();
    session.view.previousIndex = session.document.nearestSelAbove(line);
    displayPosition(session, 1);
    session.refreshStatusLines();
}

// Sets the move counts to 0 from the given index to the end. The selection moves along with the
// loop and ends on the last line, so callers save the current index before and select it again
// after.
void clearMoveLists(Session& session, int from) {
    for (int i = from; i < session.document.imageList.count(); ++i) {
        session.document.rewriteLine(i, [](ImageEntry& entry) { entry.moveCount = 0; });
        session.document.imageList.select(i);
    }
    session.document.markModified();
}

}  // namespace

void setGameStart(Session& session) {
    const int c = session.document.imageList.current();
    if (c < 0) return;
    const int end = session.document.imageList.findPrefix("}");
    if (end >= 0 && end < c) {
        session.prompter.warn("最終局面が前にあります");
        return;
    }
    const int start = session.document.imageList.findPrefix("{");
    // The old marker must go before the new one is written: it may be on line c itself, and
    // blanking it later would wipe the new marker.
    if (start >= 0) blankMarker(session, start);
    markCurrent(session, c, true);
}

void setGameEnd(Session& session) {
    const int c = session.document.imageList.current();
    if (c < 0) return;
    const int start = session.document.imageList.findPrefix("{");
    // No separate test for a missing start marker is needed: its index is negative and c is at
    // least 0 here.
    if (start > c) {
        session.prompter.warn("開始局面が後ろにあります");
        return;
    }
    const int end = session.document.imageList.findPrefix("}");
    if (end >= 0) blankMarker(session, end);
    markCurrent(session, c, false);
}

// The marker may be on another line than the current one; c only has to exist so that it can be
// selected again at the end.
void clearGameStart(Session& session) {
    const int c = session.document.imageList.current();
    if (c < 0) return;
    const int start = session.document.imageList.findPrefix("{");
    if (start < 0) {
        session.prompter.askOkCancel("開始局面未設定");
        return;
    }
    session.document.rewriteLine(start, [](ImageEntry& entry) { entry.gameStart = 0; });
    session.prompter.askOkCancel("開始局面解除しました");
    session.document.markModified();
    session.document.imageList.select(c);
}

void clearGameEnd(Session& session) {
    const int c = session.document.imageList.current();
    if (c < 0) return;
    const int end = session.document.imageList.findPrefix("}");
    if (end < 0) {
        session.prompter.askOkCancel("最終局面未設定");
        return;
    }
    session.document.rewriteLine(end, [](ImageEntry& entry) { entry.gameEnd = 0; });
    session.document.imageList.select(c);
    session.prompter.askOkCancel("最終局面解除しました");
    session.document.markModified();
}

void jumpToStart(Session& session) { jumpTo(session, "{", "開始局面未設定"); }

void jumpToEnd(Session& session) { jumpTo(session, "}", "最終局面未設定"); }

void deleteAllMoves(Session& session) {
    if (!session.prompter.askYesNo("全手順を削除してよいですか ?")) return;
    const int c = session.document.imageList.current();
    clearMoveLists(session, 0);
    session.document.imageList.select(c);
    displayPosition(session, 0);
}

void deleteMovesFromHere(Session& session) {
    if (!session.prompter.askYesNo("この局面以降の手順を削除してよいですか ?")) return;
    const int c = session.document.imageList.current();
    // c is the first index to be cleared, so -1 cannot be passed on. Line c loses its moves too.
    if (c < 0) return;
    clearMoveLists(session, c);
    session.document.imageList.select(c);
}

}  // namespace kivo
