/*
 * Builds a small fixed-size dialog by placing each child with dialogUnits instead of a layout
 * manager; the OK button, also the default one, closes it through accept.
 */
#include "app/about_dialog.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "app/app_icon.h"
#include "platform/dialog_units.h"

namespace kivo {

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle("kivo について");
    setFixedSize(dialogUnits(this, 0, 0, 170, 62).size());
    auto* icon = new QLabel(this);
    const QRect iconPlace = dialogUnits(this, 14, 14, 20, 20);
    // The shorter side is requested so that the square icon fits its rectangle even when
    // horizontal and vertical units differ in pixels.
    icon->setPixmap(makeAppIcon().pixmap(std::min(iconPlace.width(), iconPlace.height())));
    icon->setGeometry(iconPlace);
    auto* name = new QLabel("Kivo、バージョン 1.0", this);
    name->setGeometry(dialogUnits(this, 42, 14, 114, 8));
    auto* line = new QLabel("碁盤の写真から棋譜を作ります", this);
    line->setGeometry(dialogUnits(this, 42, 26, 114, 8));
    auto* ok = new QPushButton("OK", this);
    ok->setDefault(true);
    ok->setGeometry(dialogUnits(this, 113, 41, 50, 14));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace kivo
