// ファイル → 動画から新規作成: through the menu, the video becomes a photograph folder and a
// new project on it; the frames with a hand moving over the board are left out.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QTest>

#include <opencv2/videoio.hpp>

#include "render/board_renderer.h"
#include "command_ids.h"
#include "ui_support.h"

namespace kivo {
namespace {

TEST(VideoImportTest, MenuCommandMakesAProjectOfTheStillFrames) {
    testing_support::FrameFixture f;
    f.frame->show();
    const cv::Size size(640, 480);
    const std::filesystem::path video = f.folder.path() / "match.avi";
    {
        cv::VideoWriter writer(video.string(), cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 5.0, size);
        ASSERT_TRUE(writer.isOpened());
        render::Position position = render::emptyPosition();
        std::uint64_t seed = 1;
        for (int move = 0; move < 3; ++move) {
            render::RenderOptions options = render::defaultOptions(size, seed);
            if (move > 0) position[static_cast<size_t>(60 * move)] = move % 2 ? 'B' : 'W';
            options.hand = render::HandKind::Full;
            for (int h = 0; move > 0 && h < 4; ++h) {
                options.seed = ++seed;
                writer.write(render::renderPhoto(position, options));
            }
            options.hand = render::HandKind::None;
            for (int s = 0; s < 6; ++s) {
                options.seed = ++seed;
                writer.write(render::renderPhoto(position, options));
            }
        }
    }
    f.dialogs.answers = {video, f.folder.path() / "match"};
    f.prompter.queue(PromptAnswer::No);

    QMenu* menu = testing_support::openMenu(*f.frame, "ファイル");
    ASSERT_NE(menu, nullptr);
    QAction* command = f.frame->action(ids::kNewFromVideo);
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->text(), "動画から新規作成...");
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(command).center());

    // The folder proposed is a new one beside the video, named after it.
    ASSERT_EQ(f.dialogs.proposals.size(), 1u);
    EXPECT_EQ(f.dialogs.proposals[0], f.folder.path() / "match");
    Session& s = f.session();
    ASSERT_TRUE(testing_support::waitUntil([&] { return s.document.imageList.count() == 3; })) << s.document.imageList.count();
    // As New does, it proposes the board found on the first photograph.
    EXPECT_EQ(f.prompter.texts(), std::vector<std::string>{"盤を検出しました。この四隅でベースIPPを設定しますか？"});
    EXPECT_FALSE(s.document.ippTable.baseIsSet());
    EXPECT_EQ(f.frame->document().title().toStdString(), "match");  // as New names it
    EXPECT_EQ(s.document.photoFolder, f.folder.path() / "match");

    // The same video again: a new folder is proposed beside the first, and frames at an
    // interval take more than the still stretches did.
    f.dialogs.answers = {video, f.folder.path() / "match-2"};
    f.dialogs.frameChoice = FrameChoice{false, 0.4};
    f.prompter.queue(PromptAnswer::Yes);  // the new project of the first run is given up
    f.prompter.queue(PromptAnswer::No);
    menu = testing_support::openMenu(*f.frame, "ファイル");
    ASSERT_NE(menu, nullptr);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(command).center());
    ASSERT_EQ(f.dialogs.proposals.size(), 2u);
    EXPECT_EQ(f.dialogs.proposals[1], f.folder.path() / "match-2");
    ASSERT_TRUE(testing_support::waitUntil([&] { return s.document.photoFolder == f.folder.path() / "match-2"; }));
    EXPECT_GT(s.document.imageList.count(), 10) << s.document.imageList.count();
}

}  // namespace
}  // namespace kivo
