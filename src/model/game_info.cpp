#include "model/game_info.h"

namespace kivo {

const std::array<const char*, 10> HandicapTexts = {
    "互先", "２子", "３子", "３子(右下空)", "４子 ", "５子", "６子", "７子", "８子", "９子"};

const std::array<const char*, 5> ResultTexts = {"黒中押勝", "白中押勝", "黒勝", "白勝", "持碁"};

int handicapIndexFor(int stones, bool lowerRightTaken) {
    if (stones < 2 || stones > 9) return 0;
    if (stones == 3) return lowerRightTaken ? 2 : 3;
    return stones == 2 ? 1 : stones;
}

int handicapStonesOf(int index) {
    if (index < 1 || index > 9) return 0;
    return index <= 2 ? index + 1 : index;
}

void resetGameInfo(GameInfo& info) { info = GameInfo(); }

}  // namespace kivo
