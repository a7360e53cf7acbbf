#include "platform/qt_line_list.h"

#include <QKeyEvent>
#include <QSignalBlocker>
#include <stdexcept>

namespace kivo {

QtLineList::QtLineList(QWidget* parent) : QListWidget(parent) {
    setObjectName("imageList");
    setSelectionMode(QAbstractItemView::SingleSelection);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFrameShape(QFrame::Box);
    setUniformItemSizes(true);
    connect(this, &QListWidget::currentRowChanged, this, [this] { emit userSelectionChanged(); });
}

std::string QtLineList::text(int index) const {
    const QListWidgetItem* line = item(index);
    if (!line) throw std::out_of_range("no list line " + std::to_string(index));
    return line->text().toStdString();
}

void QtLineList::insert(int index, const std::string& line) {
    const QSignalBlocker quiet(this);
    insertItem(index, QString::fromStdString(line));
}

void QtLineList::remove(int index) {
    const QSignalBlocker quiet(this);
    delete takeItem(index);
}

void QtLineList::clear() {
    const QSignalBlocker quiet(this);
    QListWidget::clear();
}

void QtLineList::select(int index) {
    const QSignalBlocker quiet(this);
    setCurrentRow(index);
    if (index < 0) clearSelection();
}

namespace {

// The view's keys (Backspace, Space, the arrows, '.'): a key the list does not use would
// travel up to the view and press its button; while the list has the focus it stays here.
bool isViewKey(const QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Backspace:
        case Qt::Key_Space:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Period: return true;
        default: return false;
    }
}

}  // namespace

void QtLineList::keyPressEvent(QKeyEvent* event) {
    QListWidget::keyPressEvent(event);
    if (isViewKey(event)) event->accept();
}

void QtLineList::keyReleaseEvent(QKeyEvent* event) {
    QListWidget::keyReleaseEvent(event);
    if (isViewKey(event)) event->accept();
}

}  // namespace kivo
