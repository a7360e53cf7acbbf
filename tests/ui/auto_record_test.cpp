// "自動記録" as a user reaches it: the 編集 menu opened by its key, the command clicked,
// the run started and closed in its dialog, and an entry of the review list clicked.
#include <QAbstractButton>
#include <QApplication>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "app/review_panel.h"
#include "app/select_processing_dialog.h"
#include "command_ids.h"
#include "ipp_setup/ipp_commands.h"
#include "render/photo_series.h"
#include "ui_support.h"

namespace kivo {
namespace {

// The base IPP with the renderer's true corners, as the settings dialog would set it.
class TrueCornersDialog : public IppDialog {
public:
    explicit TrueCornersDialog(cv::Size size) : size_(size) {}
    bool run(Session& session, IppDialogMode) override {
        session.ippEditing.workIpp.setCorners(render::defaultCorners(size_));
        session.ippEditing.workIpp.computeCells();
        return true;
    }

private:
    cv::Size size_;
};

void clickCentre(QWidget* widget, QPoint at) { QTest::mouseClick(widget, Qt::LeftButton, {}, at); }

TEST(AutoRecordTest, MenuCommandRecordsAndTheReviewListGoesToTheLine) {
    testing_support::FrameFixture f;
    f.frame->show();
    render::SeriesOptions options;
    options.size = cv::Size(800, 600);
    options.moveLimit = 14;
    options.handsAfter = {4};
    options.unseenMoves = {8, 9};  // three moves in one change: its order needs a look
    const std::filesystem::path photos = f.folder.path() / "game";
    const std::vector<render::Frame> frames =
        render::writeSeries(render::movesFromList("pd dp pp dd qf nc fq cn jj jd jp dj pj cj"), options, photos);
    f.dialogs.answers.push_back(photos / "truth.txt");
    f.frame->document().newProject();
    Session& s = f.session();
    TrueCornersDialog corners(options.size);
    setBaseIpp(s, corners);
    ASSERT_TRUE(s.document.ippTable.baseIsSet());
    s.document.imageList.select(0);

    // 編集 is opened on the menu bar; the command is clicked where the menu shows it.
    QMenu* menu = testing_support::openMenu(*f.frame, "編集");
    ASSERT_NE(menu, nullptr);
    QAction* command = f.frame->action(ids::kAutoRecord);
    ASSERT_TRUE(command->isEnabled());
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<CAutoSlctDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "自動記録");
        clickCentre(dialog->startButton(), dialog->startButton()->rect().center());
        EXPECT_EQ(dialog->progressList()->item(dialog->progressList()->count() - 1)->text(), "自動記録 完了");
        clickCentre(dialog->closeButton(), dialog->closeButton()->rect().center());
    });
    clickCentre(menu, menu->actionGeometry(command).center());
    ASSERT_TRUE(testing_support::waitUntil([&] { return f.frame->reviewPanel().isVisible(); }));

    // Every move is in the project, the start and end markers around them.
    int moves = 0;
    for (int i = 0; i < s.document.imageList.count(); ++i) {
        ImageEntry entry;
        entry.parseLine(s.document.imageList.text(i));
        moves += entry.moveCount;
    }
    EXPECT_EQ(moves, 14);
    EXPECT_EQ(s.document.imageList.findPrefix("{"), 0);
    EXPECT_TRUE(s.document.modified());

    QListWidget* review = f.frame->reviewPanel().list();
    ASSERT_EQ(review->count(), 1);
    EXPECT_NE(review->item(0)->text().toStdString().find("2手以上の変化"), std::string::npos);
    s.document.imageList.select(0);
    clickCentre(review->viewport(), review->visualItemRect(review->item(0)).center());
    const auto shown = std::find_if(frames.begin(), frames.end(), [](const render::Frame& frame) { return frame.moveNumber == 10; });
    EXPECT_EQ(s.document.imageList.current(), static_cast<int>(shown - frames.begin()));

    // Closed, it comes back from 編集 → 要確認一覧.
    auto* closeButton = f.frame->reviewPanel().findChild<QAbstractButton*>("qt_dockwidget_closebutton");
    ASSERT_NE(closeButton, nullptr);
    clickCentre(closeButton, closeButton->rect().center());
    ASSERT_TRUE(testing_support::waitUntil([&] { return !f.frame->reviewPanel().isVisible(); }));
    auto reopen = [&f] {
        QMenu* editMenu = testing_support::openMenu(*f.frame, "編集");
        ASSERT_NE(editMenu, nullptr);
        QAction* show = f.frame->action(ids::kShowReviewList);
        clickCentre(editMenu, editMenu->actionGeometry(show).center());
        ASSERT_TRUE(testing_support::waitUntil([&f] { return f.frame->reviewPanel().isVisible(); }));
    };
    reopen();
    EXPECT_EQ(review->count(), 1);

    // Saved with the project and read again when it is opened.
    const std::filesystem::path project = photos / "game.kbq";
    f.dialogs.answers.push_back(project);
    ASSERT_TRUE(f.frame->document().saveAs());
    EXPECT_TRUE(std::filesystem::exists(photos / "game.review.tsv"));
    f.dialogs.answers.push_back(photos / "truth.txt");
    f.frame->document().newProject();
    EXPECT_TRUE(s.document.reviewList.empty());
    ASSERT_TRUE(f.frame->document().open(project));
    reopen();
    ASSERT_EQ(review->count(), 1);
    EXPECT_NE(review->item(0)->text().toStdString().find("2手以上の変化"), std::string::npos);
}

}  // namespace
}  // namespace kivo
