/*
 * Lists the entries of a recording and moves the session to an entry's line when its row becomes
 * current; row n stands for entries_[n], so the copy and the rows are replaced together.
 */
#include "app/review_panel.h"

#include <QListWidget>

#include "app/navigation.h"
#include "display/position_display.h"

namespace kivo {

ReviewPanel::ReviewPanel(Session& session, QWidget* parent)
    : QDockWidget("要確認", parent), session_(session), list_(new QListWidget(this)) {
    setObjectName("reviewPanel");
    list_->setObjectName("reviewList");
    setWidget(list_);
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    connect(list_, &QListWidget::currentRowChanged, this, &ReviewPanel::goToEntry);
}

void ReviewPanel::showEntries(const std::vector<ReviewEntry>& entries) {
    entries_ = entries;
    // Clearing and filling can change the current row; with signals on, goToEntry would move the
    // user to another photograph.
    const QSignalBlocker quiet(list_);
    list_->clear();
    for (const ReviewEntry& entry : entries_) {
        list_->addItem(QString::fromStdString(entry.fileName + "  " + entry.reason));
    }
    // This row has no entry behind it, so goToEntry ignores it.
    if (entries_.empty()) list_->addItem("確認の必要な画像はありません");
    show();
    raise();
}

void ReviewPanel::goToEntry(int row) {
    if (row < 0 || row >= static_cast<int>(entries_.size())) return;
    const int line = entries_[static_cast<size_t>(row)].line;
    // The image list may have become shorter since the entries were made.
    if (line < session_.document.imageList.count()) goToLine(session_, line);
}

}  // namespace kivo
