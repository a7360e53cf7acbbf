// "要確認": the photographs the automatic recording could not settle, each with its reason.
// Choosing one goes to its line, where the user corrects by click and records again from
// the next line.
#pragma once

#include <QDockWidget>
#include <vector>

#include "recording/auto_recording.h"
#include "session/session.h"

class QListWidget;

namespace kivo {

class ReviewPanel : public QDockWidget {
    Q_OBJECT
public:
    ReviewPanel(Session& session, QWidget* parent);

    // Shows the entries (an empty list says so) and brings the panel up.
    void showEntries(const std::vector<ReviewEntry>& entries);
    QListWidget* list() const { return list_; }

private:
    void goToEntry(int row);

    Session& session_;
    QListWidget* list_;
    std::vector<ReviewEntry> entries_;
};

}  // namespace kivo
