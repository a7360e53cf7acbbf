// "セレクト処理": the dialog that runs select processing from the current photograph,
// shows its progress and lets the user stop it between photographs.
#pragma once

#include <QDialog>

#include "moves/select_processing.h"

class QListWidget;
class QPushButton;

namespace kivo {

class CAutoSlctDlg : public QDialog, public SelectRunHost {
    Q_OBJECT
public:
    CAutoSlctDlg(Session& session, QWidget* parent = nullptr);

    enum class State { Ready, Running, Finished };
    State state() const { return state_; }
    QListWidget* progressList() const { return progress_; }
    QPushButton* startButton() const { return start_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* closeButton() const { return close_; }

    void appendProgress(const std::string& line) override;
    void pumpMessages() override;
    bool abortRequested() const override { return abortRequested_; }

    void start();
    void cancel();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    Session& session_;
    State state_ = State::Ready;
    bool abortRequested_ = false;
    QListWidget* progress_;
    QPushButton* start_;
    QPushButton* cancel_;
    QPushButton* close_;
};

}  // namespace kivo
