// The board windows as highgui windows. highgui finds a window for its mouse callback by a
// Latin-1 name, so the windows are created with ASCII ids and the Japanese text is set as
// their title. The user cannot close them; they are destroyed with this object.
#pragma once

#include <QObject>

#include "platform/board_windows.h"

class QRect;
class QWidget;

namespace kivo {

class HighguiBoardWindows : public QObject, public BoardWindows {
public:
    // Creates "前局面", then "現局面", both showing background.
    explicit HighguiBoardWindows(const cv::Mat& background);
    ~HighguiBoardWindows() override;

    void show(BoardWindow window, const cv::Mat& image) override;
    void setTitle(BoardWindow window, const std::string& title) override;
    void setMouseHandler(BoardWindow window, MouseHandler handler) override;
    void clearMouseHandler(BoardWindow window) override;

    // Puts "現局面" to the right of the main window and "前局面" to the right of it, each
    // large enough for the 684 x 684 board where the screen has room, inside the screen.
    void placeBeside(const QRect& mainWindow);
    // Takes both windows off the screen when the program ends; they are destroyed with this object.
    void hideAll();

    // The top-level widget of a window and the widget that receives its mouse events.
    QWidget* windowWidget(BoardWindow window) const;
    QWidget* mouseWidget(BoardWindow window) const;

    static const char* windowId(BoardWindow window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static void onMouse(int event, int x, int y, int flags, void* userData);
    MouseHandler currentHandler_;
    MouseHandler previousHandler_;
};

}  // namespace kivo
