// What a new user sees before anything is open and where the program explains itself:
// board windows with no foreign toolbar and a first step, 操作説明, tooltips, access keys.
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "command_ids.h"
#include "platform/welcome_picture.h"
#include "ui_support.h"

namespace kivo {
namespace {

TEST(GuidanceTest, BoardWindowsShowAFirstStepAndNoHighguiBars) {
    testing_support::FrameFixture f;
    f.frame->show();
    for (BoardWindow window : {BoardWindow::Current, BoardWindow::Previous}) {
        const QWidget* board = f.frame->view().boardWindows().windowWidget(window);
        ASSERT_NE(board, nullptr);
        EXPECT_TRUE(board->findChildren<QToolBar*>().empty());
        EXPECT_TRUE(board->findChildren<QStatusBar*>().empty());
    }
    // An even wood colour where the stripes were, with dark writing in the middle.
    const cv::Mat picture = welcomePicture("ファイル → 新規作成");
    ASSERT_EQ(picture.size(), cv::Size(500, 500));
    EXPECT_EQ(picture.at<cv::Vec3b>(5, 5), picture.at<cv::Vec3b>(60, 5));
    EXPECT_EQ(picture.at<cv::Vec3b>(5, 5), picture.at<cv::Vec3b>(490, 490));
    cv::Mat grey;
    cv::cvtColor(picture(cv::Rect(0, 230, 500, 40)), grey, cv::COLOR_BGR2GRAY);
    double darkest = 0;
    cv::minMaxLoc(grey, &darkest);
    EXPECT_LT(darkest, 100);
}

TEST(GuidanceTest, TheOperationGuideOpensFromHelpAndControlsExplainThemselves) {
    testing_support::FrameFixture f;
    // Wide enough that ヘルプ stands on the menu bar whatever the font, not in its overflow.
    f.frame->resize(640, 540);
    f.frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.frame.get()));
    QMenu* help = testing_support::openMenu(*f.frame, "ヘルプ");
    ASSERT_NE(help, nullptr);
    QAction* guide = f.frame->action(ids::kOperationGuide);
    ASSERT_NE(guide, nullptr);
    std::string shownText;
    QTimer::singleShot(0, [&shownText] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        shownText = box->text().toStdString();
        box->button(QMessageBox::Ok)->click();
    });
    QTest::mouseClick(help, Qt::LeftButton, {}, help->actionGeometry(guide).center());
    ASSERT_TRUE(testing_support::waitUntil([&shownText] { return !shownText.empty(); }));
    for (const char* part : {"Backspace", "CLR", "左クリック", "← →"}) {
        EXPECT_NE(shownText.find(part), std::string::npos) << part;
    }
    for (const QPushButton* button : f.frame->view().findChildren<QPushButton*>()) {
        EXPECT_FALSE(button->toolTip().isEmpty()) << button->objectName().toStdString();
    }
    for (int id : {ids::kSetBaseIpp, ids::kAutoRecord, ids::kExportSgf, ids::kLastMove, ids::kJumpToStart}) {
        EXPECT_TRUE(f.frame->action(id)->text().contains('&')) << id;
    }
}

}  // namespace
}  // namespace kivo
