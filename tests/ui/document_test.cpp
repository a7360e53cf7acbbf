// Opening a project as the desktop program is started on it: "kivo game.kbq" in the photo folder.
#include <QApplication>
#include <gtest/gtest.h>

#include "project/project_commands.h"
#include "support/board_photos.h"
#include "support/session_fixture.h"
#include "ui_support.h"

namespace kivo {
namespace {

TEST(DocumentTest, AProjectNamedRelativelyIsKeptByItsFullPath) {
    testing_support::FrameFixture f;
    const std::filesystem::path folder = f.folder.path() / "game";
    std::filesystem::create_directories(folder);
    testing_support::writeFlatBoardPhoto(folder / "a.jpg", {{72, 'B'}});
    {
        testing_support::SessionFixture maker;
        maker.setBaseIpp();
        maker.lines({"{}   a.jpg; 0; 1,  72,;", "     gone.jpg; 0; 1,  73,;"});
        ASSERT_TRUE(saveProject(maker.session, folder / "g.kbq"));
    }
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    const bool opened = f.frame->document().open("g.kbq");
    std::filesystem::current_path(before);
    ASSERT_TRUE(opened);
    // The line of a photograph not found is left out, and the user is told before any save.
    EXPECT_EQ(f.prompter.texts(), std::vector<std::string>{"見つからない画像 1 枚を一覧から外しました: gone.jpg"});
    EXPECT_EQ(f.session().imageList.count(), 1);

    EXPECT_EQ(f.session().photoFolder, folder);
    EXPECT_EQ(f.frame->windowTitle(), "g.kbq - kivo");
    EXPECT_EQ(f.settings.value("Recent File List/files").toStringList().value(0).toStdString(),
              (folder / "g.kbq").string());
    f.frame->document().exportSgf();  // the proposal is named after the folder, beside the photographs
    ASSERT_FALSE(f.dialogs.proposals.empty());
    EXPECT_EQ(f.dialogs.proposals.back(), folder / "game.sgf");
}

}  // namespace
}  // namespace kivo
