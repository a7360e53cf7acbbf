// The state of an open project and the services its commands talk to. The desktop view and
// the batch tool each own one Session; every command is written once against it.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include <opencv2/core.hpp>

#include "analysis/photo_loader.h"
#include "model/game_info.h"
#include "model/image_entry.h"
#include "model/ipp_params.h"
#include "model/review_list.h"
#include "platform/board_windows.h"
#include "platform/line_list.h"
#include "platform/prompter.h"
#include "platform/view_surface.h"

namespace kivo {

// The four display check boxes; all on at start.
struct DisplayOptions {
    int showGrid = 1;
    int showChanges = 1;
    int showMoveOrder = 1;
    int showPlayed = 1;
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

struct Session {
    Session(LineList& list, Prompter& prompts, BoardWindows& boards, ViewSurface& view);
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    LineList& imageList;
    Prompter& prompter;
    BoardWindows& windows;
    ViewSurface& surface;

    IppTable ippTable;
    IppParams workIpp;  // what the IPP dialog edits
    GameInfo gameInfo;
    std::filesystem::path photoFolder;      // "" before the first New or Open
    std::filesystem::path photoFolderCopy;  // taken at the last New or Open
    int previousIndex = -1;  // the photograph shown in "前局面"; -1 none
    int recoveryShown = 0;
    DisplayOptions display;
    int clickHandlerSet = 0;
    int clickPending = 0;
    BoardClick boardClick;
    bool modified = false;
    // Photographs of the opened project's lines that were not found and were left out: a save
    // would lose their lines for good.
    int missingOnOpen = 0;
    // The opened project file broke off inside its list: its last line may be cut short.
    bool listCutOnOpen = false;
    // What the recordings asked the user to look at; saved beside the project.
    std::vector<ReviewEntry> reviewList;
    int ippDialogTab = 0;  // 1 while the IPP dialog shows its grid page
    bool ippDialogOpen = false;  // the dialog owns "現局面"'s mouse: no board-click handler meanwhile
    cv::Mat ippPhoto;      // the photograph the IPP dialog previews
    ZoomState zoom;
    cv::Mat backgroundImage;
    PhotoLoader photos;  // decoded photographs shared by display, selection and derivation
    WarpedBoard lastWarp;
    std::string currentWindowName = "現局面";
    std::string previousWindowName = "前局面";

    // The refresh steps that nearly every command ends with.
    void syncPositionSlider();
    void refreshStatusLines();
    // The nearest SEL line above index (second character not 'x'), or -1.
    int nearestSelAbove(int index) const;
    // Starts decoding the photograph of line index: the part its IPP straightens, or the
    // whole photograph when its IPP is not set.
    void prefetchLine(int index);
    // Starts decoding the photographs of the two lines after index, so that with two cores
    // they are ready when a batch run reaches them.
    void prefetchLinesAfter(int index);
    // Parses line index, changes it and writes it back in canonical form; false (and
    // nothing written) when the line cannot be parsed.
    bool rewriteLine(int index, const std::function<void(ImageEntry&)>& change);
};

// The 500 x 500 gradient shown where no photograph applies.
cv::Mat makeBackgroundImage();

}  // namespace kivo
