/*
 * Turns a failed board search into one Japanese sentence for the user: the reason picks the text
 * in brackets, and the sides that cut a doubtful grid, if any, follow as a second sentence.
 */
#include "detection/board_search_text.h"

#include <cstdio>
#include <vector>

namespace kivo {

std::string cutSidesNote(const CutSides& cut) {
    std::vector<const char*> sides;
    if (cut.left) sides.push_back("左側");
    if (cut.top) sides.push_back("上側");
    if (cut.right) sides.push_back("右側");
    if (cut.bottom) sides.push_back("下側");
    if (sides.empty()) return {};
    std::string note = "盤の";
    // The joining と goes before each side but the first, so a single side gets none.
    for (size_t k = 0; k < sides.size(); ++k) note += std::string(k == 0 ? "" : "と") + sides[k];
    return note + "が写真の外に切れています";
}

std::string noBoardMessage(const BoardSearch& search) {
    std::string why;
    switch (search.reason) {
        case NoBoardReason::NoLines:
            why = "盤の線が見つかりません";
            break;
        case NoBoardReason::NoGrid:
            why = "19路の格子が見つかりません";
            break;
        case NoBoardReason::Doubtful: {
            char sureness[16];
            // Two decimals: a confidence of 0.417 reads 0.42, well within the 16 bytes.
            std::snprintf(sureness, sizeof sureness, "%.2f", search.doubtful ? search.doubtful->confidence : 0.0);
            why = std::string("格子が確かではありません: 確かさ ") + sureness;
            break;
        }
        case NoBoardReason::NoEnd:
            why = "盤の端が写っていないため、格子の位置が決まりません";
            break;
    }
    std::string message = "盤を検出できませんでした (" + why + ")";
    // Testing the cut first keeps a stray 。 from ending the message when the note would be empty.
    if (search.doubtful && search.doubtful->cut.any()) message += "。" + cutSidesNote(search.doubtful->cut);
    return message;
}

}  // namespace kivo
