#include "ipp_setup/ipp_commands.h"

#include "analysis/position_display.h"
#include "app/navigation.h"
#include "ipp_setup/ipp_preview.h"
#include "model/list_summary.h"
#include "moves/manual_move.h"

namespace kivo {

namespace {

// Runs the dialog with the board-click handler off: a repaint while it is open must not
// take "現局面"'s mouse back from corner picking.
bool runDialog(Session& session, IppDialog& dialog, IppDialogMode mode) {
    struct OpenWhileRunning {
        explicit OpenWhileRunning(Session& s) : session(s) { session.ippDialogOpen = true; }
        ~OpenWhileRunning() { session.ippDialogOpen = false; }
        Session& session;
    } open(session);
    return dialog.run(session, mode);
}

// The end of both setting commands, whatever the dialog answered. The dialog took its own
// mouse handler off "現局面"; the board-click handler goes back on, every way out.
void refreshAfterDialog(Session& session, int line) {
    session.ippDialogTab = 0;
    session.imageList.select(line);
    session.syncPositionSlider();
    removeClickHandler(session);
    registerClickHandler(session);
    displayPosition(session, 1);
    session.refreshStatusLines();
}

void jumpToIppMarker(Session& session, int from, int step, const char* missing) {
    for (int i = from; i >= 0 && i < session.imageList.count(); i += step) {
        if (carriesIppMarker(session.imageList.text(i))) {
            // Compared with the SEL line above, as every other jump.
            goToLine(session, i);
            return;
        }
    }
    session.prompter.warn(missing);
}

}  // namespace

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
    if (session.imageList.empty()) {
        session.prompter.warn("まずは「新規作成」あるいは「開く」を!");
        return;
    }
    removeClickHandler(session);
    const int line = session.imageList.current();
    IppDialogMode mode = IppDialogMode::NewBase;
    if (session.ippTable.baseIsSet()) {
        session.ippTable.at(0).copyInto(session.workIpp);
        mode = IppDialogMode::ChangeBase;
    } else {
        // Thresholds stay as the last dialog left them.
        session.workIpp.corners.fill(cv::Point2f(-1.0f, 0.0f));
        session.workIpp.transform.release();
        session.workIpp.resetGrid();
        session.workIpp.setGamma(100);
    }
    loadIppPhoto(session);
    if (runDialog(session, dialog, mode)) {
        session.modified = true;
        if (mode == IppDialogMode::NewBase) {
            for (int i = 0; i < session.imageList.count(); ++i) {
                session.rewriteLine(i, [](ImageEntry& entry) { entry.ippIndex = 0; });
            }
        }
        session.workIpp.copyInto(session.ippTable.at(0));
    }
    refreshAfterDialog(session, line);
}

void setAdditionalIpp(Session& session, IppDialog& dialog) {
    if (session.imageList.empty()) {
        session.prompter.warn("まずは「新規作成」か「開く」を!");
        return;
    }
    if (!session.ippTable.baseIsSet()) {
        session.prompter.warn("まずは「ベースIPP変換設定を!");
        return;
    }
    const int line = session.imageList.current();
    const std::optional<ImageEntry> entry =
        line >= 0 ? tryParseLine(session.imageList.text(line)) : std::nullopt;
    if (!entry) {
        return;
    }
    removeClickHandler(session);
    const int source = IppTable::isValidIndex(entry->ippIndex) ? entry->ippIndex : 0;
    session.ippTable.at(source).copyInto(session.workIpp);
    loadIppPhoto(session);

    const bool change = entry->ippStart != 0;
    if (!change && !freeAdditionalSlot(session.ippTable)) {
        session.prompter.warn("IPPポイント数過多 !");
        refreshAfterDialog(session, line);
        return;
    }
    if (runDialog(session, dialog, change ? IppDialogMode::ChangeAdditional : IppDialogMode::NewAdditional)) {
        session.modified = true;
        if (change) session.workIpp.copyInto(session.ippTable.at(source));
        else startAdditionalIpp(session, line, session.workIpp);
    }
    refreshAfterDialog(session, line);
}

std::optional<int> freeAdditionalSlot(const IppTable& table) {
    for (int i = 1; i < kIppCount; ++i) {
        if (table.at(i).isUnset()) return i;
    }
    return std::nullopt;
}

std::optional<int> startAdditionalIpp(Session& session, int line, const IppParams& ipp) {
    const std::optional<int> slot = freeAdditionalSlot(session.ippTable);
    if (!slot) return std::nullopt;
    ipp.copyInto(session.ippTable.at(*slot));
    for (int j = line; j < session.imageList.count(); ++j) {
        const std::optional<ImageEntry> below = tryParseLine(session.imageList.text(j));
        if (below && below->ippStart && j != line) break;
        session.rewriteLine(j, [&](ImageEntry& e) {
            e.ippIndex = *slot;
            e.ippStart = j == line;
        });
    }
    session.modified = true;
    return slot;
}

void deleteIpp(Session& session) {
    const int c = session.imageList.current();
    if (c < 0) return;
    if (!carriesIppMarker(session.imageList.text(c))) {
        session.prompter.warn("IPP設定画像で実施してください");
        return;
    }
    int number = 0;
    if (c > 0) {
        const std::optional<ImageEntry> above = tryParseLine(session.imageList.text(c - 1));
        number = above ? above->ippIndex : 0;
    }
    session.rewriteLine(c, [number](ImageEntry& entry) {
        entry.ippStart = 0;
        entry.ippIndex = number;
    });
    for (int i = c + 1; i < session.imageList.count(); ++i) {
        const std::optional<ImageEntry> entry = tryParseLine(session.imageList.text(i));
        if (entry && entry->ippStart) break;
        session.rewriteLine(i, [number](ImageEntry& e) { e.ippIndex = number; });
    }
    session.imageList.select(c);
    // The lines changed: without this a close would not ask to save them.
    session.modified = true;
}

void nextIppStart(Session& session) {
    const int c = session.imageList.current();
    if (c < 0) return;
    jumpToIppMarker(session, c + 1, 1, "IPP設定点なし(>)");
}

void previousIppStart(Session& session) {
    const int c = session.imageList.current();
    if (c < 0) return;
    jumpToIppMarker(session, c - 1, -1, "IPP設定点なし(<)");
}

}  // namespace kivo
