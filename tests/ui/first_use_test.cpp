// The whole first use, as a user goes through it: New on a folder of photographs, the
// base IPP by four clicks, select processing, "->" through the game, the range, the SGF.
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "app/select_processing_dialog.h"
#include "ipp_setup/base_para_dialog.h"
#include "ipp_setup/ipp_dialog_pages.h"
#include "moves/game_range.h"
#include "render/photo_series.h"
#include <QLabel>
#include "ui_support.h"

namespace kivo {
namespace {

template <typename Dialog>
Dialog* openDialog() {
    return qobject_cast<Dialog*>(QApplication::activeModalWidget());
}

TEST(FirstUseTest, FromPhotographsToTheSgf) {
    testing_support::FrameFixture f;
    f.frame->show();
    render::SeriesOptions options;
    options.size = cv::Size(1000, 750);
    options.moveLimit = 12;
    options.repeatEvery = 5;
    options.handsAfter = {7};
    const std::filesystem::path photos = f.folder.path() / "game";
    const render::GameRecord game = render::movesFromList("pd dp pp dd qf nc fq cn jj jd jp dj");
    render::writeSeries(game, options, photos);

    f.dialogs.answers.push_back(photos / "truth.txt");  // any file of the folder
    // The board found on the first photograph is proposed; No leaves the clicking to the user.
    f.prompter.queue(PromptAnswer::No);
    f.frame->document().newProject();
    Session& s = f.session();
    ASSERT_EQ(s.document.imageList.count(), 16);
    EXPECT_FALSE(s.document.ippTable.baseIsSet());
    EXPECT_EQ(f.frame->windowTitle(), "game - kivo");

    // ベースIPP設定: four clicks on the true corners, adopted.
    QTimer::singleShot(0, [&] {
        auto* dialog = openDialog<CBaseParaDlg>();
        ASSERT_NE(dialog, nullptr);
        dialog->perspectivePage()->findChild<QPushButton*>("startPickingButton")->click();
        for (const cv::Point2f& corner : render::defaultCorners(options.size)) {
            dialog->perspectivePage()->picking().onPickMouse(kMouseLeftDown, static_cast<int>(corner.x),
                                                             static_cast<int>(corner.y), 0);
            dialog->perspectivePage()->picking().handlePaint();
        }
        dialog->findChild<QPushButton*>("okButton")->click();
    });
    f.frame->view().runSetBaseIpp();
    ASSERT_TRUE(s.document.ippTable.baseIsSet());
    EXPECT_EQ(s.clicks.handlerSet, 1);

    QTimer::singleShot(0, [] {
        auto* dialog = openDialog<CAutoSlctDlg>();
        ASSERT_NE(dialog, nullptr);
        dialog->startButton()->click();
        dialog->closeButton()->click();
    });
    f.frame->view().runSelectProcessing();
    EXPECT_EQ(f.frame->view().findChild<QLabel*>("statusAllCounts")->text(),
              "画像数(全) SL[  13], RJ[   3] / ALL[  16] / 現[   0]");

    QPushButton* next = f.frame->view().findChild<QPushButton*>("nextButton");
    for (int i = 0; i < 12; ++i) next->click();
    EXPECT_EQ(f.prompter.texts(), (std::vector<std::string>{"盤を検出しました。この四隅でベースIPPを設定しますか？",
                                                            "このパース変換を採用しますか？"}));
    next->click();
    EXPECT_EQ(f.prompter.texts().back(), "最終セレクト画像");

    setGameEnd(s);
    s.document.imageList.select(0);
    setGameStart(s);
    f.dialogs.answers.push_back(f.folder.path() / "game.sgf");
    f.frame->document().exportSgf();
    EXPECT_EQ(f.dialogs.proposals.back(), photos / "game.sgf");
    EXPECT_EQ(f.prompter.texts().back(), "出力完了");
    EXPECT_EQ(f.prompter.shown().back().kind, PromptKind::Info);  // a success, not a warning
    const std::string sgf = testing_support::readText(f.folder.path() / "game.sgf");
    EXPECT_NE(sgf.find(";B[pd];W[dp];B[pp];W[dd];B[qf];W[nc];B[fq];W[cn];B[jj];W[jd]\r\n;B[jp];W[dj])"),
              std::string::npos)
        << sgf;

    // Save goes through Save As for a new project, proposing the folder's name.
    f.dialogs.answers.push_back(photos / "game.kbq");
    EXPECT_TRUE(f.frame->document().save());
    EXPECT_EQ(f.dialogs.proposals.back(), photos / "game.kbq");
    EXPECT_FALSE(s.document.modified());
    EXPECT_EQ(f.frame->windowTitle(), "game.kbq - kivo");
}

}  // namespace
}  // namespace kivo
