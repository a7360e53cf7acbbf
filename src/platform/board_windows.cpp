/*
 * Keeps in memory what each board window would show and passes mouse events to the stored handler
 * on request. Each call works on the slot of its own window, so the two windows stay independent.
 */
#include "platform/board_windows.h"

namespace kivo {

void MemoryBoardWindows::show(BoardWindow window, const cv::Mat& image) {
    // Copies of a cv::Mat share their pixels; the clone keeps later changes by the caller out of
    // the stored image.
    slot(window).image = image.clone();
    ++slot(window).shows;
}

void MemoryBoardWindows::setTitle(BoardWindow window, const std::string& title) {
    slot(window).title = title;
}

void MemoryBoardWindows::setMouseHandler(BoardWindow window, MouseHandler handler) {
    slot(window).handler = std::move(handler);
}

void MemoryBoardWindows::clearMouseHandler(BoardWindow window) { slot(window).handler = nullptr; }

void MemoryBoardWindows::mouse(BoardWindow window, int event, int x, int y, int flags) {
    // Copy first: the handler may replace itself.
    const MouseHandler handler = slot(window).handler;
    if (handler) {
        handler(event, x, y, flags);
    }
}

}  // namespace kivo
