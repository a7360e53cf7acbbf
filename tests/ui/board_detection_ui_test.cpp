// Finding the board from the screen: the proposal after New, and the IPP dialog's
// "自動検出" button clicked as a user clicks it.
#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>

#include "ipp_setup/base_para_dialog.h"
#include "ipp_setup/ipp_dialog_pages.h"
#include "render/photo_series.h"
#include "ui_support.h"

namespace kivo {
namespace {

// Drives board detection through the real frame window, on rendered games and on pictures without
// a complete board. Each test puts its photographs in the fixture's folder and queues the file and
// prompt answers first, because newProject asks for them while it runs. It then checks the exact
// prompts and whether the base IPP was set. Where a board can be found, the corners are compared
// with the renderer's own; where not, the dialog's button must give the reason.
constexpr const char* kProposal = "盤を detected";

// Shared by the rendering and by expectTrueCorners: the true corners are computed from this size,
// so both must use the same one.
const cv::Size kSize(1000, 750);

std::filesystem::path renderedGame(const testing_support::FrameFixture& f) {
    render::SeriesOptions options;
    options.size = kSize;
    options.moveLimit = 4;
    const std::filesystem::path photos = f.folder.path() / "game";
    render::writeSeries(render::movesFromList("pd dp pp dd"), options, photos);
    return photos;
}

// Allows each corner to be off by less than a tenth of a grid spacing. The top edge spans 18 gaps
// between 19 lines, so an edge of 540 pixels gives a spacing of 30 and a tolerance of 3.
void expectTrueCorners(const IppParams& ipp) {
    const std::array<cv::Point2f, 4> truth = render::defaultCorners(kSize);
    const double spacing = cv::norm(truth[2] - truth[1]) / 18;
    for (size_t k = 0; k < 4; ++k) EXPECT_LT(cv::norm(ipp.corners[k] - truth[k]), 0.1 * spacing) << "corner " << k;
}

TEST(BoardDetectionUiTest, NewProposesTheBoardFoundAndYesSetsTheBaseIpp) {
    testing_support::FrameFixture f;
    f.frame->show();
    f.dialogs.answers.push_back(renderedGame(f) / "truth.txt");
    f.prompter.queue(PromptAnswer::Yes);
    f.frame->document().newProject();
    // Comparing the whole list also proves that nothing else was asked.
    EXPECT_EQ(f.prompter.texts(), std::vector<std::string>{"盤を検出しました。この四隅でベースIPPを設定しますか？"});
    ASSERT_TRUE(f.session().document.ippTable.baseIsSet());
    expectTrueCorners(f.session().document.ippTable.at(0));
    EXPECT_TRUE(f.session().document.modified());
}

// The first photograph shows the table only (the camera not yet turned onto the board): the
// board of the next one is proposed.
TEST(BoardDetectionUiTest, TheBoardOfTheFirstPhotographThatShowsItIsProposed) {
    testing_support::FrameFixture f;
    f.frame->show();
    const std::filesystem::path photos = renderedGame(f);
    cv::Mat table(kSize, CV_8UC3);
    cv::randn(table, cv::Scalar(60, 90, 120), cv::Scalar::all(3));
    // Overwrites the first photograph of the series under its own name, so truth.txt still lists
    // it. The later ones keep the board at the true corners, as the camera is fixed by default.
    cv::imwrite((photos / "IMG_0001.jpg").string(), table);
    f.dialogs.answers.push_back(photos / "truth.txt");
    f.prompter.queue(PromptAnswer::Yes);
    f.frame->document().newProject();
    EXPECT_EQ(f.prompter.texts(), std::vector<std::string>{"盤を検出しました。この四隅でベースIPPを設定しますか？"});
    ASSERT_TRUE(f.session().document.ippTable.baseIsSet());
    expectTrueCorners(f.session().document.ippTable.at(0));
}

// Opens the base IPP dialog, clicks "自動検出" with the mouse and gives the corner list as
// it then reads, after OK.
std::vector<std::string> detectInDialog(testing_support::FrameFixture& f) {
    std::vector<std::string> listed;
    // Must be set before runSetBaseIpp, which blocks while the dialog is open; the timer then
    // fires inside the dialog's event loop. A failed ASSERT in here leaves only the lambda.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<CBaseParaDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* button = dialog->perspectivePage()->findChild<QPushButton*>("detectCornersButton");
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), "自動検出");
        EXPECT_TRUE(button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        QListWidget* list = dialog->perspectivePage()->cornerList();
        // Copied before OK is clicked, while the dialog still shows the list.
        for (int i = 0; i < list->count(); ++i) listed.push_back(list->item(i)->text().toStdString());
        QTest::mouseClick(dialog->findChild<QPushButton*>("okButton"), Qt::LeftButton);
    });
    f.frame->view().runSetBaseIpp();
    return listed;
}

TEST(BoardDetectionUiTest, TheDialogButtonFillsTheCornersAsIfClicked) {
    testing_support::FrameFixture f;
    f.frame->show();
    f.dialogs.answers.push_back(renderedGame(f) / "truth.txt");
    // Declining leaves the base IPP unset, so the corners checked at the end can only come from
    // the dialog.
    f.prompter.queue(PromptAnswer::No);  // the proposal after New
    f.frame->document().newProject();
    ASSERT_FALSE(f.session().document.ippTable.baseIsSet());

    const std::vector<std::string> listed = detectInDialog(f);
    ASSERT_EQ(listed.size(), 5u);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The coordinates themselves are judged by expectTrueCorners.
    for (size_t k = 0; k < 4; ++k) EXPECT_EQ(listed[k].rfind("[第" + std::to_string(k + 1) + "隅] : x=", 0), 0u) << listed[k];
    EXPECT_EQ(listed[4], "４隅点の指定終了\n");
    EXPECT_EQ(f.prompter.texts().back(), "このパース変換を採用しますか？");
    ASSERT_TRUE(f.session().document.ippTable.baseIsSet());
    expectTrueCorners(f.session().document.ippTable.at(0));
}

TEST(BoardDetectionUiTest, NoBoardIsSaidAndTheCornersAreLeftToTheUser) {
    testing_support::FrameFixture f;
    f.frame->show();
    const std::filesystem::path photos = f.folder.path() / "table";
    // The folder has to exist first, since imwrite does not create it.
    std::filesystem::create_directories(photos);
    cv::Mat table(600, 800, CV_8UC3);
    cv::randn(table, cv::Scalar::all(90), cv::Scalar::all(25));
    cv::imwrite((photos / "IMG_0001.jpg").string(), table);
    f.dialogs.answers.push_back(photos / "IMG_0001.jpg");
    f.frame->document().newProject();
    EXPECT_TRUE(f.prompter.texts().empty());  // nothing found, nothing proposed

    EXPECT_TRUE(detectInDialog(f).empty());
    // The list covers New as well as the dialog, so a single entry shows that only the button
    // reports the failure.
    EXPECT_EQ(f.prompter.texts(), std::vector<std::string>{"盤を検出できませんでした (19路の格子が見つかりません)"});
    EXPECT_FALSE(f.session().document.ippTable.baseIsSet());
}

TEST(BoardDetectionUiTest, ABoardCutByThePhotographIsNamedAndLeftToTheUser) {
    testing_support::FrameFixture f;
    f.frame->show();
    const std::filesystem::path photos = f.folder.path() / "cut";
    std::filesystem::create_directories(photos);
    const render::RenderOptions options = render::defaultOptions(kSize, 6);
    const cv::Mat photo = render::renderPhoto(render::emptyPosition(), options);
    const float spacing = (options.corners[0].y - options.corners[1].y) / 18;
    cv::imwrite((photos / "IMG_0001.jpg").string(), photo.rowRange(0, static_cast<int>(options.corners[0].y - 2.5f * spacing)));
    f.dialogs.answers.push_back(photos / "IMG_0001.jpg");
    f.frame->document().newProject();
    EXPECT_TRUE(f.prompter.texts().empty());  // corners off the photograph are not proposed

    EXPECT_TRUE(detectInDialog(f).empty());
    // The message has to name the lower side, the one cut away above.
    EXPECT_EQ(f.prompter.texts(), std::vector<std::string>{"盤の下側が写真の外に切れています"});
    EXPECT_FALSE(f.session().document.ippTable.baseIsSet());
}

}  // namespace
}  // namespace kivo
