/*
 * Derives the status texts and the slider position from the raw lines, keeping nothing between
 * calls. The status lines come from one pass that parses each line and fills running counters,
 * after a search for the two range markers. A line that does not parse counts as unselected with
 * no moves, so damaged lines still appear in the totals.
 */
#include "model/printf_format.h"
#include "model/list_summary.h"

#include <algorithm>

namespace kivo {

namespace {


}  // namespace

std::optional<ImageEntry> tryParseLine(const std::string& line) {
    ImageEntry entry;
    try {
        if (entry.parseLine(line)) {
            return entry;
        }
    } catch (const LineFormatError&) {
    }
    return std::nullopt;
}

StatusLines statusLines(const std::vector<std::string>& lines, int current) {
    auto firstWith = [&](char marker) {
        for (size_t i = 0; i < lines.size(); ++i) {
            if (!lines[i].empty() && lines[i][0] == marker) return static_cast<int>(i);
        }
        return -1;
    };
    const int s = firstWith('{');
    const int e = firstWith('}');
    // A missing marker gives -1 and fails one of the two tests, so the range is valid only when
    // both exist and '}' comes after '{'.
    const bool valid = s >= 0 && e > s;

    int allSel = 0, allUsl = 0, rangeSel = 0, rangeUsl = 0, moves = 0;
    int curCount = 0, before = 0, curRank = 0;
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
        const std::optional<ImageEntry> entry = tryParseLine(lines[static_cast<size_t>(i)]);
        const bool selected = entry && entry->selected;
        const int count = entry ? std::max(entry->moveCount, 0) : 0;
        const bool inRange = valid && s <= i && i <= e;
        if (selected) {
            ++allSel;
            if (inRange) {
                ++rangeSel;
                moves += count;
            }
        } else {
            ++allUsl;
            if (inRange) ++rangeUsl;
        }
        if (i == current) {
            // The counters are still running here, so curRank counts the selected range lines down
            // to this one. With 2, 3 and 4 moves on selected range lines and the last one current,
            // moves is 9 and before is 5, shown as moves 6 to 9.
            curCount = count;
            before = moves - curCount;
            curRank = rangeSel;
        }
    }

    StatusLines status;
    if (valid && curCount > 0) {
        status.position = printfFormat("現局面：% 4d～% 4d手(% 2d) / 総% 4d手", before + 1,
                                  before + curCount, curCount, moves);
    } else if (valid) {
        status.position = printfFormat("現局面：-- ～% 4d手(% 2d) / 総% 4d手", before, 0, moves);
    } else {
        status.position = printfFormat("現局面：-- ～ -- 手(% 2d) / 総 -- 手", curCount);
    }
    status.rangeCounts =
        valid ? printfFormat("画像数(譜) SL[% 4d], RJ[% 4d] / ALL[% 4d] / 現[% 4d]", rangeSel, rangeUsl,
                        rangeSel + rangeUsl, curRank)
              : "画像数(譜) SL[ -- ], RJ[ -- ] / ALL[ -- ] / 現[ -- ]";
    status.allCounts = printfFormat("画像数(全) SL[% 4d], RJ[% 4d] / ALL[% 4d] / 現[% 4d]", allSel,
                               allUsl, allSel + allUsl, current);
    return status;
}

std::optional<int> sliderPosition(const std::vector<std::string>& lines, int current) {
    int total = 0, above = 0;
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
        if (isSelLine(lines[static_cast<size_t>(i)])) {
            ++total;
            if (i < current) ++above;
        }
    }
    if (total == 0) {
        return std::nullopt;
    }
    // Multiplying first keeps the integer division useful: 2 of 8 SEL lines above the current one
    // give 250.
    return above * 1000 / total;
}

}  // namespace kivo
