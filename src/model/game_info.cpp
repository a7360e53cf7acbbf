/*
 * Holds the handicap and result tables and converts between a stone count and a handicap index,
 * the two differing because three stones have two layouts.
 */
#include "model/game_info.h"

namespace kivo {

const std::array<const char*, 10> HandicapTexts = {
    "互先", "２子", "３子", "３子(右下空)", "４子 ", "５子", "６子", "７子", "８子", "９子"};

const std::array<const char*, 5> ResultTexts = {"黒中押勝", "白中押勝", "黒勝", "白勝", "持碁"};

// Point 72 is row 3, column 15, since 3 * 19 + 15 = 72. Index 3 leaves out 300, the lower right.
const std::array<std::vector<int>, 10> HandicapPoints = {{
    {},
    {72, 288},
    {72, 288, 300},
    {72, 288, 60},
    {72, 288, 300, 60},
    {72, 288, 300, 60, 180},
    {72, 288, 300, 60, 174, 186},
    {72, 288, 300, 60, 174, 186, 180},
    {72, 288, 300, 60, 174, 186, 66, 294},
    {72, 288, 300, 60, 174, 186, 66, 294, 180},
}};

// Two stones give index 1; from four on, index and count agree.
int handicapIndexFor(int stones, bool lowerRightTaken) {
    if (stones < 2 || stones > 9) return 0;
    if (stones == 3) return lowerRightTaken ? 2 : 3;
    return stones == 2 ? 1 : stones;
}

int handicapStonesOf(int index) {
    if (index < 0 || index >= static_cast<int>(HandicapPoints.size())) return 0;
    return static_cast<int>(HandicapPoints[static_cast<size_t>(index)].size());
}

void resetGameInfo(GameInfo& info) { info = GameInfo(); }

}  // namespace kivo
