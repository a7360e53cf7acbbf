// The two board windows, "現局面" (current position, where moves are clicked) and
// "前局面" (previous position). The desktop program shows them with highgui; the batch
// tool and the tests use MemoryBoardWindows.
#pragma once

#include <functional>
#include <string>

#include <opencv2/core.hpp>

namespace kivo {

enum class BoardWindow { Current, Previous };

// highgui's mouse events: 0 move, 1 left press, 4 left release.
constexpr int kMouseMove = 0;
constexpr int kMouseLeftDown = 1;
constexpr int kMouseLeftUp = 4;

// Called with the event code, the position in image pixels and the event flags.
using MouseHandler = std::function<void(int event, int x, int y, int flags)>;

class BoardWindows {
public:
    virtual ~BoardWindows() = default;
    virtual void show(BoardWindow window, const cv::Mat& image) = 0;
    virtual void setTitle(BoardWindow window, const std::string& title) = 0;
    // Only one handler per window; setting replaces, clearing removes it.
    virtual void setMouseHandler(BoardWindow window, MouseHandler handler) = 0;
    virtual void clearMouseHandler(BoardWindow window) = 0;
};

// Keeps a copy of the last image and the last title of each window, and the handler.
class MemoryBoardWindows : public BoardWindows {
public:
    void show(BoardWindow window, const cv::Mat& image) override;
    void setTitle(BoardWindow window, const std::string& title) override;
    void setMouseHandler(BoardWindow window, MouseHandler handler) override;
    void clearMouseHandler(BoardWindow window) override;

    const cv::Mat& image(BoardWindow window) const { return slot(window).image; }
    const std::string& title(BoardWindow window) const { return slot(window).title; }
    bool hasMouseHandler(BoardWindow window) const { return bool(slot(window).handler); }
    int showCount(BoardWindow window) const { return slot(window).shows; }
    // Delivers a mouse event as the window would; nothing when no handler is set.
    void mouse(BoardWindow window, int event, int x, int y, int flags = 0);

private:
    struct Slot {
        cv::Mat image;
        std::string title;
        MouseHandler handler;
        int shows = 0;
    };
    Slot& slot(BoardWindow window) { return window == BoardWindow::Current ? current_ : previous_; }
    const Slot& slot(BoardWindow window) const {
        return window == BoardWindow::Current ? current_ : previous_;
    }
    Slot current_;
    Slot previous_;
};

}  // namespace kivo
