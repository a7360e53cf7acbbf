// The abort / ignore box of the SGF colour check: the message beside the warning icon,
// "中止" and "無視" below, sized to the measured text.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

namespace kivo {

class CAbortIgnoreMsgBox : public QDialog {
    Q_OBJECT
public:
    static constexpr int kAbort = 3;
    static constexpr int kIgnore = 5;

    explicit CAbortIgnoreMsgBox(const QString& message, QWidget* parent = nullptr);

    QLabel* icon() const { return icon_; }
    QLabel* text() const { return text_; }
    QPushButton* abortButton() const { return abort_; }
    QPushButton* ignoreButton() const { return ignore_; }

private:
    QLabel* icon_;
    QLabel* text_;
    QPushButton* abort_;
    QPushButton* ignore_;
};

}  // namespace kivo
