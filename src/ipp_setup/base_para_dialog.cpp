/*
 * Hosts the four IPP pages and keeps them in step with the session's workIpp. Moving between tabs
 * runs switchPage, which first settles the page being left and then prepares the one entered. OK
 * stores the thresholds a last time, while Cancel leaves workIpp as edited; the commands copy it
 * into the table only when run returns true.
 */
#include "ipp_setup/base_para_dialog.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

#include "ipp_setup/ipp_dialog_pages.h"
#include "ipp_setup/ipp_preview.h"
#include "platform/dialog_units.h"

namespace kivo {

CBaseParaDlg::CBaseParaDlg(Session& session, IppDialogMode mode, QWidget* parent)
    : QDialog(parent), session_(session), tabs_(new QTabWidget(this)) {
    setObjectName("ippDialog");
    setWindowTitle(ippDialogTitle(static_cast<int>(mode)));
    // Modal for the main window only: the corners are clicked in the board window.
    setWindowModality(Qt::WindowModal);
    setFixedSize(dialogUnits(this, 0, 0, 231, 189).size());
    tabs_->setGeometry(dialogUnits(this, 7, 7, 217, 160));
    // Taken before the pages are built, since three of them are handed savedIpp_ as the state to
    // go back to.
    session.ippEditing.workIpp.copyInto(savedIpp_);
    const IppParams& saved = savedIpp_;
    perspectivePage_ = new CSetComvTab(session, tabs_);
    gridPage_ = new CSetGridTab(session, saved, tabs_);
    thresholdPage_ = new CSetThreTab(session.ippEditing.workIpp, saved, tabs_);
    gammaPage_ = new CSetGammaTab(session, saved, tabs_);
    tabs_->addTab(perspectivePage_, "パース設定");
    tabs_->addTab(gridPage_, "グリッド設定");
    tabs_->addTab(thresholdPage_, "スレッショルド設定");
    tabs_->addTab(gammaPage_, "ガンマ設定");
    tabs_->setCurrentIndex(0);
    // Connected only after the tabs are added: QTabWidget reports a change of current tab for the
    // first one, which would run switchPage during construction.
    connect(tabs_, &QTabWidget::currentChanged, this, &CBaseParaDlg::switchPage);

    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("okButton");
    ok->setDefault(true);
    ok->setGeometry(dialogUnits(this, 52, 171, 50, 14));
    auto* cancel = new QPushButton("キャンセル", this);
    cancel->setObjectName("cancelButton");
    cancel->setGeometry(dialogUnits(this, 125, 171, 50, 14));
    connect(ok, &QPushButton::clicked, this, &CBaseParaDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CBaseParaDlg::reject);
}

CBaseParaDlg::~CBaseParaDlg() = default;

void CBaseParaDlg::switchPage(int next) {
    // currentTab_ still names the page being left here; it takes the new number only at the end.
    switch (currentTab_) {
        // Drops a half-finished set of corners, so no click handler stays on the board window
        // behind another page.
        case 0: perspectivePage_->picking().cancelPicking(); break;
        case 1:
            session_.ippEditing.dialogTab = 0;
            showIppPreview(session_, PreviewMode::Normal, 0, nullptr);
            break;
        case 2:
            // The check runs before values() is read, so what is stored is what the check left in
            // the fields.
            if (!thresholdPage_->checkThresholdRanges(true)) {
                session_.prompter.warn("設定範囲外の設定値をリセットしました");
            }
            storeThresholds(session_.ippEditing.workIpp, thresholdPage_->values());
            break;
        default: break;
    }
    if (next == 1) {
        session_.ippEditing.dialogTab = 1;
        gridPage_->updateGridControls();
        showIppPreview(session_, PreviewMode::Normal, 0, nullptr);
    } else if (next == 3) {
        gammaPage_->loadFromIpp();
    }
    currentTab_ = next;
}

void CBaseParaDlg::accept() {
    // The picking handler points into the perspective page, which is destroyed with the dialog, so
    // it must come off before the dialog closes.
    session_.windows.clearMouseHandler(BoardWindow::Current);
    // The edits are read as on leaving them, so an invalid value is reported again; then
    // it is put back without the page's reset message.
    thresholdPage_->checkThresholdRanges(true);
    storeThresholds(session_.ippEditing.workIpp, thresholdPage_->values());
    QDialog::accept();
}

// Escape and the window's close button end here too, as QDialog routes both to reject.
void CBaseParaDlg::reject() {
    session_.windows.clearMouseHandler(BoardWindow::Current);
    QDialog::reject();
}

bool BaseParaDialogRunner::run(Session& session, IppDialogMode mode) {
    CBaseParaDlg dialog(session, mode, owner_);
    // Drawn before exec, which does not return until the dialog is closed.
    showIppPreview(session, PreviewMode::Normal, 0, nullptr);
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace kivo
