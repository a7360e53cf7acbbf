// Following the game through the photographs of a run: which photographs show a new
// position, which repeat one or have something over the board, the moves between the
// accepted positions, and what needs the user's look. Works on measurements already
// taken, so it can look a few photographs ahead: a stone that was played stays, a hand
// goes.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "recording/board_reading.h"
#include "recording/move_explainer.h"

namespace kivo {

// One photograph as the follower sees it.
struct PhotoObservation {
    bool readable = false;
    bool stretchStart = false;  // the first photograph of an IPP stretch: the wood is new
    // The board was found again here after the camera moved: the same board under the same
    // light, but each wood sample now lies a little elsewhere on it.
    bool cameraMoved = false;
    bool newView() const { return stretchStart || cameraMoved; }
    BoardFeatures features;
    BoardReading reading;
};

enum class PhotoDecision {
    Start,       // the first position of the game: its stones are the setup
    NewPosition,  // SEL, with moves
    Repeat,      // USL: the same position
    Intrusion,   // USL: something over the board
    Transient,   // USL: a change the next photographs do not keep
    Unexplained,  // USL: a change no legal sequence explains
    Unreadable,  // USL: the photograph or its IPP cannot be used
};

struct FollowedPhoto {
    PhotoDecision decision = PhotoDecision::Unreadable;
    std::vector<int> moves;
    std::string review;  // empty: nothing for the user to look at
};

// Where the run begins: the position and the side to move, from the record above it.
struct FollowStart {
    std::optional<GoBoard> position;  // none: the first accepted photograph gives it
    // Who plays first; a first board with black stones alone (handicap) makes it white.
    Stone toMove = Stone::Black;
    // The wood of the last accepted photograph above the run, when it lies in the same stretch.
    std::optional<std::array<WoodSample, kWoodSamples>> wood;
};

// Black stones alone on the first board are handicap stones: white plays first, whatever
// the game information says.
Stone firstToMove(const GoBoard& start, Stone fromGameInfo);

std::vector<FollowedPhoto> followGame(const std::vector<PhotoObservation>& photos, const FollowStart& start,
                                      const RecordingOptions& options);

extern const char* const kReasonDoubtful;    // "読み取りが不確か"
extern const char* const kReasonUnreadable;  // "読み込めない画像"
extern const char* const kReasonTurnUnknown;  // "手番が分からない (対局の途中から)"

}  // namespace kivo
