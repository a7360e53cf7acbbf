// "セレクト処理": the dialog that runs select processing from the current photograph,
// shows its progress and lets the user stop it between photographs. The automatic
// recording runs in the same dialog with its own texts.
#pragma once

#include <QDialog>
#include <functional>

#include "moves/select_processing.h"
#include "session/session.h"

class QListWidget;
class QPushButton;

namespace kivo {

// What a run dialog says: its title, the question before it starts, the first and last
// progress lines and the question on cancel.
struct RunDialogTexts {
    const char* title;
    const char* intro;
    const char* started;
    const char* finished;
    const char* aborted;
    const char* cancelQuestion;
};

class CAutoSlctDlg : public QDialog, public RunHost {
    Q_OBJECT
public:
    // The run; true when it stopped early (cancelled, or a photograph it could not use).
    using Job = std::function<bool(RunHost&)>;
    CAutoSlctDlg(Session& session, QWidget* parent = nullptr);
    // Another long job from the current photograph, in the same dialog.
    CAutoSlctDlg(Session& session, const RunDialogTexts& texts, Job job, QWidget* parent = nullptr);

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
    RunDialogTexts texts_;
    Job job_;
    State state_ = State::Ready;
    bool abortRequested_ = false;
    QListWidget* progress_;
    QPushButton* start_;
    QPushButton* cancel_;
    QPushButton* close_;
};

}  // namespace kivo
