/*
 * Draws the current and the previous position side by side and, when asked, infers the current
 * line's moves from what changed between them. Each list line is parsed and its photograph loaded,
 * then straightened with that line's IPP; grid, stones, changes and move numbers are painted on
 * the current board only. Session holds all state that lasts between calls: the list, the photo
 * cache, the last warp and the recovery flag. Without a base IPP both photographs are shown as
 * they are.
 */
#include "analysis/position_display.h"

#include <opencv2/imgproc.hpp>

#include "analysis/board_image.h"
#include "model/list_summary.h"

namespace kivo {

const std::array<std::vector<int>, 10> HandicapLayout = {{
    {},
    {72, 288},
    {72, 288, 300},
    {60, 72, 288},
    {72, 288, 300, 60},
    {72, 288, 300, 60, 180},
    {72, 288, 300, 60, 174, 186},
    {72, 288, 300, 60, 174, 186, 180},
    {72, 288, 300, 60, 174, 186, 66, 294},
    {72, 288, 300, 60, 174, 186, 66, 294, 180},
}};

namespace {

constexpr int kMoveNumberDarkLevel = 150;  // fixed; not the IPP's blackLevel

// Moves come from parsed text and serve as indexes into ipp.cells, so they are tested here first;
// a negative one cast to size_t would index far outside.
bool isBoardPoint(int m) { return m >= 0 && m < kIntersections; }

// A set ipp implies a loaded photograph, since loadLine drops it when loading fails. The pointer
// is not owned, so the IPP table must not change while this is in use.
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
    PartialPhoto photo = session.photos.loadForBoard(session.photoFolder, fileName, transform);
    if (photo.empty()) {
        photo = session.photos.loadForBoard(session.photoFolderCopy, fileName, transform);
        // The current and the previous photograph share this flag: if both need the second folder,
        // only the first one loaded gives its message.
        if (!photo.empty() && session.recoveryShown == 0) {
            session.recoveryShown = 1;
            session.prompter.warn(message);
        }
    }
    return photo;
}

LoadedPhoto loadLine(Session& session, int index, const std::string& recoveryMessage) {
    LoadedPhoto loaded;
    const std::optional<ImageEntry> entry = tryParseLine(session.imageList.text(index));
    if (!entry) {
        loaded.note = " (行を読めません)";
        return loaded;
    }
    loaded.entry = *entry;
    // The IPP is picked before loading because its transform decides which part of the photograph
    // is decoded. With no usable IPP the transform is empty and the whole photograph is fetched.
    if (session.ippTable.baseIsSet()) loaded.ipp = session.ippTable.usable(entry->ippIndex);
    loaded.photo = loadWithRecovery(session, entry->fileName, loaded.ipp ? loaded.ipp->transform : cv::Mat(),
                                    recoveryMessage);
    if (loaded.photo.empty()) {
        loaded.ipp = nullptr;
        loaded.note = " (画像を読み込めません)";
    } else if (session.ippTable.baseIsSet() && !loaded.ipp) {
        loaded.note = " (IPP番号 " + std::to_string(entry->ippIndex) + " は未設定)";
    }
    return loaded;
}

// warpBoard, reusing the last result for the same photograph and transform.
cv::Mat warpRemembered(Session& session, const PartialPhoto& photo, const IppParams& ipp) {
    WarpedBoard& last = session.lastWarp;
    // Comparing data pointers is enough because lastWarp keeps a reference to the pixels, so their
    // memory cannot be reused for another photograph. The transform sizes are compared before
    // cv::norm, which throws on matrices of different size. The returned board shares its pixels
    // with the remembered one, so drawing into it would spoil the next hit.
    if (last.photo.data == photo.pixels.data && last.photo.size() == photo.pixels.size() &&
        last.transform.size() == ipp.transform.size() &&
        cv::norm(last.transform, ipp.transform, cv::NORM_INF) == 0.0) {
        return last.board;
    }
    // The transform is cloned so that a later change to the IPP in place shows up as a difference
    // instead of altering the remembered copy too.
    last = {photo.pixels, ipp.transform.clone(), warpBoard(photo, ipp)};
    return last.board;
}

cv::Mat shownOrBackground(const Session& session, const cv::Mat& picture) {
    return picture.empty() ? session.backgroundImage : picture;
}

void drawCell(cv::Mat& board, const IppParams& ipp, int k, const cv::Scalar& colour) {
    const cv::Rect cell = cellOnScreen(ipp, k);
    cv::rectangle(board, cell.tl(), cell.br(), colour, 2, cv::LINE_8);
}

void drawPlayedStones(Session& session, cv::Mat& board, const IppParams& ipp) {
    const int current = session.imageList.current();
    int start = session.imageList.findPrefix("{");
    // Stones are gathered from the line found by the prefix, or from the top when there is none or
    // it lies below the current line. The current line's own moves are left to drawMoveNumbers.
    if (start < 0 || start > current) {
        start = 0;
    }
    const int filledLine = session.nearestSelAbove(current);
    for (int i = start; i < current; ++i) {
        const std::string line = session.imageList.text(i);
        if (!isSelLine(line)) continue;
        const std::optional<ImageEntry> entry = tryParseLine(line);
        if (!entry) continue;
        for (int j = 0; j < entry->moveCount; ++j) {
            const int m = entry->moves[static_cast<size_t>(j)];
            if (!isBoardPoint(m)) continue;
            // Only the last move of the nearest line above is filled: with three moves there, j =
            // 2 is solid and the others are outlines. If that last move is off the board, no
            // circle is filled.
            const bool filled = i == filledLine && j == entry->moveCount - 1;
            cv::circle(board, cellCentre(ipp, m), 5, kPlayedColour, filled ? cv::FILLED : 1,
                       cv::LINE_4);
        }
    }
    const int handicap = session.gameInfo.handicap;
    if (handicap > 0 && handicap < static_cast<int>(HandicapLayout.size())) {
        for (int point : HandicapLayout[static_cast<size_t>(handicap)]) {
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
        const int n = j + 1;
        const CellRect& cell = ipp.cells[static_cast<size_t>(m)];
        // One digit is moved 8 pixels right to sit where two would be centred: with cell.x 100 and
        // offsetX 2, move 9 starts at 110 and move 10 at 102.
        const int x = cell.x + ipp.offsetX + (n < 10 ? 8 : 0);
        // putText takes the baseline, not the top, so y is counted up from the cell's bottom edge:
        // cell.y 100, height 36 and offsetY 2 give 130.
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

// The far edges are summed as floats and cut once at the end, so a fractional width is not lost
// early: x 10, width 35.5 and offsetX 1 give left 11 and right 46. k must be a board point; it is
// not checked here.
cv::Rect cellOnScreen(const IppParams& ipp, int k) {
    const CellRect& cell = ipp.cells[static_cast<size_t>(k)];
    const int left = cell.x + ipp.offsetX;
    const int top = cell.y + ipp.offsetY;
    const int right = static_cast<int>(static_cast<float>(cell.x) + cell.width + static_cast<float>(ipp.offsetX));
    const int bottom = static_cast<int>(static_cast<float>(cell.y) + cell.height + static_cast<float>(ipp.offsetY));
    return {cv::Point(left, top), cv::Point(right, bottom)};
}

// The centre lies one pixel higher than half the height alone would put it. With y 10, height 35
// and offsetY 1 the sum is 10 + 17.5, cut to 27.
cv::Point cellCentre(const IppParams& ipp, int k) {
    const CellRect& cell = ipp.cells[static_cast<size_t>(k)];
    return {static_cast<int>(cell.width * 0.5f + static_cast<float>(cell.x + ipp.offsetX)),
            static_cast<int>(static_cast<float>(cell.y + ipp.offsetY - 1) + cell.height * 0.5f)};
}

// Inference runs only when deriveMoves is 1, and it then rewrites the current list line.
void displayPosition(Session& session, int deriveMoves) {
    LineList& list = session.imageList;
    const int currentIndex = list.current();
    if (list.empty() || currentIndex < 0) {
        return;
    }
    LoadedPhoto current =
        loadLine(session, currentIndex, "Img1 以降リカバー\n" + session.photoFolder.string());
    const bool hasPrevious = session.previousIndex >= 0 && session.previousIndex < list.count();
    LoadedPhoto previous;
    if (hasPrevious) {
        previous = loadLine(session, session.previousIndex, "Img0 以降リカバー");
    }
    const std::string currentTitle = session.currentWindowName + " " + current.entry.fileName;
    const std::string previousTitle = session.previousWindowName + " " + previous.entry.fileName;

    if (!session.ippTable.baseIsSet()) {
        showBoth(session, current.photo.pixels, currentTitle + current.note, previous.photo.pixels,
                 previousTitle + previous.note);
        return;
    }

    const IppParams* c = current.ipp;
    const IppParams* p = previous.ipp;
    cv::Mat previousBoard;
    // The previous board is warped first so that the single remembered warp ends up being the
    // current one. When the user steps on by one line, that board becomes the previous one and is
    // reused.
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
    if (session.display.showGrid) {
        for (int k = 0; k < kIntersections; ++k) drawCell(board, *c, k, kGridColour);
    }
    if (session.display.showPlayed) {
        drawPlayedStones(session, board, *c);
    }
    // Analysis reads analysisCopy rather than board, which may already carry the grid and stone
    // marks that would otherwise count as changes.
    const cv::Mat currentGrey = toGrey(analysisCopy);

    ImageEntry& entry = current.entry;
    bool inferred = false;
    if (p) {
        const cv::Mat previousGrey = toGrey(previousBoard);
        const cv::Mat mask = changeMask(currentGrey, previousGrey, c->changeLevel);
        const std::vector<int> changed = changedCells(mask, *c);
        if (session.display.showChanges) {
            for (int k : changed) drawCell(board, *c, k, kChangeColour);
        }
        // A line that already has moves keeps them; only an empty one is filled in.
        if (deriveMoves == 1 && entry.moveCount == 0) {
            std::vector<StoneColour> colours;
            // colours[i] belongs to changed[i]. Two are enough, because more than two changed
            // cells, say three, give no moves below and leave the line as it was.
            for (size_t i = 0; i < std::min<size_t>(changed.size(), 2); ++i) {
                colours.push_back(stoneColour(currentGrey, *c, changed[i]));
            }
            std::optional<StoneColour> previousColour;
            const ImageEntry& before = previous.entry;
            if (before.moveCount > 0 && before.moveCount <= kMaxMoves) {
                const int last = before.moves[static_cast<size_t>(before.moveCount - 1)];
                if (isBoardPoint(last)) previousColour = stoneColour(previousGrey, *p, last);
            }
            const std::vector<int> moves =
                changed.size() <= 2 ? inferMoves(changed, colours, previousColour) : std::vector<int>{};
            if (!moves.empty()) {
                // std::copy does not enlarge entry.moves, so the inferred moves must fit in it.
                std::copy(moves.begin(), moves.end(), entry.moves.begin());
                entry.moveCount = static_cast<int>(moves.size());
                inferred = true;
            }
        }
    }
    // This follows the inference so that moves just found are numbered in the same display.
    if (session.display.showMoveOrder && entry.moveCount >= 1) {
        drawMoveNumbers(board, currentGrey, *c, entry);
    }
    if (inferred) {
        list.replace(currentIndex, entry.formatLine());
        list.select(currentIndex);
        session.syncPositionSlider();
    }
    // The current title needs no note here: a usable IPP with a loaded photograph leaves it empty.
    showBoth(session, board, currentTitle, previousBoard,
             previousTitle + (hasPrevious ? previous.note : ""));
}

void resetForProject(Session& session) {
    session.missingOnOpen = 0;
    session.listCutOnOpen = false;
    session.reviewList.clear();
    session.ippTable.reset();
    session.windows.clearMouseHandler(BoardWindow::Current);
    session.clickHandlerSet = 0;
    session.previousIndex = -1;
    session.imageList.clear();
    session.surface.setSliderPosition(0);
    session.photoFolderCopy = session.photoFolder;
    session.recoveryShown = 0;
    // Clearing waits for decodes still running in the background, so this can block for a moment.
    // Dropping lastWarp as well releases the photograph it still refers to.
    session.photos.clear();
    session.lastWarp = WarpedBoard();
    displayPosition(session, 1);
    session.refreshStatusLines();
}

}  // namespace kivo
