// Windows placed from remembered or computed places stay on the screen and, where there is
// room, off the boards.
#include <gtest/gtest.h>

#include "platform/screen_fit.h"

namespace kivo {
namespace {

TEST(ScreenFitTest, APlaceIsShrunkAndMovedOntoTheScreen) {
    const QRect screen(0, 0, 1366, 728);
    struct Case {
        const char* name;
        QRect wanted;
        QRect expected;
    };
    const Case cases[] = {
        {"inside stays", QRect(20, 20, 300, 540), QRect(20, 20, 300, 540)},
        {"from a larger screen", QRect(1800, 900, 900, 800), QRect(466, 0, 900, 728)},
        {"too wide and high", QRect(-50, -50, 3000, 2000), QRect(0, 0, 1366, 728)},
        {"cut on the right", QRect(1000, 100, 684, 684), QRect(682, 44, 684, 684)},
    };
    for (const Case& c : cases) EXPECT_EQ(fitInto(c.wanted, screen), c.expected) << c.name;
}

TEST(ScreenFitTest, TheFirstPlaceThatCoversNoBoardIsTaken) {
    const QRect screen(0, 0, 1920, 1040);
    const QRect current(332, 20, 684, 724), previous(1028, 20, 342, 382);
    const QSize panel(380, 240);
    const std::vector<QRect> places = {QRect(QPoint(previous.left(), previous.bottom() + 12), panel),
                                       QRect(QPoint(previous.right() + 12, previous.top()), panel)};
    EXPECT_EQ(firstClearPlace(places, {current, previous}, screen), places[0]);
    // On a small screen the first place that fits is taken even over a board.
    const QRect small(0, 0, 1024, 600);
    const QRect placed = firstClearPlace(places, {QRect(0, 0, 1024, 600)}, small);
    EXPECT_TRUE(small.contains(placed));
    EXPECT_EQ(placed.size(), panel);
}

}  // namespace
}  // namespace kivo
