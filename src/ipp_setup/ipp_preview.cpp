/*
 * Loads the current photograph for the dialog and draws it into the current-position window.
 * loadIppPhoto has to come first, since showIppPreview draws from the photo kept in
 * session.ippEditing. Depending on the work IPP and the mode, the result is the straightened
 * board, the photograph with picking marks, or the plain background. The picking marks are also
 * available to other views.
 */
#include "ipp_setup/ipp_preview.h"

#include <opencv2/imgproc.hpp>

#include "analysis/board_image.h"
#include "display/position_display.h"
#include "model/list_summary.h"

namespace kivo {

namespace {

const cv::Scalar kCellColour(0, 0, 200);
const cv::Scalar kCrossColour(0, 0, 255);

// An empty picture stands for "nothing to show" and is replaced by the background.
void showPreview(Session& session, const cv::Mat& picture) {
    session.windows.show(BoardWindow::Current, picture.empty() ? session.view.background : picture);
    session.windows.setTitle(BoardWindow::Current, session.view.currentWindowName + "(設定中) ");
}

}  // namespace

bool loadIppPhoto(Session& session) {
    const int c = session.document.imageList.current();
    if (session.document.imageList.empty() || c < 0) {
        return false;
    }
    const std::optional<ImageEntry> entry = session.document.entryAt(c);
    // A missing entry gives an empty picture as well, so both failures reach the warning below,
    // with "?" in place of the file name.
    session.ippEditing.photo = entry ? session.document.photos.load(session.document.photoFolder, entry->fileName) : cv::Mat();
    session.windows.show(BoardWindow::Previous, session.view.background);
    if (session.ippEditing.photo.empty()) {
        session.prompter.warn((entry ? entry->fileName : std::string("?")) + " を読み込めません");
        return false;
    }
    return true;
}

void drawCross(cv::Mat& picture, cv::Point2f at) {
    cv::line(picture, cv::Point(static_cast<int>(at.x - 20), static_cast<int>(at.y)),
             cv::Point(static_cast<int>(at.x + 20), static_cast<int>(at.y)), kCrossColour, 2,
             cv::LINE_4);
    cv::line(picture, cv::Point(static_cast<int>(at.x), static_cast<int>(at.y - 20)),
             cv::Point(static_cast<int>(at.x), static_cast<int>(at.y + 20)), kCrossColour, 2,
             cv::LINE_4);
}

// points is read only for a count of 1 to 3 and must then hold that many corners; for 0 or 4 just
// the frame is drawn.
void drawPickingMarks(cv::Mat& picture, int count, const cv::Point2f* points) {
    if (count >= 1 && count <= 3) {
        for (int i = 0; i < count; ++i) drawCross(picture, points[i]);
    }
    cv::rectangle(picture, cv::Point(0, 0), cv::Point(picture.cols - 1, picture.rows - 1),
                  cv::Scalar(50, 50, 220), 6, cv::LINE_8);
    // Lies inside the wider frame drawn before it, so it has to come second to be visible.
    cv::rectangle(picture, cv::Point(2, 2), cv::Point(picture.cols - 3, picture.rows - 3),
                  cv::Scalar(200, 200, 220), 2, cv::LINE_8);
}

void showIppPreview(Session& session, PreviewMode mode, int count, const cv::Point2f* points) {
    const IppParams& ipp = session.ippEditing.workIpp;
    if (session.ippEditing.photo.empty()) {
        showPreview(session, cv::Mat());
        return;
    }
    // While picking, the photograph must stay visible even if the work IPP already has corners, so
    // that mode skips the board here.
    if (!ipp.isUnset() && !ipp.transform.empty() && mode != PreviewMode::Picking) {
        cv::Mat board = applyGamma(warpBoard(session.ippEditing.photo, ipp), ipp);
        // The cells are drawn after the gamma correction, so their colour stays the same at any
        // gamma.
        if (session.ippEditing.dialogTab == 1) {
            for (int k = 0; k < kIntersections; ++k) {
                const cv::Rect cell = cellOnScreen(ipp, k);
                cv::rectangle(board, cell.tl(), cell.br(), kCellColour, 2, cv::LINE_8);
            }
        }
        showPreview(session, board);
        return;
    }
    cv::Mat picture = applyGamma(session.ippEditing.photo, ipp);
    if (mode == PreviewMode::Picking) {
        drawPickingMarks(picture, count, points);
        // The fourth corner switches from the photograph to the board it would give. The picture
        // is gamma-corrected already, so it is only warped.
        if (count == 4 && !ipp.transform.empty()) {
            cv::Mat board = warpBoard(picture, ipp);
            cv::rectangle(board, cv::Point(36, 36), cv::Point(648, 648), kCellColour, 1, cv::LINE_8);
            picture = board;
        }
    }
    showPreview(session, picture);
}

}  // namespace kivo
