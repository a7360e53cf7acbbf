/*
 * Collects four corners on the board window and turns them into the perspective of workIpp. A
 * mouse event takes two steps: onPickMouse records it and asks for a repaint, then handlePaint
 * acts on it, with pickPending_ holding off other events in between. With the zoom on, a frame is
 * dragged over the photograph, a click without movement opens the zoomed view, and a click there
 * gives the corner. The fourth corner leads to finishPicking, which checks the set and asks
 * whether to adopt it. detectCorners feeds the same steps without the mouse.
 */
#include "ipp_setup/corner_picking.h"

#include "detection/board_detection.h"
#include "detection/board_search_text.h"
#include "detection/line_board.h"
#include "ipp_setup/ipp_preview.h"
#include "model/ipp_limits.h"
#include "model/printf_format.h"

namespace kivo {

CornerPicking::CornerPicking(Session& session, PickingPage& page)
    : session_(session), page_(page) {
    // Only starting values: pickedCount_ tells how many corners are valid, and is passed along
    // with the array wherever they are drawn.
    pickedCorners_.fill(cv::Point2f(-1.0f, -1.0f));
    takeSavedIpp();
}

CornerPicking::~CornerPicking() {
    // The handler captures this object, so it must not outlive it.
    if (callbackSet_) session_.windows.clearMouseHandler(BoardWindow::Current);
}

// 0 is idle, 1 clicking on the whole photograph, 2 placing the zoom frame, 3 clicking in the
// zoomed view.
void CornerPicking::setPickState(int state) {
    pickState_ = state;
    page_.pickStateChanged(state);
}

void CornerPicking::appendLine(const std::string& line) {
    cornerList_.push_back(line);
    page_.cornerListChanged(cornerList_);
}

void CornerPicking::clearList() {
    cornerList_.clear();
    page_.cornerListChanged(cornerList_);
}

bool CornerPicking::showFrame(ZoomAction action, int x, int y) {
    return showZoomFrame(session_, x, y, zoomFactor_, action, pickedCount_, pickedCorners_.data());
}

void CornerPicking::startPicking() {
    pickPending_ = 0;
    // Also reached when the zoom box is cleared in the middle of picking. The handler, the list
    // and the corners so far are then kept: after two corners, the next click is still the third.
    if (callbackSet_ == 0) {
        session_.windows.setMouseHandler(BoardWindow::Current, [this](int event, int x, int y, int flags) {
            onPickMouse(event, x, y, flags);
        });
        callbackSet_ = 1;
        cornerList_.clear();
        appendLine("　＊＊＊　盤面４隅の指定中　＊＊＊");
        appendLine("盤面左下隅から時計回りに4隅をクリック");
    }
    zoomedIn_ = 0;
    page_.zoomButtonText("拡大");
    zoomCheck_ = 0;
    page_.zoomCheckChanged(false);
    showIppPreview(session_, PreviewMode::Picking, pickedCount_, pickedCorners_.data());
    setPickState(1);
}

// Assigns nothing to workIpp, so corners adopted in finishPicking survive the call that follows it
// in handlePaint.
void CornerPicking::cancelPicking() {
    pickedCount_ = 0;
    pickPending_ = 0;
    session_.windows.clearMouseHandler(BoardWindow::Current);
    callbackSet_ = 0;
    zoomedIn_ = 0;
    page_.zoomButtonText("拡大");
    zoomCheck_ = 0;
    page_.zoomCheckChanged(false);
    clearList();
    showIppPreview(session_, PreviewMode::Normal, 0, nullptr);
    setPickState(0);
}

void CornerPicking::setZoomCheck(bool ticked) {
    zoomCheck_ = ticked ? 1 : 0;
    if (ticked) {
        showFrame(ZoomAction::PlaceFrame);
        setPickState(2);
    } else {
        // Back to the whole photograph, with the corners already picked kept.
        startPicking();
    }
}

void CornerPicking::toggleZoomedIn() {
    zoomedIn_ = zoomedIn_ ? 0 : 1;
    if (zoomedIn_) {
        showZoomedView(session_, zoomFactor_, pickedCount_, pickedCorners_.data());
        page_.zoomButtonText("拡大解除");
        setPickState(3);
    } else {
        showFrame(ZoomAction::RefitFrame);
        page_.zoomButtonText("拡大");
        setPickState(2);
    }
}

void CornerPicking::chooseZoom(float factor) {
    zoomFactor_ = factor;
    // The frame depends on the factor, so it is fitted again at once.
    showFrame(ZoomAction::RefitFrame);
}

void CornerPicking::detectCorners() {
    const BoardSearch search = searchBoard(session_.ippEditing.photo);
    const std::optional<DetectedBoard>& board = search.board;
    if (!board) {
        session_.prompter.warn(noBoardMessage(search));
        return;
    }
    // The corners are picked on the photograph: a cut board is for the user to frame again.
    if (board->cut.any()) {
        session_.prompter.warn(cutSidesNote(board->cut));
        return;
    }
    // An IPP being changed keeps the orientation it was set in.
    const IppParams& ipp = session_.ippEditing.workIpp;
    const std::array<cv::Point2f, 4> corners = ipp.isUnset() ? board->corners : inRoundOf(board->corners, ipp.corners);
    // Sets pickedCount_ back to 0. With two corners already clicked, the four below would
    // otherwise run past the end of pickedCorners_.
    cancelPicking();
    for (const cv::Point2f& corner : corners) recordCorner(corner);
    // Unlike after four clicks, no cancelPicking follows, so on Yes the corner lines stay in the
    // list.
    finishPicking();
    setPickState(0);
}

void CornerPicking::onPickMouse(int event, int x, int y, int flags) {
    // An event that arrives while one is waiting is dropped, so the recorded one is not
    // overwritten before the paint reads it.
    if (pickPending_ == 1) return;
    pickEvent_ = {x, y, event, flags};
    // Moves and releases matter only during a drag; passing them on otherwise would repaint the
    // page for nothing.
    if (event == kMouseLeftDown || ((event == kMouseMove || event == kMouseLeftUp) && dragging_ == 1)) {
        pickPending_ = 1;
        page_.requestRepaint();
    }
}

// Needs pickedCount_ below 4. The list shows whole pixels, cut and not rounded, while the stored
// corner keeps its fraction: 812.7 is listed as 812.
void CornerPicking::recordCorner(cv::Point2f corner) {
    appendLine(printfFormat("[第%d隅] : x=%d, y=%d", pickedCount_ + 1, static_cast<int>(corner.x),
                            static_cast<int>(corner.y)));
    pickedCorners_[static_cast<size_t>(pickedCount_)] = corner;
    ++pickedCount_;
}

void CornerPicking::handlePaint() {
    // The page is also painted for other reasons, with no event waiting.
    if (pickPending_ == 0) return;
    const int x = pickEvent_.x;
    const int y = pickEvent_.y;
    const int event = pickEvent_.event;
    if (zoomCheck_ == 0) {
        if (event == kMouseLeftDown) {
            recordCorner(cv::Point2f(static_cast<float>(x), static_cast<float>(y)));
            if (pickedCount_ == 4) {
                // finishPicking must come first: it needs the corners and may ask the user, and
                // cancelPicking then clears the list and restores the normal preview.
                finishPicking();
                cancelPicking();
            } else {
                showIppPreview(session_, PreviewMode::Picking, pickedCount_, pickedCorners_.data());
            }
        }
    } else if (zoomedIn_ == 1) {
        // The click is in zoomed coordinates; corners are kept in those of the photograph.
        recordCorner(unzoom(session_, cv::Point2f(static_cast<float>(x), static_cast<float>(y))));
        if (pickedCount_ == 4) {
            finishPicking();
            cancelPicking();
        } else {
            zoomedIn_ = 0;
            // The button is still down from this click, so moves until its release shift the frame
            // as in any drag.
            dragging_ = 1;
            showFrame(ZoomAction::RefitFrame);
            page_.zoomButtonText("拡大");
            setPickState(2);
        }
    } else if (event == kMouseLeftDown && dragging_ == 0) {
        dragging_ = 1;
        // False means the press did not take hold of the frame, and the drag is called off.
        if (showFrame(ZoomAction::GrabFrame, x, y)) {
            dragStart_ = cv::Point2f(static_cast<float>(x), static_cast<float>(y));
        } else {
            dragging_ = 0;
            dragStart_ = cv::Point2f(-1.0f, -1.0f);
        }
    } else if (event == kMouseMove && dragging_ == 1) {
        showFrame(ZoomAction::MoveFrame, x, y);
        // Any move spoils the click: no release inside the window can equal (-1, -1), even back at
        // the starting point.
        dragStart_ = cv::Point2f(-1.0f, -1.0f);
    } else if (event == kMouseLeftUp && dragging_ == 1) {
        dragging_ = 0;
        // Pressed and released at (120, 80) with no move between, this is a click and opens the
        // zoomed view; otherwise the drag ends and the frame is refitted.
        if (cv::Point2f(static_cast<float>(x), static_cast<float>(y)) == dragStart_) {
            zoomedIn_ = 1;
            showZoomedView(session_, zoomFactor_, pickedCount_, pickedCorners_.data());
            page_.zoomButtonText("拡大解除");
            setPickState(3);
        } else {
            showFrame(ZoomAction::RefitFrame);
        }
    }
    // Lets the next event in. A branch that returned without this would leave onPickMouse dropping
    // all later ones.
    pickPending_ = 0;
}

void CornerPicking::finishPicking() {
    appendLine("４隅点の指定終了\n");
    pickedCount_ = 0;
    IppParams& ipp = session_.ippEditing.workIpp;
    // Taken off before the messages below, so no click is recorded while one is open.
    session_.windows.clearMouseHandler(BoardWindow::Current);
    callbackSet_ = 0;
    // Corners out of order or on one line straighten no board: say why, and keep the IPP
    // the dialog opened with.
    if (const std::optional<std::string> problem = cornersProblem(pickedCorners_, session_.ippEditing.photo.size())) {
        session_.prompter.warn(*problem);
        savedIpp_.copyInto(ipp);
        clearList();
        return;
    }
    // Set before the question so that the preview can use them, which is why No has to copy
    // savedIpp_ back.
    ipp.setCorners(pickedCorners_);
    showIppPreview(session_, PreviewMode::Picking, 4, pickedCorners_.data());
    if (!session_.prompter.askYesNo("このパース変換を採用しますか？")) {
        savedIpp_.copyInto(ipp);
        clearList();
    }
}

}  // namespace kivo
