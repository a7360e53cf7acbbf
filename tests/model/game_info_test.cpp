/*
 * Checks that a reset brings changed game information back to its defaults, and that the choice
 * tables hold their texts exactly.
 */
#include "model/game_info.h"

#include <gtest/gtest.h>

#include <string>

namespace kivo {
namespace {

// The fields checked below first get other values, so a field the reset forgot would show.
TEST(GameInfoTest, ResetGivesTheDefaults) {
    GameInfo info;
    info.blackPlayer = "秀策";
    info.handicap = 4;
    info.komi = 0.0f;
    info.result = 2;
    info.margin = 3.5f;
    info.eventName = "御城碁";
    resetGameInfo(info);
    EXPECT_TRUE(info.blackPlayer.empty());
    EXPECT_TRUE(info.eventName.empty());
    EXPECT_EQ(info.handicap, 0);
    EXPECT_FLOAT_EQ(info.komi, 6.5f);
    EXPECT_EQ(info.result, -1);
    EXPECT_FLOAT_EQ(info.margin, 0.0f);
}

TEST(GameInfoTest, ChoiceTablesHoldTheExactTexts) {
    // Wrapping in std::string compares the characters rather than pointers; full-width digits and
    // blanks count.
    EXPECT_EQ(std::string(HandicapTexts[0]), "互先");
    EXPECT_EQ(std::string(HandicapTexts[3]), "３子(右下空)");
    EXPECT_EQ(std::string(HandicapTexts[4]), "４子 ");  // the blank belongs to the text
    EXPECT_EQ(std::string(ResultTexts[2]), "黒勝");
    EXPECT_EQ(std::string(ResultTexts[4]), "持碁");
}

}  // namespace
}  // namespace kivo
