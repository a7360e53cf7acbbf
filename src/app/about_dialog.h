// "kivo について".
#pragma once

#include <QDialog>

namespace kivo {

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};

}  // namespace kivo
