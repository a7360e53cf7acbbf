/*
 * Carries out the IPP commands on the selected line. The two setting commands fill the shared
 * workIpp, let the dialog edit it and copy it into the table only when the dialog is accepted, so
 * a cancelled one leaves table and lines alone. In the lines, ippIndex names the slot and ippStart
 * marks where a stretch begins. Once the click handler is off, both setting commands leave through
 * refreshAfterDialog. Deleting and jumping go by the markers in the list.
 */
#include "ipp_setup/ipp_commands.h"

#include "display/position_display.h"
#include "ipp_setup/ipp_preview.h"
#include "model/list_summary.h"
#include "moves/manual_move.h"

namespace kivo {

namespace {

// Runs the dialog with the board-click handler off: a repaint while it is open must not
// take "現局面"'s mouse back from corner picking.
bool runDialog(Session& session, IppDialog& dialog, IppDialogMode mode) {
    // Clears the flag in its destructor, so it goes down even when the dialog throws.
    struct OpenWhileRunning {
        explicit OpenWhileRunning(Session& s) : session(s) { session.ippEditing.dialogOpen = true; }
        ~OpenWhileRunning() { session.ippEditing.dialogOpen = false; }
        Session& session;
    } open(session);
    return dialog.run(session, mode);
}

// The end of both setting commands, whatever the dialog answered. The dialog took its own
// mouse handler off "現局面"; the board-click handler goes back on, every way out.
void refreshAfterDialog(Session& session, int line) {
    session.ippEditing.dialogTab = 0;
    session.document.imageList.select(line);
    session.syncPositionSlider();
    removeClickHandler(session);
    registerClickHandler(session);
    displayPosition(session, 1);
    session.refreshStatusLines();
}

// step is 1 or -1. A from just outside the list, such as 10 with ten lines or -1, ends the loop at
// once and gives the warning.
void jumpToIppMarker(Session& session, int from, int step, const char* missing) {
    for (int i = from; i >= 0 && i < session.document.imageList.count(); i += step) {
        if (carriesIppMarker(session.document.imageList.text(i))) {
            // Compared with the SEL line above, as every other jump.
            goToLine(session, i);
            return;
        }
    }
    session.prompter.warn(missing);
}

}  // namespace

// CBaseParaDlg passes its IppDialogMode cast to int, so these numbers must follow the order of
// that enumeration.
const char* ippDialogTitle(int mode) {
    switch (mode) {
        case 0: return "【新規】ベースIPP設定";
        case 1: return "【変更】ベースIPP設定";
        case 2: return "【新規】追加IPP設定";
        case 3: return "【変更】追加IPP設定";
        default: return "パラメタ設定？？";
    }
}

void setBaseIpp(Session& session, IppDialog& dialog) {
    if (session.document.imageList.empty()) {
        session.prompter.warn("まずは「新規作成」あるいは「開く」を!");
        return;
    }
    removeClickHandler(session);
    const int line = session.document.imageList.current();
    IppDialogMode mode = IppDialogMode::NewBase;
    if (session.document.ippTable.baseIsSet()) {
        // The dialog works on a copy, so slot 0 keeps its values if the user cancels.
        session.document.ippTable.at(0).copyInto(session.ippEditing.workIpp);
        mode = IppDialogMode::ChangeBase;
    } else {
        // Thresholds stay as the last dialog left them.
        session.ippEditing.workIpp.corners.fill(cv::Point2f(-1.0f, 0.0f));
        // workIpp is shared by successive dialogs; without these resets a new base IPP would start
        // with the perspective, grid and gamma of the last one edited.
        session.ippEditing.workIpp.transform.release();
        session.ippEditing.workIpp.resetGrid();
        session.ippEditing.workIpp.setGamma(100);
    }
    // Loaded before the dialog runs, since corner detection and the corner check read this
    // photograph.
    loadIppPhoto(session);
    if (runDialog(session, dialog, mode)) {
        // Marked here because changing an existing base IPP rewrites no line that would do it.
        session.document.markModified();
        if (mode == IppDialogMode::NewBase) {
            // A new base takes over all lines that can be parsed, whatever slot they named before.
            for (int i = 0; i < session.document.imageList.count(); ++i) {
                session.document.rewriteLine(i, [](ImageEntry& entry) { entry.ippIndex = 0; });
            }
        }
        session.ippEditing.workIpp.copyInto(session.document.ippTable.at(0));
    }
    refreshAfterDialog(session, line);
}

void setAdditionalIpp(Session& session, IppDialog& dialog) {
    if (session.document.imageList.empty()) {
        session.prompter.warn("まずは「新規作成」か「開く」を!");
        return;
    }
    if (!session.document.ippTable.baseIsSet()) {
        session.prompter.warn("まずは「ベースIPP変換設定を!");
        return;
    }
    const int line = session.document.imageList.current();
    const std::optional<ImageEntry> entry =
        line >= 0 ? session.document.entryAt(line) : std::nullopt;
    // Nothing selected, or not a photograph line. The click handler is still on at this point, so
    // there is nothing to restore.
    if (!entry) {
        return;
    }
    removeClickHandler(session);
    // The dialog starts from the IPP in force on this line: a line using slot 3 starts from slot
    // 3, and one with an invalid index from the base.
    const int source = IppTable::isValidIndex(entry->ippIndex) ? entry->ippIndex : 0;
    session.document.ippTable.at(source).copyInto(session.ippEditing.workIpp);
    loadIppPhoto(session);

    const bool change = entry->ippStart != 0;
    // Asked before the dialog opens, so the user does not set up an IPP that has no slot to go to.
    // This is also why the result of startAdditionalIpp is not checked below.
    if (!change && !session.document.freeAdditionalSlot()) {
        session.prompter.warn("IPPポイント数過多 !");
        // The click handler is already off here, so this exit needs the refresh as well.
        refreshAfterDialog(session, line);
        return;
    }
    if (runDialog(session, dialog, change ? IppDialogMode::ChangeAdditional : IppDialogMode::NewAdditional)) {
        session.document.markModified();
        // Lines refer to the slot by number, so changing it reaches all of them without rewriting
        // any.
        if (change) session.ippEditing.workIpp.copyInto(session.document.ippTable.at(source));
        else session.document.startAdditionalIpp(line, session.ippEditing.workIpp);
    }
    refreshAfterDialog(session, line);
}

void deleteIpp(Session& session) {
    const int c = session.document.imageList.current();
    if (c < 0) return;
    if (!carriesIppMarker(session.document.imageList.text(c))) {
        session.prompter.warn("IPP設定画像で実施してください");
        return;
    }
    int number = 0;
    if (c > 0) {
        const std::optional<ImageEntry> above = session.document.entryAt(c - 1);
        number = above ? above->ippIndex : 0;
    }
    session.document.rewriteLine(c, [number](ImageEntry& entry) {
        entry.ippStart = 0;
        entry.ippIndex = number;
    });
    for (int i = c + 1; i < session.document.imageList.count(); ++i) {
        const std::optional<ImageEntry> entry = session.document.entryAt(i);
        // The next start begins a stretch of its own, which keeps its IPP.
        if (entry && entry->ippStart) break;
        session.document.rewriteLine(i, [number](ImageEntry& e) { e.ippIndex = number; });
    }
    session.document.imageList.select(c);
    // The lines changed: without this a close would not ask to save them.
    session.document.markModified();
}

void nextIppStart(Session& session) {
    const int c = session.document.imageList.current();
    if (c < 0) return;
    // Starts one line past the selection, or a marker on the selected line would be found again
    // and the jump would go nowhere.
    jumpToIppMarker(session, c + 1, 1, "IPP設定点なし(>)");
}

void previousIppStart(Session& session) {
    const int c = session.document.imageList.current();
    if (c < 0) return;
    jumpToIppMarker(session, c - 1, -1, "IPP設定点なし(<)");
}

}  // namespace kivo
