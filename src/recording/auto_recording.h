// The automatic recording of a project: from a line to the end of the list, every
// photograph is read, the game is followed by the rules, and the result is written into
// the lines as the specified commands would write it (SEL / USL, the moves, the start and
// end markers). The lines above the starting line stay as they are and give the position
// there, so after a correction by click the game can be followed again from the next line.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "model/review_list.h"
#include "platform/run_host.h"
#include "recording/recording_options.h"
#include "document/document.h"

namespace kivo {

struct RecordingSummary {
    int photos = 0;      // lines decided
    int positions = 0;   // SEL lines, the start included
    int moves = 0;
    int repeats = 0;
    int intrusions = 0;  // something over the board, or a change that did not stay
    std::vector<std::string> unreadable;  // photographs that could not be read, USL
    bool stopped = false;  // cancelled, or refused before it began
    std::vector<ReviewEntry> review;
};

// Runs from line from (0 .. count-1); when that line is SEL with moves it is kept as the
// user's and the run begins on the next one. Refuses with a message, and changes nothing,
// without a base IPP, on an IPP that straightens no board, or when no photograph of the run
// can be read. Reports progress and honours a cancel through host between photographs; a
// cancelled run changes no line.
RecordingSummary runAutoRecording(Document& document, Prompter& prompter, int from, RunHost& host,
                                  const RecordingOptions& options = {});

}  // namespace kivo
