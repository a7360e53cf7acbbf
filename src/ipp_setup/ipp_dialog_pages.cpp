/*
 * Builds the four pages of the settings dialog and ties their widgets to the code that does the
 * work. The corner page hands its clicks to a CornerPicking, which answers through the page's
 * callbacks. The grid and gamma pages change session.ippEditing.workIpp directly and redraw the
 * preview after a change. The threshold page instead keeps its own copy of the numbers, which is
 * read back with values(). The grid, threshold and gamma pages hold the saved IPP by reference for
 * their reset buttons, so it must outlive them.
 */
#include "ipp_setup/ipp_dialog_pages.h"

#include <QCheckBox>
#include <QEvent>
#include <QFocusEvent>
#include <QRegularExpressionValidator>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QRadioButton>
#include <QSlider>
#include <QStyleOptionButton>

#include "model/ipp_limits.h"
#include "ipp_setup/ipp_preview.h"
#include "platform/dialog_units.h"

namespace kivo {

// --- perspective ------------------------------------------------------------------------

CSetComvTab::CSetComvTab(Session& session, QWidget* parent)
    : QWidget(parent), cornerList_(new QListWidget(this)), startButton_(new QPushButton("設定開始", this)),
      cancelButton_(new QPushButton("キャンセル", this)), zoomCheck_(new QCheckBox("ズーム", this)),
      zoomButton_(new QPushButton("拡大", this)), detectButton_(new QPushButton("自動検出", this)) {
    setObjectName("perspectivePage");
    cornerList_->setObjectName("cornerList");
    startButton_->setObjectName("startPickingButton");
    cancelButton_->setObjectName("cancelPickingButton");
    zoomCheck_->setObjectName("zoomCheck");
    zoomButton_->setObjectName("zoomButton");
    detectButton_->setObjectName("detectCornersButton");
    cornerList_->setGeometry(dialogUnits(this, 7, 7, 120, 128));
    startButton_->setGeometry(dialogUnits(this, 139, 7, 60, 15));
    cancelButton_->setGeometry(dialogUnits(this, 139, 26, 59, 14));
    zoomCheck_->setGeometry(dialogUnits(this, 150, 50, 33, 10));
    // The group box is only a frame behind the zoom controls: they are children of the page, not
    // of the box, so their positions are page coordinates too.
    auto* group = new QGroupBox(this);
    group->setGeometry(dialogUnits(this, 135, 64, 61, 62));
    zoomButton_->setGeometry(dialogUnits(this, 141, 72, 50, 14));
    // The group box was created after the button and would cover it, so the button is raised. The
    // radio buttons are created later still and lie on top already.
    zoomButton_->raise();
    detectButton_->setGeometry(dialogUnits(this, 139, 129, 60, 14));
    const char* captions[3] = {" x2", " x3", " x4"};
    // The index gives caption, object name and factor together: i = 0 is " x2", "zoom2" and 2.0,
    // and i = 2 is " x4", "zoom4" and 4.0.
    for (int i = 0; i < 3; ++i) {
        zoomRadios_[i] = new QRadioButton(captions[i], this);
        zoomRadios_[i]->setObjectName(QString("zoom%1").arg(i + 2));
        zoomRadios_[i]->setGeometry(dialogUnits(this, 155, 91 + 11 * i, 26, 10));
        connect(zoomRadios_[i], &QRadioButton::clicked, this,
                [this, i] { picking_->chooseZoom(static_cast<float>(i + 2)); });
    }
    // picking_ does not exist yet. This is harmless because setChecked does not emit clicked, the
    // only signal of these buttons that is connected.
    zoomRadios_[0]->setChecked(true);
    // Created once all the widgets exist, because the page is passed in as the receiver of
    // callbacks that write to them. The handlers below use picking_ without a null check.
    picking_ = std::make_unique<CornerPicking>(session, *this);
    connect(startButton_, &QPushButton::clicked, this, [this] { picking_->startPicking(); });
    connect(cancelButton_, &QPushButton::clicked, this, [this] { picking_->cancelPicking(); });
    connect(zoomCheck_, &QCheckBox::clicked, this, [this](bool ticked) { picking_->setZoomCheck(ticked); });
    connect(zoomButton_, &QPushButton::clicked, this, [this] { picking_->toggleZoomedIn(); });
    connect(detectButton_, &QPushButton::clicked, this, [this] { picking_->detectCorners(); });
    // Puts the buttons into the idle state: only start and detect can be pressed.
    pickStateChanged(0);
}

// The control states follow from the pick state alone. 0 allows start and detect; 1 allows cancel,
// the zoom check and detect; 2 allows cancel, the zoom check, the zoom button and the factors;
// above 2 the factors are locked and the zoom button still works.
void CSetComvTab::pickStateChanged(int pickState) {
    startButton_->setEnabled(pickState == 0);
    cancelButton_->setEnabled(pickState != 0);
    zoomCheck_->setEnabled(pickState != 0);
    zoomButton_->setEnabled(pickState >= 2);
    for (QRadioButton* radio : zoomRadios_) radio->setEnabled(pickState == 2);
    // Not while a zoomed view is up: the corners found replace any clicked so far.
    detectButton_->setEnabled(pickState <= 1);
}

// Rebuilds the list from scratch, so the caller passes all lines and not just the new one.
// Scrolling down keeps the last line in view.
void CSetComvTab::cornerListChanged(const std::vector<std::string>& lines) {
    cornerList_->clear();
    for (const std::string& line : lines) cornerList_->addItem(QString::fromStdString(line));
    cornerList_->scrollToBottom();
}

void CSetComvTab::zoomButtonText(const std::string& text) { zoomButton_->setText(QString::fromStdString(text)); }

// setChecked does not emit clicked, so setting the tick from here does not run back into
// setZoomCheck.
void CSetComvTab::zoomCheckChanged(bool ticked) { zoomCheck_->setChecked(ticked); }

void CSetComvTab::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    // The picked corner may ask "このパース変換を採用しますか？": just after the paint, not in it.
    afterPaint_.schedule(this, [this] { picking_->handlePaint(); });
}

// --- grid ---------------------------------------------------------------------------------

void CVButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // The style draws the button without its caption, which is then drawn turned by the lines
    // below.
    option.text.clear();
    style()->drawControl(QStyle::CE_PushButton, &option, &painter, this);
    // The caption bypasses the style, so its greyed look for a disabled button has to be chosen
    // here.
    painter.setPen(isEnabled() ? palette().color(QPalette::ButtonText) : QColor(150, 150, 150));
    // With the origin in the middle and the axes turned a quarter to the left, the text rectangle
    // needs width and height exchanged: a button 30 wide and 170 high gets a rectangle of 170 by
    // 30 around the centre.
    painter.translate(width() / 2, height() / 2);
    painter.rotate(-90);
    painter.drawText(QRect(-height() / 2, -width() / 2, height(), width()), Qt::AlignCenter, text());
}

CSetGridTab::CSetGridTab(Session& session, const IppParams& saved, QWidget* parent)
    : QWidget(parent), session_(session), saved_(saved) {
    setObjectName("gridPage");
    struct Layout {
        GridButton which;
        const char* caption;
        const char* name;
        QRect place;
        bool vertical;
    };
    // One row for each GridButton value. The order of the rows is free, since the buttons are
    // stored by enum value below.
    const Layout layout[8] = {
        {GridButton::Up, "UP", "upButton", dialogUnits(this, 59, 10, 29, 21), false},
        {GridButton::Down, "DOWN", "downButton", dialogUnits(this, 59, 63, 29, 22), false},
        {GridButton::Left, "LEFT", "leftButton", dialogUnits(this, 22, 36, 29, 21), false},
        {GridButton::Right, "RIGHT", "rightButton", dialogUnits(this, 94, 36, 29, 21), false},
        {GridButton::NarrowerWidth, "--> N <--", "narrowerWidthButton", dialogUnits(this, 16, 92, 115, 14), false},
        {GridButton::WiderWidth, "<-- W -->", "widerWidthButton", dialogUnits(this, 16, 108, 115, 14), false},
        {GridButton::NarrowerHeight, "--> N <--", "narrowerHeightButton", dialogUnits(this, 141, 5, 15, 86), true},
        {GridButton::WiderHeight, "<-- W -->", "widerHeightButton", dialogUnits(this, 159, 5, 15, 86), true},
    };
    for (int i = 0; i < 8; ++i) {
        const Layout& item = layout[i];
        QPushButton* button = item.vertical ? new CVButton(item.caption, this) : new QPushButton(item.caption, this);
        button->setObjectName(item.name);
        button->setGeometry(item.place);
        // button() looks up by the same enum value, so GridButton must stay numbered from 0 and
        // buttons_ must have room for each value.
        buttons_[static_cast<int>(item.which)] = button;
        // which is captured by value because the layout table is gone by the time of a click. A
        // refused step leaves the grid as it was, and the preview is simply drawn again.
        connect(button, &QPushButton::clicked, this, [this, which = item.which] {
            pressGridButton(session_.ippEditing.workIpp, which);
            showIppPreview(session_, PreviewMode::Normal, 0, nullptr);
        });
    }
    reset_ = new QPushButton("リセット", this);
    reset_->setObjectName("gridResetButton");
    reset_->setGeometry(dialogUnits(this, 70, 131, 50, 14));
    connect(reset_, &QPushButton::clicked, this, [this] {
        // Only the offsets and added sizes go back; corners, thresholds and gamma in the work IPP
        // keep their edits.
        resetGrid(session_.ippEditing.workIpp, saved_);
        showIppPreview(session_, PreviewMode::Normal, 0, nullptr);
    });
}

QPushButton* CSetGridTab::button(GridButton which) const { return buttons_[static_cast<int>(which)]; }

// Moving the grid makes sense only once the work IPP is set, so until then the eight step buttons
// are disabled and no preview is drawn from here.
void CSetGridTab::updateGridControls() {
    const bool set = !session_.ippEditing.workIpp.isUnset();
    for (QPushButton* button : buttons_) button->setEnabled(set);
    if (set) showIppPreview(session_, PreviewMode::Normal, 0, nullptr);
}

// --- thresholds ---------------------------------------------------------------------------

namespace {
// Ranges, labels, edits and valueAt share one index: 0 to 3 stand for thresholds A to D. A change
// of order must be made in all of them.
const ValueRange kRanges[4] = {kRangeA, kRangeB, kRangeC, kRangeD};
const char* const kLabels[4] = {"A) 写り込みと判定する変化目数下限(%1 - %2)",
                                "B) 写り込み検出の敷居値(%1 - %2)",
                                "C) 変化部分検出の敷居値(%1 - %2)",
                                "D) 黒石と判定する明度レベル上限(%1 - %2)"};
// Returns a reference so that the same function serves reading and writing. Any index other than
// 0, 1 or 2 ends up at d.
int& valueAt(ThresholdValues& values, int index) {
    switch (index) {
        case 0: return values.a;
        case 1: return values.b;
        case 2: return values.c;
        default: return values.d;
    }
}
}  // namespace

// edited is only read here to fill values_, whereas saved is kept by reference for the reset and
// the range check.
CSetThreTab::CSetThreTab(const IppParams& edited, const IppParams& saved, QWidget* parent)
    : QWidget(parent), saved_(saved), values_(thresholdsOf(edited)) {
    setObjectName("thresholdPage");
    const int labelY[4] = {17, 42, 68, 95};
    const int editY[4] = {16, 41, 66, 93};
    for (int i = 0; i < 4; ++i) {
        labels_[i] = new QLabel(QString(kLabels[i]).arg(kRanges[i].low).arg(kRanges[i].high), this);
        labels_[i]->setGeometry(dialogUnits(this, 9, labelY[i], 140, 10));
        edits_[i] = new QLineEdit(this);
        edits_[i]->setObjectName(QString("threshold%1").arg(QChar('A' + i)));
        // Only digits can be typed, so a minus sign is impossible, but an empty edit is still
        // accepted and has to be dealt with in readEdits.
        edits_[i]->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edits_[i]));
        edits_[i]->setGeometry(dialogUnits(this, 154, editY[i], 41, 14));
        edits_[i]->installEventFilter(this);
    }
    auto* reset = new QPushButton("リセット", this);
    reset->setObjectName("thresholdResetButton");
    reset->setGeometry(dialogUnits(this, 41, 120, 50, 14));
    auto* system = new QPushButton("システム値", this);
    system->setObjectName("systemValuesButton");
    system->setGeometry(dialogUnits(this, 110, 120, 50, 14));
    connect(reset, &QPushButton::clicked, this, [this] {
        // Back to the thresholds of the saved IPP, whereas the other button takes the defaults of
        // ThresholdValues: 12, 25, 40 and 150.
        values_ = thresholdsOf(saved_);
        writeEdits();
    });
    connect(system, &QPushButton::clicked, this, [this] {
        values_ = ThresholdValues();
        writeEdits();
    });
    writeEdits();
}

void CSetThreTab::writeEdits() {
    for (int i = 0; i < 4; ++i) edits_[i]->setText(QString::number(valueAt(values_, i)));
}

// Takes the edits over into values_ in order and stops at the first bad one, so a call shows at
// most one message. An out-of-range number is stored all the same; checkThresholdRanges is what
// replaces it.
bool CSetThreTab::readEdits(bool showMessages) {
    for (int i = 0; i < 4; ++i) {
        bool isNumber = false;
        // toInt fails for an empty text and for a number too large for an int; the earlier value
        // in values_ then stays.
        const int value = edits_[i]->text().toInt(&isNumber);
        if (isNumber) valueAt(values_, i) = value;
        if (!isNumber || !kRanges[i].holds(value)) {
            if (showMessages && !reporting_) {
                reporting_ = true;
                QMessageBox::warning(this, "kivo",
                                     isNumber ? QString("%1 から %2 までの整数を入力してください。")
                                                    .arg(kRanges[i].low)
                                                    .arg(kRanges[i].high)
                                              : QString("整数を入力してください。"));
                // The focus moves while reporting_ is still set, because the edit losing it sends
                // its focus-out event at once.
                edits_[i]->setFocus();
                reporting_ = false;
            }
            return false;
        }
    }
    return true;
}

bool CSetThreTab::checkThresholdRanges(bool showMessages) {
    readEdits(showMessages);
    // The kivo:: is needed: inside the class the plain name finds this method, which hides the
    // free function.
    const bool kept = kivo::checkThresholdRanges(values_, saved_);
    writeEdits();
    return kept;
}

// Checks an edit as soon as the user leaves it. A hidden page is left alone, so no message comes
// up for edits that cannot be seen.
bool CSetThreTab::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut && isVisible()) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // A message box taking the focus is not the user leaving the edit.
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) {
            readEdits(true);
        }
    }
    // The event is passed on, not swallowed, so the edit still does its own handling of the lost
    // focus.
    return QWidget::eventFilter(watched, event);
}

// --- gamma --------------------------------------------------------------------------------

CSetGammaTab::CSetGammaTab(Session& session, const IppParams& saved, QWidget* parent)
    : QWidget(parent), session_(session), saved_(saved), text_(new QLineEdit(this)),
      slider_(new QSlider(Qt::Horizontal, this)) {
    setObjectName("gammaPage");
    text_->setObjectName("gammaText");
    text_->setReadOnly(true);
    text_->setAlignment(Qt::AlignCenter);
    text_->setGeometry(dialogUnits(this, 66, 22, 70, 12));
    slider_->setObjectName("gammaSlider");
    slider_->setGeometry(dialogUnits(this, 15, 51, 167, 26));
    // Set before valueChanged is connected, so adjusting the slider to its range cannot write a
    // gamma into the work IPP.
    slider_->setRange(kGammaLow, kGammaHigh);
    slider_->setTickPosition(QSlider::TicksAbove);
    slider_->setTickInterval(50);
    slider_->setPageStep(1);
    slider_->setSingleStep(20);
    auto* reset = new QPushButton("リセット", this);
    reset->setObjectName("gammaResetButton");
    reset->setGeometry(dialogUnits(this, 72, 96, 50, 14));
    // The reset copies the whole IPP back, corners included: from an IPP that was not yet set
    // it would unset the corners just picked, and OK would then store a base IPP without them.
    reset->setEnabled(!saved_.isUnset());
    connect(slider_, &QSlider::valueChanged, this, [this](int value) {
        text_->setText(QString::number(value));
        // loadFromIpp stores the gamma before it moves the slider, so the values are equal then
        // and no preview is drawn. Only a move of the slider itself gets past this test.
        if (session_.ippEditing.workIpp.gamma != value) {
            session_.ippEditing.workIpp.setGamma(value);
            showIppPreview(session_, PreviewMode::Normal, 0, nullptr);
        }
    });
    connect(reset, &QPushButton::clicked, this, [this] {
        saved_.copyInto(session_.ippEditing.workIpp);
        loadFromIpp();
        // Needed here because loadFromIpp has already stored the gamma, so the slider's handler
        // skips the preview.
        showIppPreview(session_, PreviewMode::Normal, 0, nullptr);
    });
    loadFromIpp();
}

// Brings the gamma into the slider's range and writes it back, so the work IPP and the page agree:
// a gamma of 0 becomes 1 in both.
void CSetGammaTab::loadFromIpp() {
    const int value = clampGamma(session_.ippEditing.workIpp.gamma);
    session_.ippEditing.workIpp.setGamma(value);
    slider_->setValue(value);
    // Set by hand because the slider emits nothing when its value does not change. An IPP with
    // gamma 1 finds a new slider already at 1, and the text would stay empty.
    text_->setText(QString::number(value));
}

}  // namespace kivo
