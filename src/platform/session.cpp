/*
 * Carries out the small steps that commands share on an open project: it reads lines from the
 * image list, passes what it derives to the view surface or the photo loader, and writes changed
 * lines back. The list holds text only, so each step that needs an entry's fields parses the line
 * anew and skips one that does not parse.
 */
#include "platform/session.h"

#include <opencv2/imgproc.hpp>

#include "model/image_entry.h"

namespace kivo {

// The four services are held by reference and must outlive the Session.
Session::Session(LineList& list, Prompter& prompts, BoardWindows& boards, ViewSurface& view)
    : imageList(list), prompter(prompts), windows(boards), surface(view),
      backgroundImage(makeBackgroundImage()) {}

void Session::syncPositionSlider() {
    // Without a position for the current line the slider stays where it was.
    if (const std::optional<int> position = sliderPosition(imageList.lines(), imageList.current())) {
        surface.setSliderPosition(*position);
    }
}

void Session::refreshStatusLines() {
    surface.setStatusTexts(statusLines(imageList.lines(), imageList.current()));
}

int Session::nearestSelAbove(int index) const {
    for (int i = index - 1; i >= 0; --i) {
        if (isSelLine(imageList.text(i))) return i;
    }
    return -1;
}

void Session::prefetchLine(int index) {
    if (const std::optional<ImageEntry> entry = tryParseLine(imageList.text(index))) {
        const IppParams* ipp = ippTable.usable(entry->ippIndex);
        photos.prefetch(photoFolder, entry->fileName, ipp ? ipp->transform : cv::Mat());
    }
}

void Session::prefetchLinesAfter(int index) {
    constexpr int kDecodeAhead = 2;
    for (int j = index + 1; j <= index + kDecodeAhead && j < imageList.count(); ++j) prefetchLine(j);
}

bool Session::rewriteLine(int index, const std::function<void(ImageEntry&)>& change) {
    std::optional<ImageEntry> entry = tryParseLine(imageList.text(index));
    if (!entry) {
        return false;
    }
    // The change works on a parsed copy, so the list keeps its old text until the replace below.
    change(*entry);
    imageList.replace(index, entry->formatLine());
    return true;
}

cv::Mat makeBackgroundImage() {
    cv::Mat image(500, 500, CV_8UC3);
    int b = 150, g = 150, r = 150;
    bool rising = true;
    for (int y = 0; y < 500; ++y) {
        cv::line(image, cv::Point(0, y), cv::Point(499, y), cv::Scalar(b, g, r), 1);
        if (y % 2 == 0) {
            const int step = rising ? 1 : -1;
            b += step;
            g += step;
            r += 2 * step;
            // The turn comes one step past each limit: red swings between 148 and 202, blue and
            // green between 149 and 176, so no channel leaves the 8-bit range.
            if (rising && r > 200) rising = false;
            else if (!rising && r < 150) rising = true;
        }
    }
    return image;
}

}  // namespace kivo
