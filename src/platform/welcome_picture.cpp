/*
 * Paints the text with Qt onto a filled image, then converts the pixels to an OpenCV matrix in BGR
 * order.
 */
#include "platform/welcome_picture.h"

#include <QFont>
#include <QImage>
#include <QPainter>

#include <opencv2/imgproc.hpp>

namespace kivo {

cv::Mat welcomePicture(const QString& text) {
    constexpr int kSide = 500;
    QImage image(kSide, kSide, QImage::Format_RGB888);
    image.fill(QColor(214, 178, 120));
    {
        // The painter lives in its own block so that it has finished with the image before the
        // pixels are read.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing);
        QFont font = painter.font();
        font.setPixelSize(20);
        painter.setFont(font);
        painter.setPen(QColor(60, 40, 20));
        painter.drawText(QRect(30, 0, kSide - 60, kSide), Qt::AlignCenter | Qt::TextWordWrap, text);
    }
    // This matrix borrows the QImage's memory, with Qt's row length as its stride; the conversion
    // below fills a matrix of its own, which outlives the image.
    const cv::Mat rgb(kSide, kSide, CV_8UC3, image.bits(), static_cast<size_t>(image.bytesPerLine()));
    cv::Mat bgr;
    cv::cvtColor(rgb, bgr, cv::COLOR_RGB2BGR);
    return bgr;
}

}  // namespace kivo
