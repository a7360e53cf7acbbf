/*
 * Keeps window rectangles on a screen by plain rectangle arithmetic. availableAround finds the
 * area of the screen a rectangle lies on, which can serve as the available area of the other two
 * functions.
 */
#include "platform/screen_fit.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace kivo {

QRect fitInto(const QRect& wanted, const QRect& available) {
    QRect fitted(wanted.topLeft(), QSize(std::min(wanted.width(), available.width()),
                                         std::min(wanted.height(), available.height())));
    // QRect's right() is left + width - 1, hence the + 1: in an area spanning 0..1919, a window
    // 800 wide starts at 1920 - 800 = 1120 at most. The size is cut first because std::clamp needs
    // a lower bound no greater than the upper.
    fitted.moveLeft(std::clamp(fitted.left(), available.left(), available.right() + 1 - fitted.width()));
    fitted.moveTop(std::clamp(fitted.top(), available.top(), available.bottom() + 1 - fitted.height()));
    return fitted;
}

QRect firstClearPlace(const std::vector<QRect>& wanted, const std::vector<QRect>& keepClear, const QRect& available) {
    for (const QRect& place : wanted) {
        // Fitting comes before the overlap test because it can push a place onto a rectangle to
        // keep clear.
        const QRect fitted = fitInto(place, available);
        if (std::none_of(keepClear.begin(), keepClear.end(), [&](const QRect& kept) { return kept.intersects(fitted); })) {
            return fitted;
        }
    }
    return wanted.empty() ? QRect() : fitInto(wanted.front(), available);
}

QRect availableAround(const QRect& rect) {
    QScreen* best = QGuiApplication::primaryScreen();
    int most = 0;
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect common = screen->availableGeometry() & rect;
        const int area = common.isEmpty() ? 0 : common.width() * common.height();
        if (area > most) {
            most = area;
            best = screen;
        }
    }
    return best ? best->availableGeometry() : rect;
}

}  // namespace kivo
