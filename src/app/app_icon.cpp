/*
 * Paints the icon in code, with positions and radii as fractions of the requested size, and
 * gathers three renderings into one QIcon.
 */
#include "app/app_icon.h"

#include <QPainter>
#include <QPixmap>

namespace kivo {

QImage drawAppIcon(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(228, 188, 118));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The division is integral: 64 gives a pen of 2, but 16 gives 0, which max raises to 1.
    painter.setPen(QPen(QColor(70, 55, 40), std::max(1, size / 32)));
    for (int i = 1; i < 4; ++i) {
        // Multiplying before dividing keeps the spacing even: at size 22 the third line falls at
        // 16, not 15.
        painter.drawLine(size * i / 4, 0, size * i / 4, size);
        painter.drawLine(0, size * i / 4, size, size * i / 4);
    }
    const double r = size * 0.2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(25, 25, 28));
    painter.drawEllipse(QPointF(size * 0.25, size * 0.5), r, r);
    painter.setBrush(QColor(245, 245, 240));
    painter.setPen(QPen(QColor(150, 150, 150), std::max(1, size / 64)));
    painter.drawEllipse(QPointF(size * 0.75, size * 0.5), r, r);
    painter.end();
    return image;
}

QIcon makeAppIcon() {
    QIcon icon;
    for (int size : {16, 32, 64}) icon.addPixmap(QPixmap::fromImage(drawAppIcon(size)));
    return icon;
}

}  // namespace kivo
