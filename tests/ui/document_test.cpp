// Opening a project as the desktop program is started on it: "kivo game.kbq" in the photo folder.
#include <QApplication>
#include <gtest/gtest.h>

#include "command_ids.h"
#include "project/project_commands.h"
#include "project/project_lock.h"
#include "support/board_photos.h"
#include "support/session_fixture.h"
#include "ui_support.h"

namespace kivo {
namespace {

// folder/g.kbq with a base IPP and lines, beside one photograph a.jpg.
void writeProject(const std::filesystem::path& folder, const std::vector<std::string>& lines) {
    std::filesystem::create_directories(folder);
    testing_support::writeFlatBoardPhoto(folder / "a.jpg", {{72, 'B'}});
    testing_support::SessionFixture maker;
    maker.setBaseIpp();
    maker.lines(lines);
    ASSERT_TRUE(saveProject(maker.document, maker.prompter, folder / "g.kbq"));
}

TEST(DocumentTest, AProjectNamedRelativelyIsKeptByItsFullPath) {
    testing_support::FrameFixture f;
    const std::filesystem::path folder = f.folder.path() / "game";
    writeProject(folder, {"{}   a.jpg; 0; 1,  72,;", "     gone.jpg; 0; 1,  73,;"});
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    const bool opened = f.frame->document().open("g.kbq");
    std::filesystem::current_path(before);
    ASSERT_TRUE(opened);
    // The line of a photograph not found is left out, and the user is told before any save.
    EXPECT_EQ(f.prompter.texts(), std::vector<std::string>{"見つからない画像 1 枚を一覧から外しました: gone.jpg"});
    EXPECT_EQ(f.session().document.imageList.count(), 1);

    EXPECT_EQ(f.session().document.photoFolder, folder);
    EXPECT_EQ(f.frame->windowTitle(), "g.kbq - kivo");
    EXPECT_EQ(f.settings.value("Recent File List/files").toStringList().value(0).toStdString(),
              (folder / "g.kbq").string());
    f.frame->document().exportSgf();  // the proposal is named after the folder, beside the photographs
    ASSERT_FALSE(f.dialogs.proposals.empty());
    EXPECT_EQ(f.dialogs.proposals.back(), folder / "game.sgf");
}

// The desktop program holds the project it has open: another writer is refused until the
// program lets it go, and a project held elsewhere is not opened here.
TEST(DocumentTest, AnOpenProjectIsHeldAgainstOtherWriters) {
    testing_support::FrameFixture f;
    const std::filesystem::path folder = f.folder.path() / "game";
    writeProject(folder, {"{}   a.jpg; 0; 1,  72,;"});
    auto openThroughTheMenu = [&f, &folder] {
        f.dialogs.answers.push_back(folder / "g.kbq");
        QMenu* menu = testing_support::openMenu(*f.frame, "ファイル");
        if (!menu) return;
        QAction* command = f.frame->action(ids::kFileOpen);
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(command).center());
    };
    f.frame->show();
    {
        const ProjectLock other = ProjectLock::take(folder / "g.kbq");
        openThroughTheMenu();
        ASSERT_TRUE(testing_support::waitUntil([&f] { return !f.prompter.texts().empty(); }));
        EXPECT_NE(f.prompter.texts().back().find("g.kbq は別のプログラム"), std::string::npos) << f.prompter.texts().back();
        EXPECT_EQ(f.session().document.imageList.count(), 0);
    }
    openThroughTheMenu();
    ASSERT_TRUE(testing_support::waitUntil([&f] { return f.session().document.imageList.count() == 1; }));
    EXPECT_THROW(ProjectLock::take(folder / "g.kbq"), ProjectLockError);
    f.frame.reset();  // quitting lets the project go
    EXPECT_NO_THROW(ProjectLock::take(folder / "g.kbq"));
    EXPECT_FALSE(std::filesystem::exists(ProjectLock::lockPathOf(folder / "g.kbq")));
}

}  // namespace
}  // namespace kivo
