/*
 * Lays out a fixed-size modal box by hand from the measured message and ends it with a different
 * result code for each button.
 */
#include "platform/qt_abort_ignore_box.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <algorithm>

namespace kivo {

CAbortIgnoreMsgBox::CAbortIgnoreMsgBox(const QString& message, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint),
      icon_(new QLabel(this)), text_(new QLabel(message, this)),
      abort_(new QPushButton("中止", this)), ignore_(new QPushButton("無視", this)) {
    setWindowTitle("kivo");
    setModal(true);
    // The text wraps at 400 pixels; the height of 10000 only leaves room for long messages.
    const QRect measured =
        QFontMetrics(font()).boundingRect(QRect(0, 0, 400, 10000), Qt::TextWordWrap, message);
    const int tw = measured.width();
    const int th = measured.height();
    const int h = std::max(th, 32);
    // A text of 300 x 60 gives a box of 368 x 122, with the icon at y 26 and the buttons at y 84,
    // which leaves 12 pixels below them.
    setFixedSize(tw + 68, h + 62);

    icon_->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    icon_->setGeometry(12, 12 + (h - 32) / 2, 32, 32);
    text_->setWordWrap(true);
    text_->setGeometry(56, 12, tw, th);
    abort_->setGeometry((tw - 102) / 2, th + 24, 80, 26);
    ignore_->setGeometry((tw - 102) / 2 + 90, th + 24, 80, 26);
    connect(abort_, &QPushButton::clicked, this, [this] { done(kAbort); });
    connect(ignore_, &QPushButton::clicked, this, [this] { done(kIgnore); });
}

}  // namespace kivo
