// The record growing while the game is played: photographs are taken in one at a time (or a
// few at once) as new lines at the end of the open project, and the game is followed over
// them by the automatic recording. Each look reads only the photographs since the last
// accepted position (and the two the position above rests on), so its cost does not grow
// with the length of the game; what needs the next photographs (a hand that stays, a stone
// taken off late) stays open until they come, and is written then.
#pragma once

#include <string>
#include <vector>

#include "model/review_list.h"
#include "document/document.h"

namespace kivo {

struct LiveMove {
    int number = 0;  // 1 for the first move of the game
    bool black = true;
    int point = 0;   // intersection index
    std::string fileName;
};

struct LiveStep {
    std::vector<LiveMove> moves;        // recorded by this step, in order
    std::vector<ReviewEntry> review;    // entries not reported before
    bool stopped = false;               // the recording refused (a message was shown)
};

class LiveFollower {
public:
    // document holds the project, with its base IPP set; the recording's refusals are said
    // through prompter.
    LiveFollower(Document& document, Prompter& prompter);

    // Appends the photographs as USL lines with the IPP of the last line and follows the
    // game from the first line not yet settled.
    LiveStep add(const std::vector<std::string>& fileNames);

private:
    Document& document_;
    Prompter& prompter_;
    std::vector<std::string> reported_;  // review entries said already ("name\treason")
};

}  // namespace kivo
