/*
 * Keeps two highgui windows on screen and also works on the Qt widgets behind them. A fixed id
 * ties both sides together: images, titles and mouse callbacks go to highgui by id, while hiding,
 * close blocking and widget lookups search Qt's top-level widgets for the same id. Mouse events
 * come back through one static function whose user data points at a handler member of this object,
 * so the callbacks depend on the object staying alive.
 */
#include "platform/highgui_board_windows.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCloseEvent>
#include <QRect>
#include <QWidget>
#include <algorithm>

#include <opencv2/highgui.hpp>

#include "platform/screen_fit.h"

namespace kivo {

namespace {

constexpr const char* kCurrentId = "kivo-current";
constexpr const char* kPreviousId = "kivo-previous";

// Searches afresh on each call, so no pointer to a widget that highgui may have destroyed is kept.
// Callers must expect null when no window bears the id.
QWidget* topLevelNamed(const char* id) {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == id) return widget;
    }
    return nullptr;
}

}  // namespace

const char* HighguiBoardWindows::windowId(BoardWindow window) {
    return window == BoardWindow::Current ? kCurrentId : kPreviousId;
}

HighguiBoardWindows::HighguiBoardWindows(const cv::Mat& background) {
    for (BoardWindow window : {BoardWindow::Previous, BoardWindow::Current}) {
        // Without the expanded GUI: highgui's toolbar and status bar speak English and
        // offer nothing the program's own controls do not.
        cv::namedWindow(windowId(window), cv::WINDOW_NORMAL | cv::WINDOW_GUI_NORMAL);
        cv::setWindowProperty(windowId(window), cv::WND_PROP_FULLSCREEN, cv::WINDOW_NORMAL);
        cv::imshow(windowId(window), background);
    }
    for (BoardWindow window : {BoardWindow::Previous, BoardWindow::Current}) {
        if (QWidget* widget = windowWidget(window)) {
            // Qt hides a widget when its window flags change, so the visibility is read first and
            // restored afterwards.
            const bool visible = widget->isVisible();
            widget->setWindowFlags(widget->windowFlags() & ~Qt::WindowCloseButtonHint);
            if (visible) widget->show();
            // Removing the button does not stop a close request from the keyboard or the window
            // manager; the filter catches those.
            widget->installEventFilter(this);
        }
    }
    setTitle(BoardWindow::Previous, "前局面");
    setTitle(BoardWindow::Current, "現局面");
}

HighguiBoardWindows::~HighguiBoardWindows() {
    for (BoardWindow window : {BoardWindow::Previous, BoardWindow::Current}) {
        // The filter has to go before the windows are destroyed, or it would swallow the close
        // events that highgui's own teardown may send.
        if (QWidget* widget = windowWidget(window)) widget->removeEventFilter(this);
    }
    cv::destroyAllWindows();
}

void HighguiBoardWindows::hideAll() {
    for (BoardWindow window : {BoardWindow::Previous, BoardWindow::Current}) {
        if (QWidget* widget = windowWidget(window)) widget->hide();
    }
}

bool HighguiBoardWindows::eventFilter(QObject* watched, QEvent* event) {
    // highgui destroys a window that is closed; the board windows live as long as the view.
    if (event->type() == QEvent::Close) {
        event->ignore();
        // True ends the delivery here, so the widget's own close handling does not run.
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void HighguiBoardWindows::show(BoardWindow window, const cv::Mat& image) {
    cv::imshow(windowId(window), image);
}

void HighguiBoardWindows::setTitle(BoardWindow window, const std::string& title) {
    cv::setWindowTitle(windowId(window), title);
}

void HighguiBoardWindows::onMouse(int event, int x, int y, int flags, void* userData) {
    const MouseHandler* handler = static_cast<const MouseHandler*>(userData);
    if (handler && *handler) {
        const MouseHandler call = *handler;  // the handler may replace itself
        call(event, x, y, flags);
    }
}

void HighguiBoardWindows::setMouseHandler(BoardWindow window, MouseHandler handler) {
    MouseHandler& slot = window == BoardWindow::Current ? currentHandler_ : previousHandler_;
    // highgui receives the address of this member, not of the parameter, which is gone after the
    // call. A later handler for the same window goes into the same slot.
    slot = std::move(handler);
    cv::setMouseCallback(windowId(window), &HighguiBoardWindows::onMouse, &slot);
}

void HighguiBoardWindows::clearMouseHandler(BoardWindow window) {
    // Unregister first, so that highgui no longer holds the slot's address when the slot is
    // emptied.
    cv::setMouseCallback(windowId(window), nullptr, nullptr);
    (window == BoardWindow::Current ? currentHandler_ : previousHandler_) = nullptr;
}

void HighguiBoardWindows::placeBeside(const QRect& mainWindow) {
    // On a small screen the boards shrink and overlap rather than leave the screen; the
    // margins leave room for the window frames, which the sizes here do not include.
    constexpr int kTitleRoom = 40;
    constexpr int kBorderRoom = 16;
    const QRect available = availableAround(mainWindow).adjusted(0, 0, -kBorderRoom, -kTitleRoom);
    // The side follows the usable height between 200 and 684: a height of 1040 gives 684, 560
    // gives 560 and 150 gives 200.
    const int side = std::max(200, std::min(684, available.height()));
    const int x = mainWindow.right() + 12;
    // QRect::right() is left + width - 1. A main window at left 0 and 800 wide puts x at 811; if
    // the 684 square fits there, it ends at 1494 and the half-size board of 342 starts at 1506.
    const QRect current = fitInto(QRect(x, mainWindow.top(), side, side), available);
    const QRect previous = fitInto(QRect(current.right() + 12, mainWindow.top(), side / 2, side / 2), available);
    for (const auto& [id, place] : {std::pair{kCurrentId, current}, std::pair{kPreviousId, previous}}) {
        cv::resizeWindow(id, place.width(), place.height());
        cv::moveWindow(id, place.left(), place.top());
    }
}

QWidget* HighguiBoardWindows::windowWidget(BoardWindow window) const {
    return topLevelNamed(windowId(window));
}

QWidget* HighguiBoardWindows::mouseWidget(BoardWindow window) const {
    QWidget* top = windowWidget(window);
    if (!top) return nullptr;
    for (QAbstractScrollArea* area : top->findChildren<QAbstractScrollArea*>()) {
        // The view class is internal to highgui, so it is recognised by its meta-object name. A
        // scroll area gets its mouse events on its viewport, hence the child is returned and not
        // the area.
        if (QString(area->metaObject()->className()) == "DefaultViewPort") return area->viewport();
    }
    return nullptr;
}

}  // namespace kivo
