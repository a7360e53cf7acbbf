/*
 * Loads the photographs of the current and the previous line, straightens each one whose line has
 * a usable IPP, and shows both, with overlays on the current board. goToLine chooses the two
 * lines, and displayPosition then reads them from the session, so both must be set before it runs.
 * Moves found by comparing the two boards go back into the list as text. What lasts between calls
 * sits in session.view: previousIndex, the one remembered warp and the flag that limits the
 * recovery warning. resetView clears all three.
 */
#include "display/position_display.h"

#include <opencv2/imgproc.hpp>

#include "analysis/board_image.h"
#include "document/line_derivation.h"
#include "model/list_summary.h"

namespace kivo {

namespace {

constexpr int kMoveNumberDarkLevel = 150;  // fixed; not the IPP's blackLevel

// One line as loaded. A non-null ipp means that the photograph was loaded too, since loadLine
// clears the pointer otherwise, so displayPosition tests ipp alone before it warps. The pointer is
// borrowed from the IPP table and not freed here.
struct LoadedPhoto {
    ImageEntry entry;
    PartialPhoto photo;  // whole unless the line's IPP straightens it
    const IppParams* ipp = nullptr;  // the line's IPP when the base IPP and it are set
    std::string note;  // why the photograph is not analysed, for the title
};

// Loads from the photo folder, then from the copy taken at New or Open, telling the user
// once between two resets that the second folder was needed.
PartialPhoto loadWithRecovery(Session& session, const std::string& fileName, const cv::Mat& transform,
                              const std::string& message) {
    PartialPhoto photo = session.document.photos.loadForBoard(session.document.photoFolder, fileName, transform);
    if (photo.empty()) {
        photo = session.document.photos.loadForBoard(session.document.photoFolderCopy, fileName, transform);
        // Only a copy that did load uses up the warning. A photograph missing from both folders
        // comes back empty without one, and loadLine turns that into a title note.
        if (!photo.empty() && session.view.recoveryShown == 0) {
            session.view.recoveryShown = 1;
            session.prompter.warn(message);
        }
    }
    return photo;
}

LoadedPhoto loadLine(Session& session, int index, const std::string& recoveryMessage) {
    LoadedPhoto loaded;
    const std::optional<ImageEntry> entry = session.document.entryAt(index);
    if (!entry) {
        // The notes begin with a space because they are appended straight to a title that ends in
        // the file name.
        loaded.note = " (行を読めません)";
        return loaded;
    }
    loaded.entry = *entry;
    if (session.document.ippTable.baseIsSet()) loaded.ipp = session.document.ippTable.usable(entry->ippIndex);
    loaded.photo = loadWithRecovery(session, entry->fileName, loaded.ipp ? loaded.ipp->transform : cv::Mat(),
                                    recoveryMessage);
    if (loaded.photo.empty()) {
        loaded.ipp = nullptr;
        loaded.note = " (画像を読み込めません)";
    } else if (session.document.ippTable.baseIsSet() && !loaded.ipp) {
        loaded.note = " (IPP番号 " + std::to_string(entry->ippIndex) + " は未設定)";
    }
    return loaded;
}

// warpBoard, reusing the last result for the same photograph and transform.
cv::Mat warpRemembered(Session& session, const PartialPhoto& photo, const IppParams& ipp) {
    WarpedBoard& last = session.view.lastWarp;
    // Comparing data pointers is enough because last.photo keeps a reference to its pixels, so
    // that buffer cannot be freed and its address reused while it is remembered. The transform
    // sizes come before cv::norm, which throws on matrices of different sizes.
    if (last.photo.data == photo.pixels.data && last.photo.size() == photo.pixels.size() &&
        last.transform.size() == ipp.transform.size() &&
        cv::norm(last.transform, ipp.transform, cv::NORM_INF) == 0.0) {
        return last.board;
    }
    // The transform is cloned because a plain cv::Mat copy shares its data: a later change in
    // place would alter the remembered one too, and the stale board would seem to match.
    last = {photo.pixels, ipp.transform.clone(), warpBoard(photo, ipp)};
    // The returned board shares its pixels with the remembered one, so anything drawn on it would
    // reappear at the next reuse.
    return last.board;
}

cv::Mat shownOrBackground(const Session& session, const cv::Mat& picture) {
    return picture.empty() ? session.view.background : picture;
}

void drawCell(cv::Mat& board, const IppParams& ipp, int k, const cv::Scalar& colour) {
    const cv::Rect cell = cellOnScreen(ipp, k);
    cv::rectangle(board, cell.tl(), cell.br(), colour, 2, cv::LINE_8);
}

void drawPlayedStones(Session& session, cv::Mat& board, const IppParams& ipp) {
    const int current = session.document.imageList.current();
    int start = session.document.imageList.findPrefix("{");
    // With no "{" line, or with one below the current line, the stones are gathered from the top
    // of the list.
    if (start < 0 || start > current) {
        start = 0;
    }
    const int filledLine = session.document.nearestSelAbove(current);
    // Stops short of current: the moves of the photograph being shown are left to drawMoveNumbers.
    for (int i = start; i < current; ++i) {
        const std::string line = session.document.imageList.text(i);
        if (!isSelLine(line)) continue;
        const std::optional<ImageEntry> entry = tryParseLine(line);
        if (!entry) continue;
        for (int j = 0; j < entry->moveCount; ++j) {
            const int m = entry->moves[static_cast<size_t>(j)];
            if (!isBoardPoint(m)) continue;
            // The last move of the nearest SEL line above is the one filled circle; earlier moves
            // are outlines. If that move is not a board point, no circle is filled.
            const bool filled = i == filledLine && j == entry->moveCount - 1;
            cv::circle(board, cellCentre(ipp, m), 5, kPlayedColour, filled ? cv::FILLED : 1,
                       cv::LINE_4);
        }
    }
    const int handicap = session.document.gameInfo.handicap;
    if (handicap > 0 && handicap < static_cast<int>(HandicapPoints.size())) {
        for (int point : HandicapPoints[static_cast<size_t>(handicap)]) {
            const cv::Point centre = cellCentre(ipp, point);
            cv::rectangle(board, centre - cv::Point(5, 5), centre + cv::Point(5, 5),
                          kHandicapColour, cv::FILLED, cv::LINE_4);
        }
    }
}

void drawMoveNumbers(cv::Mat& board, const cv::Mat& grey, const IppParams& ipp,
                     const ImageEntry& entry) {
    for (int j = 0; j < entry.moveCount; ++j) {
        const int m = entry.moves[static_cast<size_t>(j)];
        if (!isBoardPoint(m)) continue;
        // Numbers follow the place in the entry, so a skipped move still uses up its number: if
        // the second is not a board point, 1 and 3 are drawn.
        const int n = j + 1;
        const CellRect& cell = ipp.cells[static_cast<size_t>(m)];
        // putText takes the lower left corner of the text. A single digit is moved 8 pixels right
        // to sit nearer the middle, and the baseline is 8 above the cell's bottom: y 100, height
        // 30 and offsetY 5 give 127.
        const int x = cell.x + ipp.offsetX + (n < 10 ? 8 : 0);
        const int y = static_cast<int>(
            static_cast<double>(static_cast<float>(cell.y) + cell.height + static_cast<float>(ipp.offsetY)) - 8.0);
        const cv::Scalar colour = ipp.cellMeanAtMost(grey, m, kMoveNumberDarkLevel)
                                      ? kDarkNumberColour
                                      : kBrightNumberColour;
        cv::putText(board, std::to_string(n), cv::Point(x, y), cv::FONT_HERSHEY_SIMPLEX, 0.8,
                    colour, 2, cv::LINE_8, false);
    }
}

void showBoth(Session& session, const cv::Mat& current, const std::string& currentTitle,
              const cv::Mat& previous, const std::string& previousTitle) {
    session.windows.show(BoardWindow::Current, shownOrBackground(session, current));
    session.windows.setTitle(BoardWindow::Current, currentTitle);
    session.windows.show(BoardWindow::Previous, shownOrBackground(session, previous));
    session.windows.setTitle(BoardWindow::Previous, previousTitle);
}

}  // namespace

cv::Rect cellOnScreen(const IppParams& ipp, int k) {
    const CellRect& cell = ipp.cells[static_cast<size_t>(k)];
    const int left = cell.x + ipp.offsetX;
    const int top = cell.y + ipp.offsetY;
    // Summed in float and cut to whole pixels once, at the end: x 10, width 20.6 and offsetX 3
    // give left 13 and right 33.
    const int right = static_cast<int>(static_cast<float>(cell.x) + cell.width + static_cast<float>(ipp.offsetX));
    const int bottom = static_cast<int>(static_cast<float>(cell.y) + cell.height + static_cast<float>(ipp.offsetY));
    return {cv::Point(left, top), cv::Point(right, bottom)};
}

cv::Point cellCentre(const IppParams& ipp, int k) {
    const CellRect& cell = ipp.cells[static_cast<size_t>(k)];
    // Fractions are cut off: x 10, offsetX 3 and width 21 give 23.5, so 23.
    return {static_cast<int>(cell.width * 0.5f + static_cast<float>(cell.x + ipp.offsetX)),
            static_cast<int>(static_cast<float>(cell.y + ipp.offsetY - 1) + cell.height * 0.5f)};
}

void displayPosition(Session& session, int deriveMoves) {
    LineList& list = session.document.imageList;
    const int currentIndex = list.current();
    if (list.empty() || currentIndex < 0) {
        return;
    }
    LoadedPhoto current =
        loadLine(session, currentIndex, "Img1 以降リカバー\n" + session.document.photoFolder.string());
    // previousIndex is kept from an earlier call, so it is checked against the list as it is now.
    // Without a previous line the default LoadedPhoto has no pixels and no IPP, and the background
    // is shown.
    const bool hasPrevious = session.view.previousIndex >= 0 && session.view.previousIndex < list.count();
    LoadedPhoto previous;
    if (hasPrevious) {
        previous = loadLine(session, session.view.previousIndex, "Img0 以降リカバー");
    }
    const std::string currentTitle = session.view.currentWindowName + " " + current.entry.fileName;
    const std::string previousTitle = session.view.previousWindowName + " " + previous.entry.fileName;

    if (!session.document.ippTable.baseIsSet()) {
        showBoth(session, current.photo.pixels, currentTitle + current.note, previous.photo.pixels,
                 previousTitle + previous.note);
        return;
    }

    const IppParams* c = current.ipp;
    const IppParams* p = previous.ipp;
    cv::Mat previousBoard;
    // Only one warp is remembered, and the current board, warped last, is the one that stays.
    // Stepping to a line whose previous photograph is this one can then reuse it here; warping the
    // current board first would overwrite it too early.
    if (p) {
        previousBoard = applyGamma(warpRemembered(session, previous.photo, *p), *p);
    }
    if (!c) {
        showBoth(session, current.photo.pixels, currentTitle + current.note, previousBoard,
                 previousTitle + previous.note);
        return;
    }

    const cv::Mat analysisCopy = warpRemembered(session, current.photo, *c);
    cv::Mat board = applyGamma(analysisCopy, *c);
    if (session.view.display.showGrid) {
        for (int k = 0; k < kIntersections; ++k) drawCell(board, *c, k, kGridColour);
    }
    if (session.view.display.showPlayed) {
        drawPlayedStones(session, board, *c);
    }
    const cv::Mat currentGrey = toGrey(analysisCopy);

    ImageEntry& entry = current.entry;
    bool inferred = false;
    if (p) {
        // Moves are asked for only when the line has none, but the comparison runs either way
        // because the changed cells are drawn from it.
        const BoardChange change = compareBoards(currentGrey, *c, toGrey(previousBoard), *p, previous.entry,
                                                 deriveMoves == 1 && entry.moveCount == 0);
        if (session.view.display.showChanges) {
            for (int k : change.changed) drawCell(board, *c, k, kChangeColour);
        }
        if (!change.moves.empty()) {
            // std::copy does not check the room, so change.moves must never be longer than
            // entry.moves.
            std::copy(change.moves.begin(), change.moves.end(), entry.moves.begin());
            entry.moveCount = static_cast<int>(change.moves.size());
            inferred = true;
        }
    }
    // Tested after the comparison, so moves derived just above are numbered in this same display.
    if (session.view.display.showMoveOrder && entry.moveCount >= 1) {
        drawMoveNumbers(board, currentGrey, *c, entry);
    }
    if (inferred) {
        list.replace(currentIndex, entry.formatLine());
        list.select(currentIndex);
        session.syncPositionSlider();
    }
    showBoth(session, board, currentTitle, previousBoard,
             previousTitle + (hasPrevious ? previous.note : ""));
}

void goToLine(Session& session, int index) {
    session.document.imageList.select(index);
    session.syncPositionSlider();
    session.view.previousIndex = index >= 0 ? session.document.nearestSelAbove(index) : -1;
    displayPosition(session, 1);
    // Comes after the display, which may have just written derived moves into the line.
    session.refreshStatusLines();
    // The next "->" most likely shows the next SEL photograph: decode it while the user
    // looks at this one.
    if (index >= 0) {
        const int next = session.document.firstSelBelow(index);
        if (next >= 0) session.document.prefetchLine(next);
    }
}

void resetView(Session& session) {
    session.windows.clearMouseHandler(BoardWindow::Current);
    session.clicks.handlerSet = 0;
    session.view.previousIndex = -1;
    session.surface.setSliderPosition(0);
    session.view.recoveryShown = 0;
    // Also lets go of the remembered photograph's pixels, which the cache would otherwise keep in
    // memory.
    session.view.lastWarp = WarpedBoard();
}

}  // namespace kivo
