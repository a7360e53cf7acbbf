// Picking the four board corners in "現局面", with the zoom. The mouse handler only
// records an event; the page's paint handles it, one event at a time. This is the page's
// logic; the page on screen owns one and shows its list and control states.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "ipp_setup/zoom_view.h"
#include "session/session.h"

namespace kivo {

// What the picking needs from the page on screen.
class PickingPage {
public:
    virtual ~PickingPage() = default;
    virtual void pickStateChanged(int pickState) = 0;  // enable the controls for it
    virtual void cornerListChanged(const std::vector<std::string>& lines) = 0;
    virtual void zoomButtonText(const std::string& text) = 0;  // "拡大" or "拡大解除"
    virtual void zoomCheckChanged(bool ticked) = 0;
    virtual void requestRepaint() = 0;
};

class CornerPicking {
public:
    CornerPicking(Session& session, PickingPage& page);
    ~CornerPicking();

    // The IPP as the dialog opened, for No after four corners.
    void takeSavedIpp() { session_.ippEditing.workIpp.copyInto(savedIpp_); }

    void startPicking();   // "設定開始", and the zoom check box cleared
    void cancelPicking();  // "キャンセル", leaving the page, closing the dialog
    void setZoomCheck(bool ticked);  // check box "ズーム"
    void toggleZoomedIn();           // button "拡大" / "拡大解除"
    void chooseZoom(float factor);   // " x2", " x3", " x4"
    // "自動検出": the board found on the photograph gives the four corners, as if they had
    // been clicked in order; when none is found the user clicks them as before.
    void detectCorners();

    // The mouse handler on "現局面".
    void onPickMouse(int event, int x, int y, int flags);
    // The page's paint: handles a recorded event.
    void handlePaint();

    int pickState() const { return pickState_; }
    int pickedCount() const { return pickedCount_; }
    bool zoomedIn() const { return zoomedIn_ != 0; }
    float zoomFactor() const { return zoomFactor_; }
    const std::vector<std::string>& cornerList() const { return cornerList_; }

private:
    void setPickState(int state);
    void appendLine(const std::string& line);
    void clearList();
    void recordCorner(cv::Point2f corner);
    void finishPicking();
    bool showFrame(ZoomAction action, int x = 0, int y = 0);

    Session& session_;
    PickingPage& page_;
    IppParams savedIpp_;
    int pickState_ = 0;
    int callbackSet_ = 0;
    int pickedCount_ = 0;
    std::array<cv::Point2f, 4> pickedCorners_;
    float zoomFactor_ = 2.0f;
    int zoomedIn_ = 0;
    int dragging_ = 0;
    cv::Point2f dragStart_{-1.0f, -1.0f};
    int zoomCheck_ = 0;
    std::vector<std::string> cornerList_;
    BoardClick pickEvent_;
    int pickPending_ = 0;
};

}  // namespace kivo
