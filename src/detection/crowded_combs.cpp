#include "detection/crowded_combs.h"

#include <algorithm>
#include <cmath>

#include <opencv2/core/utility.hpp>

#include "detection/stone_discs.h"

namespace kivo {

namespace {

// A doubled comb must place this many stones, at least, half as many again as the comb as
// found, and twice as many as the comb on the other teeth, whose intersections are the
// crevices' crossings: on a board with few stones the two are alike. A comb at half the
// spacing one way holds ten of the board's lines that way, and so more than half its stones.
constexpr int kFewStones = 20;

// The comb as found (0), and at twice its spacing on its even (1) or its odd teeth (2), placed
// along those teeth where it lies most centred on the image, size pixels across: the comb as
// found covers half the board, either half, and the straightening centres the board.
Comb choice(const Comb& comb, int which, int size) {
    Comb chosen = comb;
    if (which == 0) return chosen;
    chosen.spacing = 2.0 * comb.spacing;
    if (which == 2) chosen.first = comb.first + comb.spacing;
    const double centred = (size - (kGridLines - 1) * chosen.spacing) / 2.0;
    chosen.first += std::round((centred - chosen.first) / chosen.spacing) * chosen.spacing;
    return chosen;
}

int otherTeeth(int which) { return which == 0 ? 0 : 3 - which; }

int stonesOn(const StoneDiscs& discs, const Comb& columns, const Comb& rows) {
    const double spacing = (columns.spacing + rows.spacing) / 2.0;
    int stones = 0;
    for (int row = 0; row < kGridLines; ++row) {
        for (int column = 0; column < kGridLines; ++column) {
            stones += discs.at({columns.first + column * columns.spacing, rows.first + row * rows.spacing}, spacing).has_value();
        }
    }
    return stones;
}

}  // namespace

std::pair<Comb, Comb> combsOnStones(const cv::Mat& straight, const Comb& columns, const Comb& rows) {
    const StoneDiscs discs(straight);
    // The stones each pair of choices places, counted once: [column choice][row choice]. The
    // nine counts are apart, and shared among the threads there are.
    int stones[3][3];
    cv::parallel_for_(cv::Range(0, 9), [&](const cv::Range& range) {
        for (int k = range.start; k < range.end; ++k) {
            stones[k / 3][k % 3] = stonesOn(discs, choice(columns, k / 3, straight.cols), choice(rows, k % 3, straight.rows));
        }
    });
    std::pair<Comb, Comb> best(columns, rows);
    int most = std::max(kFewStones - 1, 3 * stones[0][0] / 2);
    for (int column = 0; column < 3; ++column) {
        for (int row = 0; row < 3; ++row) {
            if (column == 0 && row == 0) continue;
            if (stones[column][row] <= most) continue;
            if (stones[column][row] <= 2 * stones[otherTeeth(column)][otherTeeth(row)]) continue;
            most = stones[column][row];
            best = {choice(columns, column, straight.cols), choice(rows, row, straight.rows)};
        }
    }
    return best;
}

}  // namespace kivo
