// The four pages of the IPP settings dialog.
#pragma once

#include <QPushButton>
#include <QWidget>
#include <memory>

#include "ipp_setup/ipp_pages.h"
#include "ipp_setup/corner_picking.h"
#include "platform/after_paint.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QSlider;

namespace kivo {

// "パース設定": the four corners, with the zoom.
class CSetComvTab : public QWidget, public PickingPage {
    Q_OBJECT
public:
    CSetComvTab(Session& session, QWidget* parent);
    CornerPicking& picking() { return *picking_; }

    void pickStateChanged(int pickState) override;
    void cornerListChanged(const std::vector<std::string>& lines) override;
    void zoomButtonText(const std::string& text) override;
    void zoomCheckChanged(bool ticked) override;
    void requestRepaint() override { update(); }

    QListWidget* cornerList() const { return cornerList_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::unique_ptr<CornerPicking> picking_;
    QListWidget* cornerList_;
    QPushButton* startButton_;
    QPushButton* cancelButton_;
    QCheckBox* zoomCheck_;
    QPushButton* zoomButton_;
    QRadioButton* zoomRadios_[3];
    QPushButton* detectButton_;
    AfterPaint afterPaint_;
};

// A push button whose caption runs upwards.
class CVButton : public QPushButton {
    Q_OBJECT
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// "グリッド設定": moves and stretches the grid one pixel at a time.
class CSetGridTab : public QWidget {
    Q_OBJECT
public:
    CSetGridTab(Session& session, const IppParams& saved, QWidget* parent);
    void updateGridControls();
    QPushButton* button(GridButton which) const;
    QPushButton* resetButton() const { return reset_; }

private:
    Session& session_;
    const IppParams& saved_;
    QPushButton* buttons_[8];
    QPushButton* reset_;
};

// "スレッショルド設定": thresholds A to D.
class CSetThreTab : public QWidget {
    Q_OBJECT
public:
    CSetThreTab(const IppParams& edited, const IppParams& saved, QWidget* parent);
    // Reads the edits (asking for an integer in range where one is not), puts values out
    // of range back to the saved ones and writes the edits again; true when nothing was
    // put back.
    bool checkThresholdRanges(bool showMessages);
    ThresholdValues values() const { return values_; }
    QLineEdit* edit(int index) const { return edits_[index]; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool readEdits(bool showMessages);
    void writeEdits();

    const IppParams& saved_;
    ThresholdValues values_;
    // A message is up, or the focus is being put back: the focus leaving another edit
    // meanwhile is our own doing, not the user's, and must not report again.
    bool reporting_ = false;
    QLineEdit* edits_[4];
    QLabel* labels_[4];
};

// "ガンマ設定": the gamma with a slider and a live preview.
class CSetGammaTab : public QWidget {
    Q_OBJECT
public:
    CSetGammaTab(Session& session, const IppParams& saved, QWidget* parent);
    void loadFromIpp();
    QSlider* slider() const { return slider_; }
    QLineEdit* text() const { return text_; }

private:
    Session& session_;
    const IppParams& saved_;
    QLineEdit* text_;
    QSlider* slider_;
};

}  // namespace kivo
