// An open project as its commands see it: the document, the services they talk to and what
// the view shows. The desktop view and the batch tool each own one Session; every command
// is written once against it.
#pragma once

#include <string>

#include <opencv2/core.hpp>

#include "document/document.h"
#include "platform/board_windows.h"
#include "platform/prompter.h"
#include "platform/view_surface.h"

namespace kivo {

// The 500 x 500 gradient shown where no photograph applies.
cv::Mat makeBackgroundImage();

// The four display check boxes; all on at start.
struct DisplayOptions {
    bool showGrid = true;
    bool showChanges = true;
    bool showMoveOrder = true;
    bool showPlayed = true;
};

// The zoom frame of corner picking, in photograph pixels.
struct ZoomState {
    cv::Point origin{0, 0};      // top-left corner of the frame
    cv::Point grabOffset{0, 0};  // where the pointer holds the frame
    cv::Mat transform;           // the zoomed view's perspective, 3 x 3
};

// The last straightened board, so that the photograph that moves from "現局面" to
// "前局面" is not warped again. The photograph is held, so its pixels cannot be reused.
struct WarpedBoard {
    cv::Mat photo;
    cv::Mat transform;
    cv::Mat board;
};

// The last mouse event on "現局面", kept until the view paints.
struct BoardClick {
    int x = 0;
    int y = 0;
    int event = 0;
    int flags = 0;
};

// What the board windows show besides the photographs.
struct BoardView {
    DisplayOptions display;
    int previousIndex = -1;  // the photograph shown in "前局面"; -1 none
    int recoveryShown = 0;   // the photo folder's copy was needed and the user was told
    cv::Mat background = makeBackgroundImage();
    WarpedBoard lastWarp;
    std::string currentWindowName = "現局面";
    std::string previousWindowName = "前局面";
};

// Clicks on "現局面" that enter moves.
struct BoardClicks {
    int handlerSet = 0;
    int pending = 0;
    BoardClick last;
};

// The IPP dialog's working state. It outlives the dialog: a new base IPP starts from the
// thresholds the last dialog left.
struct IppEditing {
    IppParams workIpp;  // what the dialog edits
    int dialogTab = 0;  // 1 while the dialog shows its grid page
    bool dialogOpen = false;  // the dialog owns "現局面"'s mouse: no board-click handler meanwhile
    cv::Mat photo;      // the photograph the dialog previews
    ZoomState zoom;
};

struct Session {
    Session(Document& doc, Prompter& prompts, BoardWindows& boards, ViewSurface& screen);
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    Document& document;
    Prompter& prompter;
    BoardWindows& windows;
    ViewSurface& surface;

    BoardView view;
    BoardClicks clicks;
    IppEditing ippEditing;

    // The refresh steps that nearly every command ends with.
    void syncPositionSlider();
    void refreshStatusLines();
};

}  // namespace kivo
