#include "app/about_dialog.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

namespace kivo {

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle("kivo について");
    setFixedSize(255, 101);
    auto* icon = new QLabel(this);
    icon->setPixmap(windowIcon().pixmap(32, 32));
    icon->setGeometry(21, 23, 30, 32);
    auto* name = new QLabel("Kivo、バージョン 1.0", this);
    name->setGeometry(63, 23, 180, 16);
    auto* line = new QLabel("碁盤の写真から棋譜を作ります", this);
    line->setGeometry(63, 42, 180, 16);
    auto* ok = new QPushButton("OK", this);
    ok->setDefault(true);
    ok->setGeometry(170, 67, 75, 23);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace kivo
