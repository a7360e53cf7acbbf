/*
 * Ties a session to the document and services it works on, and brings the slider and status texts
 * in line with the image list. It also draws the background gradient.
 */
#include "session/session.h"

#include <opencv2/imgproc.hpp>

#include "model/list_summary.h"

namespace kivo {

// The four arguments are held by reference, so they must outlive the session.
Session::Session(Document& doc, Prompter& prompts, BoardWindows& boards, ViewSurface& screen)
    : document(doc), prompter(prompts), windows(boards), surface(screen) {}

// Without a position for the current entry the slider stays where it was.
void Session::syncPositionSlider() {
    if (const std::optional<int> position = sliderPosition(document.imageList.lines(), document.imageList.current())) {
        surface.setSliderPosition(*position);
    }
}

void Session::refreshStatusLines() {
    surface.setStatusTexts(statusLines(document.imageList.lines(), document.imageList.current()));
}

cv::Mat makeBackgroundImage() {
    cv::Mat image(500, 500, CV_8UC3);
    int b = 150, g = 150, r = 150;
    bool rising = true;
    for (int y = 0; y < 500; ++y) {
        cv::line(image, cv::Point(0, y), cv::Point(499, y), cv::Scalar(b, g, r), 1);
        // The colour steps every second row, red twice as fast: after 26 steps red is 202 and the
        // direction turns.
        if (y % 2 == 0) {
            const int step = rising ? 1 : -1;
            b += step;
            g += step;
            r += 2 * step;
            if (rising && r > 200) rising = false;
            else if (!rising && r < 150) rising = true;
        }
    }
    return image;
}

}  // namespace kivo
