// "IPP設定": the settings dialog of an IPP with its four pages (perspective, grid,
// thresholds, gamma). It edits the view's workIpp; the command decides what reaches the
// table.
#pragma once

#include <QDialog>

#include "ipp_setup/ipp_commands.h"

class QTabWidget;

namespace kivo {

class CkivoView;
class CSetComvTab;
class CSetGridTab;
class CSetThreTab;
class CSetGammaTab;

class CBaseParaDlg : public QDialog {
    Q_OBJECT
public:
    CBaseParaDlg(Session& session, IppDialogMode mode, QWidget* parent = nullptr);
    ~CBaseParaDlg() override;

    QTabWidget* tabs() const { return tabs_; }
    CSetComvTab* perspectivePage() const { return perspectivePage_; }
    CSetGridTab* gridPage() const { return gridPage_; }
    CSetThreTab* thresholdPage() const { return thresholdPage_; }
    CSetGammaTab* gammaPage() const { return gammaPage_; }

    void accept() override;
    void reject() override;

private:
    void switchPage(int next);

    Session& session_;
    IppParams savedIpp_;  // as the dialog opened, for the reset buttons
    QTabWidget* tabs_;
    CSetComvTab* perspectivePage_;
    CSetGridTab* gridPage_;
    CSetThreTab* thresholdPage_;
    CSetGammaTab* gammaPage_;
    int currentTab_ = 0;
};

// Runs the dialog for the IPP commands.
class BaseParaDialogRunner : public IppDialog {
public:
    explicit BaseParaDialogRunner(QWidget* owner) : owner_(owner) {}
    bool run(Session& session, IppDialogMode mode) override;

private:
    QWidget* owner_;
};

}  // namespace kivo
