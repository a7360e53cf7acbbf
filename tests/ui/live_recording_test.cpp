// ライブ記録 as a user runs it beside a game: the command chosen from ファイル on a folder,
// photographs arriving in it one by one, the list and the board following, and the stop.
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

#include <fstream>

#include "command_ids.h"
#include "model/list_summary.h"
#include "render/photo_series.h"
#include "ui_support.h"

namespace kivo {
namespace {

int recordedMoves(const Session& s) {
    int moves = 0;
    for (int i = 0; i < s.document.imageList.count(); ++i) {
        if (const std::optional<ImageEntry> entry = s.document.entryAt(i); entry && entry->selected) {
            moves += entry->moveCount;
        }
    }
    return moves;
}

void clickCommand(CMainFrame& frame, int id) {
    QMenu* menu = testing_support::openMenu(frame, "ファイル");
    ASSERT_NE(menu, nullptr);
    QAction* command = frame.action(id);
    ASSERT_TRUE(command->isEnabled());
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(command).center());
}

TEST(LiveRecordingTest, PhotographsArrivingInAFolderAreFollowedUntilStopped) {
    testing_support::FrameFixture f;
    f.frame->resize(640, 540);
    f.frame->show();
    render::SeriesOptions options;
    options.size = cv::Size(800, 600);
    options.moveLimit = 8;
    options.handsAfter = {3};
    const std::filesystem::path source = f.folder.path() / "camera";
    const std::vector<render::Frame> frames =
        render::writeSeries(render::movesFromList("pd dp pp dd qf nc fq cn"), options, source);
    const std::filesystem::path live = f.folder.path() / "live";
    std::filesystem::create_directories(live);
    f.dialogs.liveSource = LiveSourceChoice{live.string(), live};

    clickCommand(*f.frame, ids::kLiveRecord);
    Session& s = f.session();
    ASSERT_TRUE(testing_support::waitUntil([&] { return f.frame->action(ids::kStopLiveRecord)->isEnabled(); }));
    for (size_t i = 0; i < frames.size(); ++i) {
        std::filesystem::copy_file(source / frames[i].fileName, live / frames[i].fileName);
        // The list grows by the photograph, and the board shows it.
        ASSERT_TRUE(testing_support::waitUntil([&] { return s.document.imageList.count() == static_cast<int>(i + 1); })) << i;
        EXPECT_EQ(s.document.imageList.current(), static_cast<int>(i));
    }
    ASSERT_TRUE(testing_support::waitUntil([&] { return recordedMoves(s) == 8; })) << recordedMoves(s);
    EXPECT_TRUE(s.document.ippTable.baseIsSet());
    // Saved beside the photographs as it went.
    EXPECT_NE(testing_support::readText(live / "live.kbq").find("IMG_0009.jpg"), std::string::npos);

    clickCommand(*f.frame, ids::kStopLiveRecord);
    f.frame->updateCommandStates();
    EXPECT_FALSE(f.frame->action(ids::kStopLiveRecord)->isEnabled());
    EXPECT_TRUE(f.frame->action(ids::kLiveRecord)->isEnabled());
    // Stopped, a photograph that comes later is not taken in.
    std::ofstream(live / "IMG_0100.jpg") << "late";
    QTest::qWait(800);
    EXPECT_EQ(s.document.imageList.count(), static_cast<int>(frames.size()));
}

}  // namespace
}  // namespace kivo
