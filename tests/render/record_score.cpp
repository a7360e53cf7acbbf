/*
 * Scores an exported record against the game whose photographs it came from. The game's stones up
 * to the last frame's move number are compared place by place with the stones read back from the
 * SGF text, and a mismatch is then looked up among the photographs on the review list. Passes are
 * dropped on both sides, so places count stones, not move numbers.
 */
#include "render/record_score.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace kivo::render {

RecordScore scoreRecording(const GameRecord& game, const std::vector<Frame>& frames, const std::string& sgfText,
                           const std::string& reviewText) {
    RecordScore score;
    score.photos = static_cast<int>(frames.size());
    const int shown = frames.empty() ? 0 : frames.back().moveNumber;
    // The game's stones in order, with the move number that placed each.
    std::vector<std::pair<int, int>> expected;
    for (int i = 0; i < shown && i < static_cast<int>(game.moves.size()); ++i) {
        if (game.moves[static_cast<size_t>(i)].index >= 0) expected.emplace_back(game.moves[static_cast<size_t>(i)].index, i + 1);
    }
    std::vector<int> recorded;
    for (const SgfMove& move : readSgfMainLine(sgfText).moves) {
        if (move.index >= 0) recorded.push_back(move.index);
    }
    std::vector<int> reviewLines;
    std::istringstream review(reviewText);
    for (std::string line; std::getline(review, line);) {
        const std::string name = line.substr(0, line.find('\t'));
        const auto frame = std::find_if(frames.begin(), frames.end(), [&](const Frame& f) { return f.fileName == name; });
        // Lines whose name matches no frame are skipped.
        if (frame != frames.end()) reviewLines.push_back(static_cast<int>(frame - frames.begin()));
    }
    score.reviewed = static_cast<int>(reviewLines.size());
    score.expected = static_cast<int>(expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        // Nothing realigns the lists: if the second of four different stones is missing from the
        // record, only the first counts as right.
        const bool right = i < recorded.size() && recorded[i] == expected[i].first;
        score.right += right;
        if (right) continue;
        // The first photograph that shows the move.
        const auto frame = std::find_if(frames.begin(), frames.end(),
                                        [&](const Frame& f) { return f.moveNumber >= expected[i].second; });
        // The search succeeds because the last frame's move number is at least that of any
        // expected stone. A move first shown at frame 10 is covered by reviews of frames 8 to 12.
        const int line = static_cast<int>(frame - frames.begin());
        const bool pointedAt = std::any_of(reviewLines.begin(), reviewLines.end(),
                                           [&](int reviewed) { return std::abs(reviewed - line) <= 2; });
        if (pointedAt) continue;
        if (score.silentErrors++ == 0) {
            score.firstSilent = "move " + std::to_string(expected[i].second) + ": expected " +
                                pointName(expected[i].first) + ", recorded " +
                                (i < recorded.size() ? pointName(recorded[i]) : std::string("nothing"));
        }
    }
    return score;
}

}  // namespace kivo::render
