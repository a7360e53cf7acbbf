/*
 * Runs a long job in a modal dialog, showing its progress lines and letting the user cancel. The
 * job is called directly from start() and receives the dialog as its RunHost, so the window only
 * reacts while events are pumped. state_ goes from Ready to Running to Finished and decides what
 * the buttons, Escape and the close request may do.
 */
#include "app/select_processing_dialog.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QListWidget>
#include <QPushButton>

#include "platform/dialog_units.h"

namespace kivo {

namespace {

const RunDialogTexts kSelectTexts = {"セレクト処理", "この局面以降のセレクト処理を行います", "セレクト処理 開始",
                                     "セレクト処理 完了", "セレクト処理 中止", "セレクト処理を中断しますか"};

}  // namespace

// The select processing is one case of the general dialog: fixed texts, and a job that reports
// whether it was stopped.
CAutoSlctDlg::CAutoSlctDlg(Session& session, QWidget* parent)
    : CAutoSlctDlg(session, kSelectTexts, [&session](RunHost& host) { return runSelectProcessing(session.document, session.prompter, host).stopped; },
                   parent) {}

CAutoSlctDlg::CAutoSlctDlg(Session& session, const RunDialogTexts& texts, Job job, QWidget* parent)
    : QDialog(parent), session_(session), texts_(texts), job_(std::move(job)), progress_(new QListWidget(this)),
      start_(new QPushButton("開始", this)), cancel_(new QPushButton("キャンセル", this)),
      close_(new QPushButton("閉じる", this)) {
    setObjectName("selectProcessingDialog");
    setWindowTitle(texts_.title);
    setFixedSize(dialogUnits(this, 0, 0, 209, 144).size());
    progress_->setGeometry(dialogUnits(this, 7, 7, 195, 119));
    start_->setGeometry(dialogUnits(this, 31, 128, 50, 14));
    close_->setGeometry(dialogUnits(this, 76, 128, 50, 14));
    cancel_->setGeometry(dialogUnits(this, 119, 128, 50, 14));
    start_->setObjectName("startButton");
    cancel_->setObjectName("cancelButton");
    close_->setObjectName("closeButton");
    progress_->addItem(texts_.intro);
    progress_->addItem("    　　　開始 / キャンセル ?");
    close_->hide();
    connect(start_, &QPushButton::clicked, this, &CAutoSlctDlg::start);
    connect(cancel_, &QPushButton::clicked, this, &CAutoSlctDlg::cancel);
    connect(close_, &QPushButton::clicked, this, [this] {
        if (state_ != State::Running) accept();
    });
}

void CAutoSlctDlg::appendProgress(const std::string& line) {
    progress_->addItem(QString::fromStdString(line));
    // Making the newest line current scrolls it into view.
    progress_->setCurrentRow(progress_->count() - 1);
}

// The job occupies the thread that handles the window; clicks on the cancel button arrive during a
// run only through this call.
void CAutoSlctDlg::pumpMessages() { QCoreApplication::processEvents(); }

void CAutoSlctDlg::start() {
    // A run can be started once per dialog; a click that arrives during or after it is ignored.
    if (state_ != State::Ready) return;
    appendProgress(texts_.started);
    cancel_->setEnabled(true);
    cancel_->setDown(true);
    cancel_->setDefault(true);
    start_->setEnabled(false);
    // Set before the job is called, because cancel, reject and closeEvent can be reached from
    // inside it and behave differently during a run.
    state_ = State::Running;
    const bool stopped = job_(*this);
    appendProgress(stopped ? texts_.aborted : texts_.finished);
    state_ = State::Finished;
    start_->hide();
    cancel_->hide();
    close_->show();
    close_->setEnabled(true);
    close_->setDefault(true);
}

void CAutoSlctDlg::cancel() {
    if (state_ != State::Running) {
        // Before a run there is nothing to abort, so the dialog just closes.
        QDialog::reject();
        return;
    }
    // Only records the request; the dialog stays open until the job returns and start() reports
    // the result. Answering no withdraws the request and shows the button pressed again, as during
    // the run.
    abortRequested_ = true;
    cancel_->setDown(false);
    if (!session_.prompter.askYesNo(texts_.cancelQuestion)) {
        abortRequested_ = false;
        cancel_->setDown(true);
    }
}

void CAutoSlctDlg::closeEvent(QCloseEvent* event) {
    if (state_ == State::Running) {
        // Closing is refused during a run, since the job still uses this dialog.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void CAutoSlctDlg::reject() {
    // Escape and the window's close request; ignored while the run goes on.
    if (state_ != State::Running) QDialog::reject();
}

}  // namespace kivo
