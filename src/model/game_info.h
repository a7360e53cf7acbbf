// Everything in the game record besides the moves. Texts are UTF-8 in memory; the project
// file stores them in CP932.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace kivo {

struct GameInfo {
    std::string whitePlayer;
    std::string blackPlayer;
    std::string place;
    std::string date;  // "%04d-%02d-%02d" when set by the dialog
    int handicap = 0;  // index into HandicapTexts; -1 when the dialog's text matched none
    float komi = 6.5f;
    int result = -1;  // index into ResultTexts; -1 no result
    float margin = 0.0f;
    std::string comment;
    std::string eventName;
};

// The handicap choices; index 4 ends with a blank, and texts are matched byte for byte.
extern const std::array<const char*, 10> HandicapTexts;
extern const std::array<const char*, 5> ResultTexts;

// The HandicapTexts index of a game set up with stones black stones (2 to 9); with three,
// lowerRightTaken tells "３子" from "３子(右下空)". 0 (互先) for any other count.
int handicapIndexFor(int stones, bool lowerRightTaken);

// Where the stones of each HandicapTexts index stand, as intersection indices (row * 19 +
// column from the top-left), in the order the game record lists them.
extern const std::array<std::vector<int>, 10> HandicapPoints;

// The number of handicap stones of a HandicapTexts index: 0 for 互先 or an unknown index.
int handicapStonesOf(int index);

// The reset of New: the same values as a new record.
void resetGameInfo(GameInfo& info);

}  // namespace kivo
