// The main view: the image list, the navigation and editing buttons, the display check
// boxes, the position slider and the status line, laid out by hand for the client size;
// and the two board windows beside it. Every button calls a core command on the Session.
#pragma once

#include <QWidget>
#include <memory>

#include "platform/after_paint.h"
#include "platform/highgui_board_windows.h"
#include "platform/qt_line_list.h"
#include "platform/view_surface.h"
#include "session/session.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QSlider;

namespace kivo {

class IppDialog;

class CkivoView : public QWidget, public ViewSurface {
    Q_OBJECT
public:
    // The view lays out list, the document's list box, and takes it as its child.
    CkivoView(Document& document, QtLineList* list, Prompter& prompter, QWidget* parent = nullptr);
    ~CkivoView() override;

    Session& session() { return *session_; }
    QtLineList* imageList() const { return imageList_; }
    HighguiBoardWindows& boardWindows() { return *windows_; }
    // The IPP settings dialog the IPP commands run; set by the frame.
    void setIppDialog(IppDialog* dialog) { ippDialog_ = dialog; }

    void setSliderPosition(int position) override;
    void setStatusTexts(const StatusLines& texts) override;
    void requestRepaint() override;

    // The exact layout for a client area of width cx and height cy.
    void layoutControls(int cx, int cy);

    // Commands the frame's menus reach.
    void runSelectProcessing();
    void runSetBaseIpp();
    void runSetAdditionalIpp();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPushButton* makeButton(int id, const char* caption, const char* name, const char* tip);
    QCheckBox* makeCheck(int id, const char* caption, const char* name, bool DisplayOptions::*option);
    bool routeKey(QObject* watched, QKeyEvent* key);

    QtLineList* imageList_;
    QPushButton* nextButton_ = nullptr;
    QPushButton* backButton_ = nullptr;
    QPushButton* nextUslButton_ = nullptr;
    QPushButton* selUslButton_ = nullptr;
    QPushButton* clearButton_ = nullptr;
    QPushButton* startButton_ = nullptr;
    QPushButton* endButton_ = nullptr;
    QPushButton* ippNextButton_ = nullptr;
    QPushButton* ippBackButton_ = nullptr;
    QPushButton* lineNextButton_ = nullptr;
    QPushButton* lineBackButton_ = nullptr;
    QSlider* positionSlider_ = nullptr;
    QCheckBox* changesCheck_ = nullptr;
    QCheckBox* moveOrderCheck_ = nullptr;
    QCheckBox* playedCheck_ = nullptr;
    QCheckBox* gridCheck_ = nullptr;
    QLabel* statusPosition_ = nullptr;
    QLabel* statusRangeCounts_ = nullptr;
    QLabel* statusAllCounts_ = nullptr;

    std::unique_ptr<HighguiBoardWindows> windows_;
    std::unique_ptr<Session> session_;
    IppDialog* ippDialog_ = nullptr;
    AfterPaint afterPaint_;
};

}  // namespace kivo
