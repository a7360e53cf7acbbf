#include "ipp_setup/base_proposal.h"

#include <algorithm>

#include <opencv2/imgproc.hpp>

#include "analysis/board_image.h"
#include "detection/line_board.h"
#include "display/position_display.h"
#include "ipp_setup/ipp_commands.h"

namespace kivo {

namespace {

// The IPP dialog answered with the corners found; the rest stays as a new base IPP starts.
class FoundCornersDialog : public IppDialog {
public:
    explicit FoundCornersDialog(const std::array<cv::Point2f, 4>& corners) : corners_(corners) {}
    bool run(Session& session, IppDialogMode) override {
        session.ippEditing.workIpp.setCorners(corners_);
        session.ippEditing.workIpp.computeCells();
        return true;
    }

private:
    std::array<cv::Point2f, 4> corners_;
};

// The photograph straightened by the corners, with the 19 lines where they put them.
cv::Mat boardWithGrid(const cv::Mat& photo, const std::array<cv::Point2f, 4>& corners) {
    IppParams ipp;
    ipp.setCorners(corners);
    cv::Mat board = warpBoard(photo, ipp);
    const cv::Point2f first = targetCorners()[1];
    const float spacing = (targetCorners()[2].x - first.x) / 18.0f;
    const float last = first.x + 18 * spacing;
    for (int k = 0; k < 19; ++k) {
        const float at = first.x + k * spacing;
        cv::line(board, cv::Point2f(at, first.y), cv::Point2f(at, last), cv::Scalar(0, 0, 255), 1, cv::LINE_AA);
        cv::line(board, cv::Point2f(first.x, at), cv::Point2f(last, at), cv::Scalar(0, 0, 255), 1, cv::LINE_AA);
    }
    return board;
}

}  // namespace

bool proposeDetectedBaseIpp(Session& session) {
    if (session.document.ippTable.baseIsSet() || session.document.imageList.empty()) return false;
    // The first photograph may show no board yet (the camera being set, a hand over it, a
    // crowded board too doubtful to take): the next ones are tried.
    cv::Mat photo;
    std::optional<DetectedBoard> board;
    const int tried = std::min(session.document.imageList.count(), kBoardSoughtPhotographs);
    for (int line = 0; line < tried && !board; ++line) {
        const std::optional<ImageEntry> entry = session.document.entryAt(line);
        if (!entry) continue;
        photo = session.document.photos.load(session.document.photoFolder, entry->fileName);
        if (photo.empty()) continue;
        board = detectBoardCorners(photo);
        // A board cut by the photograph has corners off it, which no IPP takes.
        if (board && board->cut.any()) board.reset();
    }
    if (!board) return false;
    session.windows.show(BoardWindow::Current, boardWithGrid(photo, board->corners));
    if (!session.prompter.askYesNo("盤を検出しました。この四隅でベースIPPを設定しますか？")) {
        displayPosition(session, 1);
        return false;
    }
    session.document.imageList.select(0);
    FoundCornersDialog dialog(board->corners);
    setBaseIpp(session, dialog);
    return session.document.ippTable.baseIsSet();
}

}  // namespace kivo
