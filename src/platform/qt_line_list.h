// The image list on screen: list box 2001 as the LineList. Changes made by the program
// never look like the user's selection: only the user's own selection emits
// userSelectionChanged.
#pragma once

#include <QListWidget>

#include "platform/line_list.h"

namespace kivo {

class QtLineList : public QListWidget, public LineList {
    Q_OBJECT
public:
    explicit QtLineList(QWidget* parent = nullptr);

    int count() const override { return QListWidget::count(); }
    std::string text(int index) const override;
    void insert(int index, const std::string& line) override;
    void remove(int index) override;
    void clear() override;
    int current() const override { return currentRow(); }
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void select(int index) override;

signals:
    void userSelectionChanged();
};

}  // namespace kivo
