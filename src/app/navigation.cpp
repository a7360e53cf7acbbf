/*
 * Moves the session from photograph to photograph and edits the current line of the image list.
 * Most moves work out a line index and hand it to goToLine; the slider selects and displays its
 * line directly. The edits rewrite the line through rewriteCurrent, mark the document as modified
 * and then refresh what depends on the line. A negative current() means that no line is selected,
 * and the stepping and editing commands then do nothing.
 */
#include "app/navigation.h"

#include "display/position_display.h"
#include "model/list_summary.h"

namespace kivo {

namespace {

// uslAndNext leaves lines that begin with one of these signs unchanged. The test for an empty line
// has to come first, as it has no first character to compare.
bool carriesRangeMarker(const std::string& line) {
    return !line.empty() && (line[0] == '{' || line[0] == '}');
}

// The rewrite of the line editing commands: the line is selected again afterwards.
void rewriteCurrent(Session& session, int index, const std::function<void(ImageEntry&)>& change) {
    session.document.rewriteLine(index, change);
    session.document.imageList.select(index);
}

}  // namespace

void onListSelectionChanged(Session& session) { goToLine(session, session.document.imageList.current()); }

void nextSelImage(Session& session) {
    const int c = session.document.imageList.current();
    if (c < 0) return;
    const int next = session.document.firstSelBelow(c);
    // A negative result means that no SEL line lies below; the user is told and the selection
    // stays.
    if (next < 0) {
        session.prompter.warn("最終セレクト画像");
        return;
    }
    goToLine(session, next);
}

void previousSelImage(Session& session) {
    const int c = session.document.imageList.current();
    if (c < 0) return;
    const int previous = session.document.nearestSelAbove(c);
    if (previous < 0) {
        session.prompter.warn("最初のセレクト画像");
        return;
    }
    goToLine(session, previous);
}

void nextLine(Session& session) {
    const int c = session.document.imageList.current();
    if (c >= 0 && c + 1 < session.document.imageList.count()) goToLine(session, c + 1);
}

void previousLine(Session& session) {
    const int c = session.document.imageList.current();
    if (c > 0) goToLine(session, c - 1);
}

void firstImage(Session& session) {
    if (!session.document.imageList.empty()) session.document.imageList.select(0);
    onListSelectionChanged(session);
}

void lastImage(Session& session) {
    if (!session.document.imageList.empty()) session.document.imageList.select(session.document.imageList.count() - 1);
    onListSelectionChanged(session);
}

void lastMove(Session& session) {
    if (session.document.imageList.empty()) return;
    // Stays 0 when no line has a move, so the jump then goes to the first photograph.
    int target = 0;
    for (int i = session.document.imageList.count() - 1; i >= 0; --i) {
        const std::optional<ImageEntry> entry = session.document.entryAt(i);
        if (entry && entry->moveCount > 0) {
            target = i;
            break;
        }
    }
    // Compared with the SEL line above it, like every other jump: a stale previousIndex
    // could derive moves into the target from an unrelated photograph.
    goToLine(session, target);
}

void sliderScrolled(Session& session, int position) {
    if (position <= 0) return;
    int total = 0;
    for (const std::string& line : session.document.imageList.lines()) total += isSelLine(line);
    // The position counts in thousandths of the SEL lines: with 40 of them, 500 gives the 20th.
    // Integer division makes 10 give 0, which no line matches because seen starts at 1, so nothing
    // moves.
    const int wanted = position * total / 1000;
    int seen = 0;
    for (int i = 0; i < session.document.imageList.count(); ++i) {
        if (!isSelLine(session.document.imageList.text(i))) continue;
        if (++seen == wanted) {
            session.document.imageList.select(i);
            // Set to the target itself, so that no index from an earlier, unrelated line remains
            // when the position is displayed.
            session.view.previousIndex = i;
            displayPosition(session, 1);
            session.refreshStatusLines();
            return;
        }
    }
}

void toggleSelUsl(Session& session) {
    const int c = session.document.imageList.current();
    if (c < 0) return;
    const bool wasUsl = !isSelLine(session.document.imageList.text(c));
    rewriteCurrent(session, c, [wasUsl](ImageEntry& entry) {
        // A USL line becomes SEL, and a SEL line becomes USL unless it is the start or the end of
        // the game, which stays SEL.
        entry.selected = wasUsl || entry.gameStart || entry.gameEnd ? 1 : 0;
    });
    session.syncPositionSlider();
    session.document.markModified();
}

void uslAndNext(Session& session) {
    const int c = session.document.imageList.current();
    if (c < 0 || carriesRangeMarker(session.document.imageList.text(c))) return;
    rewriteCurrent(session, c, [](ImageEntry& entry) { entry.selected = 0; });
    session.document.markModified();
    const int next = session.document.firstSelBelow(c);
    if (next < 0) {
        // The line has already become USL and remains so; only the step to the next photograph is
        // left out.
        session.prompter.warn("以降のセレクト画像なし");
        session.document.imageList.select(c);
        return;
    }
    goToLine(session, next);
}

void clearMoves(Session& session) {
    const int c = session.document.imageList.current();
    if (c < 0) return;
    // Only the count is set to 0; the display follows after the rewrite so that it shows the line
    // without moves.
    rewriteCurrent(session, c, [](ImageEntry& entry) { entry.moveCount = 0; });
    session.document.markModified();
    displayPosition(session, 0);
    session.refreshStatusLines();
}

void removeLastMove(Session& session) {
    const int c = session.document.imageList.current();
    if (c < 0) return;
    rewriteCurrent(session, c,
                   [](ImageEntry& entry) { entry.moveCount = std::max(entry.moveCount - 1, 0); });
    session.document.markModified();
    displayPosition(session, 0);
    session.refreshStatusLines();
}

}  // namespace kivo
