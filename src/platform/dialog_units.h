// Dialog templates are measured in dialog units, which follow the dialog's font: a
// horizontal unit is a quarter of the font's average character width, a vertical unit an
// eighth of its height. Computing them from the font on screen keeps every caption inside
// its control whatever Japanese font the system has.
#pragma once

#include <QFontMetricsF>
#include <QRect>
#include <QWidget>
#include <cmath>

namespace kivo {

inline QRect dialogUnits(const QWidget* dialog, int x, int y, int width, int height) {
    const QFontMetricsF metrics(dialog->font());
    const double unitX =
        metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 52.0 / 4.0;
    const double unitY = metrics.height() / 8.0;
    return {static_cast<int>(std::lround(x * unitX)), static_cast<int>(std::lround(y * unitY)),
            static_cast<int>(std::lround(width * unitX)), static_cast<int>(std::lround(height * unitY))};
}

}  // namespace kivo
