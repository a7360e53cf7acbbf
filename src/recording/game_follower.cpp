#include "recording/game_follower.h"

#include <algorithm>
#include <cmath>

namespace kivo {

const char* const kReasonDoubtful = "読み取りが不確か";
const char* const kReasonUnreadable = "読み込めない画像";
const char* const kReasonTurnUnknown = "手番が分からない (対局の途中から)";

namespace {

using Wood = std::array<WoodSample, kWoodSamples>;

constexpr Stone kColours[] = {Stone::Black, Stone::White};
// The share of a lasting change of the wood that may drift from one photograph to the next.
constexpr std::pair<size_t, size_t> kDriftedShare{1, 4};
// The readable photographs after the first of a new view, at most, that may agree with its wood.
constexpr int kWoodWitnesses = 3;
// A later photograph in which this many other wood samples changed has something over the
// board: it tells nothing of whether a change of the wood stays. Four such are passed over.
constexpr size_t kCoveredSamples = 6;
constexpr size_t kCoveredPassedOver = 4;
// Wood samples, at most, and the share of their tolerances they may change by, for a change
// too slight for something over the board.
constexpr size_t kFewSamples = 2;
constexpr float kSlightChange = 2.0f;

// How much lighter wood is than ref overall: the median ratio of their samples.
float lightGain(const Wood& wood, const Wood& ref) {
    std::vector<float> ratios;
    for (size_t s = 0; s < wood.size(); ++s) {
        if (ref[s].lightness > kDarkWood) ratios.push_back(wood[s].lightness / ref[s].lightness);
    }
    if (ratios.empty()) return 1.0f;
    const auto middle = ratios.begin() + static_cast<std::ptrdiff_t>(ratios.size() / 2);
    std::nth_element(ratios.begin(), middle, ratios.end());
    return *middle;
}

// A plane a + b x + c y through values at sample positions, fitted by least squares with the
// values far off it left out in rounds: how the light or the colour changed smoothly over
// the board (a lamp, a window, auto exposure), which no hand does.
struct Plane {
    double a = 0, b = 0, c = 0;
    double at(double x, double y) const { return a + b * x + c * y; }
};

Plane fitPlane(const std::vector<cv::Point2d>& where, const std::vector<double>& values, double keepWithin) {
    Plane plane;
    std::vector<bool> kept(values.size(), true);
    for (int round = 0; round < 3; ++round) {
        cv::Mat normal = cv::Mat::zeros(3, 3, CV_64F), right = cv::Mat::zeros(3, 1, CV_64F);
        int used = 0;
        for (size_t i = 0; i < values.size(); ++i) {
            if (!kept[i]) continue;
            const double row[3] = {1.0, where[i].x, where[i].y};
            for (int p = 0; p < 3; ++p) {
                for (int q = 0; q < 3; ++q) normal.at<double>(p, q) += row[p] * row[q];
                right.at<double>(p) += row[p] * values[i];
            }
            ++used;
        }
        cv::Mat solution;
        if (used < 3 || !cv::solve(normal, right, solution, cv::DECOMP_SVD)) break;
        plane = {solution.at<double>(0), solution.at<double>(1), solution.at<double>(2)};
        for (size_t i = 0; i < values.size(); ++i) {
            kept[i] = std::abs(values[i] - plane.at(where[i].x, where[i].y)) <= keepWithin;
        }
    }
    return plane;
}

// Wood samples that changed against ref beyond what the light and colour explain (auto
// exposure, white balance and a lamp move the samples smoothly over the board): a hand, an
// arm, a sleeve or a shadow over it. Something over the board covers neighbouring samples;
// a sample that changed alone is a camera's noise or a stone's top leaning over it, and is
// left out.
std::vector<int> woodDeviations(const Wood& wood, const Wood& ref, const RecordingOptions& options) {
    constexpr int kSide = kBoardLines + 1;
    std::vector<cv::Point2d> where;
    std::vector<double> lightChange, colourChange;
    // The ring of samples outside the outer lines lies on the board's edge on a thin board
    // seen from low, half on the cloth: its changes are the camera's, and a hand that
    // reaches the board crosses the inner samples as well.
    auto inside = [](int s) {
        const int row = s / kSide, col = s % kSide;
        return row > 0 && row < kSide - 1 && col > 0 && col < kSide - 1;
    };
    for (int s = 0; s < kWoodSamples; ++s) {
        if (!inside(s)) continue;
        if (ref[static_cast<size_t>(s)].lightness <= kDarkWood || wood[static_cast<size_t>(s)].lightness <= 0) continue;
        where.emplace_back(double(s % kSide) / kSide, double(s / kSide) / kSide);
        lightChange.push_back(std::log(wood[static_cast<size_t>(s)].lightness / ref[static_cast<size_t>(s)].lightness));
        colourChange.push_back(wood[static_cast<size_t>(s)].saturation - ref[static_cast<size_t>(s)].saturation);
    }
    if (where.empty()) return {};
    const Plane light = fitPlane(where, lightChange, 2 * std::log1p(options.woodLightTolerance));
    const Plane colour = fitPlane(where, colourChange, 2 * options.woodSaturationTolerance);
    std::array<bool, kWoodSamples> changed{};
    for (int s = 0; s < kWoodSamples; ++s) {
        const WoodSample& now = wood[static_cast<size_t>(s)];
        const WoodSample& before = ref[static_cast<size_t>(s)];
        if (!inside(s) || before.lightness <= kDarkWood || now.lightness <= 0) continue;
        const double x = double(s % kSide) / kSide, y = double(s / kSide) / kSide;
        const double lightOff = std::exp(std::log(now.lightness / before.lightness) - light.at(x, y)) - 1.0;
        const double colourOff = now.saturation - before.saturation - colour.at(x, y);
        changed[static_cast<size_t>(s)] =
            std::abs(lightOff) > options.woodLightTolerance || std::abs(colourOff) > options.woodSaturationTolerance;
    }
    std::vector<int> deviating;
    for (int s = 0; s < kWoodSamples; ++s) {
        if (!changed[static_cast<size_t>(s)]) continue;
        const int row = s / kSide, col = s % kSide;
        bool neighbour = false;
        for (int r = std::max(row - 1, 0); r <= std::min(row + 1, kSide - 1) && !neighbour; ++r) {
            for (int c = std::max(col - 1, 0); c <= std::min(col + 1, kSide - 1); ++c) {
                if ((r != row || c != col) && changed[static_cast<size_t>(r * kSide + c)]) neighbour = true;
            }
        }
        if (neighbour) deviating.push_back(s);
    }
    return deviating;
}

// The wood samples at the corners of intersections where a stone now stands on what was
// empty, or where one of the other colour stood (a stone taken and the point played again),
// when no more than two did: a stone set changes the wood right beside it (its edge, or its
// top leaning over a square's centre when seen from the side), which is no hand. A hand or
// fingertips hide stones, or look like many; nothing is excused then.
using WoodMask = std::array<bool, kWoodSamples>;

// Whether the rules explain a change as moves, in one order or several.
bool explained(const ChangeExplanation& change) {
    return change.verdict == ChangeVerdict::Explained || change.verdict == ChangeVerdict::Ambiguous;
}

// Marks the four wood samples at the corners of intersection point.
void markCorners(WoodMask& mask, int point) {
    constexpr int kSide = kBoardLines + 1;
    const int row = point / kBoardLines, col = point % kBoardLines;
    for (int r = row; r <= row + 1; ++r) {
        for (int c = col; c <= col + 1; ++c) mask[static_cast<size_t>(r * kSide + c)] = true;
    }
}

// A stone the record holds already (record, when given) that before read wrongly was not set
// since: it neither counts nor changed the wood.
WoodMask besideNewStones(const SeenStones& before, const SeenStones& after, const SeenStones* record = nullptr) {
    constexpr int kMostStones = 2;
    WoodMask beside{};
    int placed = 0;
    for (int p = 0; p < kIntersections; ++p) {
        const Stone now = after[static_cast<size_t>(p)];
        if (now == Stone::Empty || now == before[static_cast<size_t>(p)]) continue;
        if (record && (*record)[static_cast<size_t>(p)] == now) continue;
        if (++placed > kMostStones) return WoodMask{};
        markCorners(beside, p);
    }
    return beside;
}

std::vector<int> without(const std::vector<int>& samples, const WoodMask& excused) {
    std::vector<int> left;
    for (int s : samples) {
        if (!excused[static_cast<size_t>(s)]) left.push_back(s);
    }
    return left;
}

class Follower {
public:
    Follower(const std::vector<PhotoObservation>& photos, const FollowStart& start, const RecordingOptions& options)
        : photos_(photos), options_(options), position_(start.position), toMove_(start.toMove), woodRef_(start.wood) {
        if (start.wood && start.position) woodRefStones_ = start.position->points;
        context_.maxMoves = options.maxMovesBetweenPhotos;
    }

    std::vector<FollowedPhoto> run() {
        std::vector<FollowedPhoto>& out = followed_;
        out.assign(photos_.size(), FollowedPhoto());
        for (size_t i = 0; i < photos_.size(); ++i) {
            current_ = i;
            out[i] = follow(i);
            const PhotoDecision decision = out[i].decision;
            if (decision == PhotoDecision::Transient || decision == PhotoDecision::Unexplained ||
                decision == PhotoDecision::Intrusion) {
                leftOut_.push_back(i);
            } else if (decision == PhotoDecision::Start || decision == PhotoDecision::NewPosition ||
                       decision == PhotoDecision::Repeat) {
                leftOut_.clear();
            }
        }
        return out;
    }

private:
    const PhotoObservation& at(size_t i) const { return photos_[i]; }

    // The next readable photograph after i that sees the wood as i does.
    std::optional<size_t> nextReadable(size_t i) const {
        for (size_t j = i + 1; j < photos_.size() && !at(j).newView(); ++j) {
            if (at(j).readable) return j;
        }
        return std::nullopt;
    }

    // Whether photograph j shows the wood as photograph i does, but beside the stones set since.
    bool woodAsIn(size_t j, size_t i) const {
        return without(woodDeviations(at(j).features.wood, at(i).features.wood, options_),
                       besideNewStones(at(i).reading.stones, at(j).reading.stones))
            .empty();
    }

    // The readable photographs after i that see the wood as i does, at most count of them,
    // that show it as i does, but beside the stones set since.
    std::vector<size_t> cleanAfter(size_t i, size_t count) const {
        std::vector<size_t> found;
        for (size_t j = i + 1; j < photos_.size() && found.size() < count && !at(j).newView(); ++j) {
            if (at(j).readable && woodAsIn(j, i)) found.push_back(j);
        }
        return found;
    }

    // A change of the wood that the next photographs keep is the board's new look (a stone
    // set over a square's centre, something left on the margin), not a passing hand. A hand
    // reaching in just after it, whose edge or shadow may touch those samples, is passed over.
    bool deviationStays(size_t i, const std::vector<int>& deviating) const {
        size_t checked = 0, covered = 0;
        for (size_t j = i + 1; j < photos_.size() && checked < static_cast<size_t>(options_.confirmAhead); ++j) {
            if (at(j).newView()) break;
            if (!at(j).readable) continue;
            // A stone set between them may change a sample again.
            const std::vector<int> kept = without(deviating, besideNewStones(at(i).reading.stones, at(j).reading.stones));
            const std::vector<int> changed = woodDeviations(at(j).features.wood, at(i).features.wood, options_);
            const auto elsewhere = std::count_if(changed.begin(), changed.end(), [&](int s) {
                return std::find(deviating.begin(), deviating.end(), s) == deviating.end();
            });
            if (static_cast<size_t>(elsewhere) >= kCoveredSamples && covered++ < kCoveredPassedOver) continue;
            ++checked;
            for (int s : kept) {
                if (std::find(changed.begin(), changed.end(), s) != changed.end()) return false;
            }
            // A relative check beside the tolerances: the samples must hold their own values,
            // under the light of the later photograph (auto exposure moves every sample alike);
            // a webcam's noise moves a few of many.
            const float gain = lightGain(at(j).features.wood, at(i).features.wood);
            size_t drifted = 0;
            for (int s : kept) {
                const float before = gain * at(i).features.wood[static_cast<size_t>(s)].lightness;
                const float after = at(j).features.wood[static_cast<size_t>(s)].lightness;
                drifted += std::abs(after - before) > options_.persistTolerance * std::max(before, kDarkWood);
            }
            if (drifted * kDriftedShare.second > kept.size() * kDriftedShare.first) return false;
        }
        return checked > 0;
    }

    SeenStones seenWithout(const BoardReading& reading, bool trustDoubtful) const {
        SeenStones seen = reading.stones;
        if (!trustDoubtful) {
            for (size_t p = 0; p < seen.size(); ++p) {
                if (reading.doubtful[p]) seen[p] = position_->points[p];
            }
        }
        return seen;
    }

    ChangeContext contextAfter(const ChangeExplanation& change) const {
        ChangeContext next = context_;
        for (int p : change.captured) next.lateRemoval[static_cast<size_t>(p)] = position_->at(p);
        return next;
    }

    // The next clean photographs keep the change: its stones are there, or what they show
    // follows from it.
    bool confirmed(size_t i, const ChangeExplanation& change) const {
        const std::vector<size_t> next = cleanAfter(i, static_cast<size_t>(options_.confirmAhead));
        if (next.empty()) return true;
        const ChangeContext nextContext = contextAfter(change);
        const Stone nextToMove = change.moves.size() % 2 == 0 ? toMove_ : opponentOf(toMove_);
        for (size_t j : next) {
            // Doubtful points read as the record after the change would have them, but for the
            // point of a move after the first read doubtfully empty: a stone that shows in one
            // photograph beside the move called for, and fades in the next, is no move it keeps.
            // A white stone on the far edge, played alone, may fade so and stand.
            SeenStones seen = at(j).reading.stones;
            for (size_t p = 0; p < kIntersections; ++p) {
                if (!at(j).reading.doubtful[p]) continue;
                const auto laterMoves = change.moves.size() > 1 ? change.moves.begin() + 1 : change.moves.end();
                const bool later = std::find(laterMoves, change.moves.end(), static_cast<int>(p)) != change.moves.end();
                if (!later || seen[p] != Stone::Empty) seen[p] = change.after.points[p];
            }
            const bool stonesStay = std::all_of(change.moves.begin(), change.moves.end(), [&](int p) {
                return seen[static_cast<size_t>(p)] == change.after.at(p);
            });
            if (stonesStay ||
                explainChange(change.after, nextToMove, seen, nextContext).verdict != ChangeVerdict::Unexplained) {
                return true;
            }
        }
        return false;
    }

    // The change comes and goes: the next clean photograph fits the record as it stands.
    bool passes(size_t i) const {
        const std::vector<size_t> next = cleanAfter(i, 1);
        return !next.empty() &&
               explainChange(*position_, toMove_, seenWithout(at(next.front()).reading, false), context_).verdict !=
                   ChangeVerdict::Unexplained;
    }

    // The change read with colour to move, trusting doubtful points first, then those new in
    // this photograph, then none.
    ChangeExplanation explainWith(Stone colour, const BoardReading& reading) const {
        return explainWith(colour, reading, context_);
    }

    ChangeExplanation explainWith(Stone colour, const BoardReading& reading, const ChangeContext& context) const {
        ChangeExplanation change = explainChange(*position_, colour, seenWithout(reading, true), context);
        // Doubtful stones add no move that the plain ones do not call for: a stone knocked
        // aside, or a stone's top seen from beside, reads doubtfully on the next point, and
        // taken for a move of the other side it would turn the order of every move after it.
        // A doubtful stone the record lacks is taken once the moves come round to its colour.
        if (explained(change) && change.moves.size() > 1) {
            const ChangeExplanation plain = explainChange(*position_, colour, seenWithout(reading, false), context);
            if (explained(plain) && !plain.moves.empty() && plain.moves.size() < change.moves.size()) return plain;
        }
        if (change.verdict == ChangeVerdict::Unexplained) {
            change = explainChange(*position_, colour, seenWithNewDoubts(reading), context);
        }
        if (change.verdict == ChangeVerdict::Unexplained) {
            change = explainChange(*position_, colour, seenWithout(reading, false), context);
        }
        return change;
    }

    // The reading with its doubtful points trusted, but for those read doubtfully in the last
    // photograph that fitted the record too: white stones hidden on the far edge read doubtfully
    // empty photograph after photograph, and would make every new doubtful stone part of a
    // change the rules cannot explain.
    SeenStones seenWithNewDoubts(const BoardReading& reading) const {
        SeenStones seen = reading.stones;
        for (size_t p = 0; p < seen.size(); ++p) {
            if (reading.doubtful[p] && doubtfulBefore_[p]) seen[p] = position_->points[p];
        }
        return seen;
    }

    // A change no legal sequence explains leaves its new stones untrusted; a move that no
    // photograph showed makes one so (a white stone hidden on the edge, and the black stone
    // played next). Those stones that read plainly, where the record has none, are trusted
    // again once the rules explain them together with the rest of a later change, which is
    // then read so: otherwise the move would be lost for the rest of the game. Nothing where
    // there are none or the rules do not explain them.
    std::optional<ChangeExplanation> withStonesTakenBack(const BoardReading& reading) {
        ChangeContext trusting = context_;
        bool any = false;
        for (size_t p = 0; p < kIntersections; ++p) {
            if (context_.ignored[p] && !passedOver_[p] && position_->points[p] == Stone::Empty &&
                reading.stones[p] != Stone::Empty && !reading.doubtful[p]) {
                trusting.ignored[p] = false;
                any = true;
            }
        }
        if (!any) return std::nullopt;
        ChangeExplanation change = explainWith(toMove_, reading, trusting);
        if (!explained(change)) return std::nullopt;
        context_.ignored = trusting.ignored;
        // Those stones were played before the rest, after a move no photograph showed, or in an
        // order the rules only guess: the change is looked at.
        if (change.verdict == ChangeVerdict::Explained) {
            change.verdict = ChangeVerdict::Ambiguous;
            change.reason = kReasonSeveral;
        }
        return change;
    }

    void accept(const ChangeExplanation& change) {
        if (!change.moves.empty()) turnKnown_ = true;
        context_ = contextAfter(change);
        for (int p : change.captured) lateAge_[static_cast<size_t>(p)] = options_.lateRemovalPhotos;
        position_ = change.after;
        if (change.moves.size() % 2 == 1) toMove_ = opponentOf(toMove_);
        if (!change.moves.empty()) context_.previousMove = change.moves.back();
    }

    // Captured stones seen taken off, or waited for long enough, are no longer expected.
    void ageLateRemovals(const BoardReading& reading) {
        for (size_t p = 0; p < kIntersections; ++p) {
            if (context_.lateRemoval[p] == Stone::Empty) continue;
            if (reading.stones[p] == Stone::Empty || --lateAge_[p] <= 0) context_.lateRemoval[p] = Stone::Empty;
        }
        for (size_t p = 0; p < kIntersections; ++p) {
            if (context_.ignored[p] && !reading.doubtful[p] && reading.stones[p] == position_->points[p]) {
                context_.ignored[p] = false;
                passedOver_[p] = false;
            }
        }
    }

    // A photograph that shows the record as it stands.
    FollowedPhoto repeated(const BoardReading& reading, const char* review) {
        ageLateRemovals(reading);
        doubtfulBefore_ = reading.doubtful;
        stonesBefore_ = reading.stones;
        FollowedPhoto out;
        out.decision = PhotoDecision::Repeat;
        out.review = review;
        return out;
    }

    // Whether a photograph passed over since the last one that fitted the record showed a
    // later move of the change plainly where an earlier one, still on the board after it, read
    // plainly empty: the moves came in another order, or a move between them was missed.
    bool orderContradicted(const ChangeExplanation& change) const {
        for (size_t k : leftOut_) {
            // A hand over the board tells nothing of the order.
            if (followed_[k].decision == PhotoDecision::Intrusion) continue;
            const BoardReading& seen = at(k).reading;
            auto plainly = [&](int p, Stone stone) {
                const size_t q = static_cast<size_t>(p);
                return !context_.ignored[q] && !seen.doubtful[q] && seen.stones[q] == stone;
            };
            for (size_t later = 1; later < change.moves.size(); ++later) {
                const Stone colour = later % 2 == 0 ? toMove_ : opponentOf(toMove_);
                if (!plainly(change.moves[later], colour)) continue;
                for (size_t earlier = 0; earlier < later; ++earlier) {
                    const int p = change.moves[earlier];
                    if (change.after.at(p) != Stone::Empty && plainly(p, Stone::Empty)) return true;
                }
            }
        }
        return false;
    }

    // For each move of a change, the first of the photographs left out since the last one that
    // fitted the record from which on its stone reads set, none reading its point plainly
    // otherwise (a hand over the board may pass for a stone for a photograph or two); past the
    // last one where none shows it so.
    std::vector<size_t> whenSet(const ChangeExplanation& change) const {
        std::vector<size_t> firstSeen(change.moves.size(), leftOut_.size());
        for (size_t m = 0; m < change.moves.size(); ++m) {
            const Stone colour = m % 2 == 0 ? toMove_ : opponentOf(toMove_);
            const size_t q = static_cast<size_t>(change.moves[m]);
            if (context_.ignored[q]) continue;
            for (size_t k = leftOut_.size(); k-- > 0;) {
                const BoardReading& seen = at(leftOut_[k]).reading;
                if (seen.doubtful[q]) continue;
                if (seen.stones[q] != colour) break;
                firstSeen[m] = k;
            }
        }
        return firstSeen;
    }

    // The change with each side's moves in the order the photographs left out show them set,
    // where it plays by the rules to the same position: the order the rules guess keeps each
    // reply near the move before it, which a game need not.
    ChangeExplanation inOrderSeen(const ChangeExplanation& change) const {
        if (change.moves.size() < 3 || leftOut_.empty()) return change;
        const std::vector<size_t> firstSeen = whenSet(change);
        ChangeExplanation ordered = change;
        for (size_t side = 0; side < 2; ++side) {
            std::vector<size_t> slots;
            for (size_t m = side; m < change.moves.size(); m += 2) slots.push_back(m);
            std::vector<size_t> bySeen = slots;
            std::stable_sort(bySeen.begin(), bySeen.end(),
                             [&](size_t a, size_t b) { return firstSeen[a] < firstSeen[b]; });
            for (size_t k = 0; k < slots.size(); ++k) ordered.moves[slots[k]] = change.moves[bySeen[k]];
        }
        if (ordered.moves == change.moves) return change;
        const std::optional<PlayedMove> played = playMoves(*position_, toMove_, ordered.moves);
        if (!played || !(played->after == change.after)) return change;
        ordered.after = played->after;
        ordered.captured = played->captured;
        return ordered;
    }

    FollowedPhoto newPosition(const ChangeExplanation& guessed, const BoardReading& reading, std::string review) {
        if (review.empty() && guessed.verdict == ChangeVerdict::Ambiguous) review = guessed.reason;
        if (review.empty() && orderContradicted(guessed)) review = kReasonSeveral;
        const ChangeExplanation change = inOrderSeen(guessed);
        FollowedPhoto out;
        out.decision = PhotoDecision::NewPosition;
        out.moves = change.moves;
        if (review.empty() && std::any_of(change.moves.begin(), change.moves.end(),
                                          [&](int p) { return reading.doubtful[static_cast<size_t>(p)]; })) {
            review = kReasonDoubtful;
        }
        out.review = review;
        rememberDoubtfulLast(change, reading);
        passOverDoubtfulStones(change, reading);
        accept(change);
        doubtfulBefore_ = reading.doubtful;
        stonesBefore_ = reading.stones;
        return out;
    }

    // A stone read doubtfully beside one of its colour, where the record has none and expects
    // no stone taken off late, that stood there in the last photograph that fitted the record
    // and that a move of its colour elsewhere passes over, is no move: a stone knocked aside
    // onto the next point, or a stone's top seen from beside. Taken once its colour came round
    // again, it would put every later move out of turn. Its point is not trusted until it reads
    // as the record.
    void passOverDoubtfulStones(const ChangeExplanation& change, const BoardReading& reading) {
        // The side to move plays the first move, the other side the second, if any.
        auto moved = [&](Stone colour) { return colour == toMove_ ? !change.moves.empty() : change.moves.size() > 1; };
        for (size_t p = 0; p < kIntersections; ++p) {
            const Stone colour = reading.stones[p];
            if (colour == Stone::Empty || !moved(colour) || !reading.doubtful[p] || stonesBefore_[p] != colour ||
                position_->points[p] != Stone::Empty || context_.lateRemoval[p] != Stone::Empty) {
                continue;
            }
            const int point = static_cast<int>(p);
            if (std::find(change.moves.begin(), change.moves.end(), point) != change.moves.end()) continue;
            const std::vector<int> beside = neighboursOf(point);
            if (std::any_of(beside.begin(), beside.end(), [&](int q) { return change.after.at(q) == colour; })) {
                context_.ignored[p] = true;
                passedOver_[p] = true;
            }
        }
    }

    // The record before the last move of a change about to be accepted, when that move's stone
    // read doubtfully; nothing otherwise.
    void rememberDoubtfulLast(const ChangeExplanation& change, const BoardReading& reading) {
        doubtfulLast_.reset();
        if (change.moves.empty() || !reading.doubtful[static_cast<size_t>(change.moves.back())]) return;
        const std::vector<int> before(change.moves.begin(), change.moves.end() - 1);
        const std::optional<PlayedMove> played = playMoves(*position_, toMove_, before);
        if (!played) return;
        const Stone colour = before.size() % 2 == 0 ? toMove_ : opponentOf(toMove_);
        doubtfulLast_ = DoubtfulLast{current_, played->after, colour, context_};
    }

    // A change no legal sequence explains that follows, with the next photographs, from the
    // record without its last move, whose stone read doubtfully, or that shows that record
    // itself: that stone was misread where none was played, and the record's turn went round
    // with it. The move is taken back and the change followed, said with review.
    std::optional<FollowedPhoto> withDoubtfulMoveTakenBack(size_t i, const BoardReading& reading) {
        if (!doubtfulLast_) return std::nullopt;
        const GoBoard record = *position_;
        const Stone turn = toMove_;
        const ChangeContext context = context_;
        const DoubtfulLast last = *doubtfulLast_;
        position_ = last.before;
        toMove_ = last.colour;
        context_ = last.context;
        const ChangeExplanation change = explainWith(toMove_, reading);
        // The photograph shows the record without it, and so does the next one; or a change
        // from there that the next ones keep.
        const bool same = change.verdict == ChangeVerdict::Same;
        if (same ? !passes(i) : !explained(change) || !confirmed(i, change)) {
            position_ = record;
            toMove_ = turn;
            context_ = context;
            return std::nullopt;
        }
        FollowedPhoto& misread = followed_[last.photo];
        misread.moves.pop_back();
        if (misread.moves.empty()) misread.decision = PhotoDecision::Transient;
        if (same) {
            doubtfulLast_.reset();
            return repeated(reading, kReasonDoubtful);
        }
        FollowedPhoto out = newPosition(change, reading, kReasonDoubtful);
        ageLateRemovals(reading);
        return out;
    }

    // The change a reading shows from the record, by the side to move, or by either while the
    // turn is not known.
    ChangeExplanation changeShown(const BoardReading& reading) const {
        ChangeExplanation change = explainWith(toMove_, reading);
        if (change.verdict == ChangeVerdict::Unexplained && !turnKnown_) {
            change = explainWith(opponentOf(toMove_), reading);
        }
        return change;
    }

    // The wood samples at the corners of the stones that the change a photograph shows (shown)
    // captures, when the rules explain it: a group taken off uncovers the wood it lay on, which
    // is no hand. A hand hides stones too, but seldom just a group that a stone seen beside it
    // takes.
    static WoodMask besideCaptures(const ChangeExplanation& shown) {
        WoodMask beside{};
        if (!explained(shown)) return beside;
        for (int p : shown.captured) markCorners(beside, p);
        return beside;
    }

    // A slight change of a pair of wood samples, where the rules explain the change the
    // photograph shows: a stone's top or shadow shifting, or a webcam's colour, moves them as
    // much. Fingertips over the board darken the wood far more, and hide the stone they touch.
    // In the last photograph of a view no later one tells whether a change stays: a pair is
    // judged there by the rules alone.
    bool slightChangeBesideAnExplainedMove(size_t i, const ChangeExplanation& shown, const std::vector<int>& deviating,
                                           const Wood& wood) const {
        if (deviating.empty() || deviating.size() > kFewSamples) return false;
        const auto slight = [&](int s) {
            const WoodSample& now = wood[static_cast<size_t>(s)];
            const WoodSample& before = (*woodRef_)[static_cast<size_t>(s)];
            const float light = now.lightness / std::max(before.lightness, kDarkWood);
            return std::abs(light - 1.0f) <= kSlightChange * options_.woodLightTolerance &&
                   std::abs(now.saturation - before.saturation) <= kSlightChange * options_.woodSaturationTolerance;
        };
        if (nextReadable(i) && !std::all_of(deviating.begin(), deviating.end(), slight)) return false;
        return shown.verdict == ChangeVerdict::Explained || shown.verdict == ChangeVerdict::Same;
    }

    bool acceptWood(size_t i) {
        const Wood& wood = at(i).features.wood;
        std::vector<int> slight;
        if (!woodRef_) {
            // A new view of the board: the wood of a photograph that one of the next few agrees
            // with. Hands reach in just after the camera is knocked, and the next one alone
            // would leave every photograph out until the hands have gone.
            bool agreed = true;
            std::optional<size_t> next = nextReadable(i);
            for (int k = 0; next && k < kWoodWitnesses; ++k, next = nextReadable(*next)) {
                agreed = woodAsIn(*next, i);
                if (agreed) break;
            }
            if (!agreed) return false;
        } else {
            std::vector<int> deviating = woodDeviations(wood, *woodRef_, options_);
            if (woodRefStones_) {
                const SeenStones* record = position_ ? &position_->points : nullptr;
                deviating = without(deviating, besideNewStones(*woodRefStones_, at(i).reading.stones, record));
            }
            if (!deviating.empty() && position_) {
                const ChangeExplanation shown = changeShown(at(i).reading);
                deviating = without(deviating, besideCaptures(shown));
                if (slightChangeBesideAnExplainedMove(i, shown, deviating, wood)) slight.swap(deviating);
            }
            if (!deviating.empty() && !deviationStays(i, deviating)) return false;
        }
        // A slight change passed over is not yet the board's look: fingertips that barely touch
        // the wood would otherwise make the clean photograph after them look like a hand.
        Wood kept = wood;
        for (int s : slight) kept[static_cast<size_t>(s)] = (*woodRef_)[static_cast<size_t>(s)];
        woodRef_ = kept;
        woodRefStones_ = at(i).reading.stones;
        return true;
    }

    FollowedPhoto follow(size_t i) {
        const PhotoObservation& photo = at(i);
        FollowedPhoto out;
        if (photo.newView()) woodRef_.reset();
        if (!photo.readable) {
            out.review = kReasonUnreadable;
            return out;
        }
        if (!acceptWood(i)) {
            out.decision = PhotoDecision::Intrusion;
            return out;
        }
        const BoardReading& reading = photo.reading;
        if (!position_) {
            startFrom(reading);
            out.decision = PhotoDecision::Start;
            if (std::any_of(reading.doubtful.begin(), reading.doubtful.end(), [](bool d) { return d; })) {
                out.review = kReasonDoubtful;
            }
            return out;
        }
        const std::optional<ChangeExplanation> takenBack = withStonesTakenBack(reading);
        ChangeExplanation change = takenBack ? *takenBack : explainWith(toMove_, reading);
        if (!turnKnown_ && change.verdict != ChangeVerdict::Same) {
            const ChangeExplanation other = explainWith(opponentOf(toMove_), reading);
            if (change.verdict == ChangeVerdict::Unexplained && other.verdict != ChangeVerdict::Unexplained) {
                toMove_ = opponentOf(toMove_);
                change = other;
            } else if (change.verdict != ChangeVerdict::Unexplained && other.verdict != ChangeVerdict::Unexplained &&
                       other.moves != change.moves) {
                // Either colour may have begun: the guessed order is kept and looked at.
                change.verdict = ChangeVerdict::Ambiguous;
                change.reason = kReasonTurnUnknown;
            }
        }
        if (change.verdict == ChangeVerdict::Same) return repeated(reading, "");
        if (change.verdict != ChangeVerdict::Unexplained) {
            if (!confirmed(i, change)) {
                out.decision = PhotoDecision::Transient;
                return out;
            }
            out = newPosition(change, reading, "");
            ageLateRemovals(reading);
            return out;
        }
        // A doubtful last move's stone gone is taken back before the change counts as passing:
        // read doubtfully again in the next photograph, that stone would keep the record it
        // made, and the move shown here would be lost.
        if (std::optional<FollowedPhoto> retaken = withDoubtfulMoveTakenBack(i, reading)) return *retaken;
        if (passes(i)) {
            out.decision = PhotoDecision::Transient;
            return out;
        }
        if (change.reason == kReasonTooMany && jumpStays(i)) {
            // Photographs were missed, or the camera was off for a while: the game goes on
            // from the position shown, and the user is told.
            startFrom(reading);
            out.decision = PhotoDecision::NewPosition;
            out.review = change.reason;
            return out;
        }
        return unexplained(i, change, reading);
    }

    // The position a photograph shows becomes the one followed from.
    void startFrom(const BoardReading& reading) {
        GoBoard board;
        board.points = reading.stones;
        const bool midGame = board.count(Stone::Black) > 0 && board.count(Stone::White) > 0;
        toMove_ = firstToMove(board, toMove_);
        position_ = board;
        context_ = ChangeContext();
        context_.maxMoves = options_.maxMovesBetweenPhotos;
        lateAge_ = {};
        passedOver_ = {};
        doubtfulBefore_ = reading.doubtful;
        stonesBefore_ = reading.stones;
        doubtfulLast_.reset();
        // Stones of both colours: the game is followed from its middle, and whose turn it
        // is shows only in the first move seen. Until then the counts give a guess.
        if (midGame) {
            turnKnown_ = false;
            toMove_ = board.count(Stone::Black) > board.count(Stone::White) ? Stone::White : Stone::Black;
        }
    }

    // The stones of a change too large to follow are still there in the next clean
    // photographs, with at most a few moves more: the game went on while unseen.
    bool jumpStays(size_t i) const {
        const std::vector<size_t> next = cleanAfter(i, static_cast<size_t>(options_.confirmAhead));
        if (next.empty()) return false;
        GoBoard shown;
        shown.points = at(i).reading.stones;
        ChangeContext context;
        context.maxMoves = options_.maxMovesBetweenPhotos;
        return std::all_of(next.begin(), next.end(), [&](size_t j) {
            // Doubtful points read as shown.
            SeenStones seen = at(j).reading.stones;
            for (size_t p = 0; p < kIntersections; ++p) {
                if (at(j).reading.doubtful[p] || at(i).reading.doubtful[p]) seen[p] = shown.points[p];
            }
            return std::any_of(std::begin(kColours), std::end(kColours), [&](Stone colour) {
                return explainChange(shown, colour, seen, context).verdict != ChangeVerdict::Unexplained;
            });
        });
    }

    // What seen shows after from, followed and said with review when a legal sequence
    // explains it.
    std::optional<FollowedPhoto> followRest(const GoBoard& from, const SeenStones& seen, const BoardReading& reading,
                                            const char* review) {
        const ChangeExplanation rest = explainChange(from, toMove_, seen, context_);
        if (!explained(rest)) return std::nullopt;
        position_ = from;
        FollowedPhoto out = newPosition(rest, reading, review);
        ageLateRemovals(reading);
        return out;
    }

    // A stone of the vanished one's colour beside it, where the record has none, is that stone
    // pushed off its point by a hand, not a move, where it reads doubtfully (a stone played
    // stands on its point and reads plainly), or where the other side is to move and the next
    // stone the photographs after i show is of its colour: played, it would be followed by one
    // of the other's. Its point is not trusted either until it reads as the record, and the
    // stone makes no move later.
    void ignorePushedStone(size_t i, int vanished, const BoardReading& reading) {
        const Stone colour = position_->at(vanished);
        for (int next : neighboursOf(vanished)) {
            const size_t q = static_cast<size_t>(next);
            if (position_->points[q] != Stone::Empty || reading.stones[q] != colour) continue;
            if (reading.doubtful[q] || (colour != toMove_ && nextStoneShown(i, reading) == colour)) {
                context_.ignored[q] = true;
                passedOver_[q] = true;
            }
        }
    }

    // The colour of the stones that the first of the next photographs after i to show new ones
    // plainly, where reading has none, shows; empty when none does, or it shows both colours.
    Stone nextStoneShown(size_t i, const BoardReading& reading) const {
        size_t looked = 0;
        for (std::optional<size_t> j = nextReadable(i); j && looked < static_cast<size_t>(options_.confirmAhead);
             j = nextReadable(*j), ++looked) {
            const BoardReading& later = at(*j).reading;
            bool black = false, white = false;
            for (size_t p = 0; p < kIntersections; ++p) {
                if (reading.stones[p] != Stone::Empty || later.doubtful[p]) continue;
                black |= later.stones[p] == Stone::Black;
                white |= later.stones[p] == Stone::White;
            }
            if (black || white) return black && white ? Stone::Empty : black ? Stone::Black : Stone::White;
        }
        return Stone::Empty;
    }

    // A change that stays and that no legal sequence explains is never forced into the
    // record. Stones that vanished are left standing and their points no longer trusted;
    // what the rest of the change shows is followed when it can be.
    FollowedPhoto unexplained(size_t i, const ChangeExplanation& change, const BoardReading& reading) {
        // Stones that show where the last accepted photograph was read doubtfully were there
        // then, misread: they join the position, and the rest of the change is followed.
        GoBoard misreadBefore = *position_;
        for (size_t p = 0; p < kIntersections; ++p) {
            if (doubtfulBefore_[p] && position_->points[p] == Stone::Empty && !reading.doubtful[p]) {
                misreadBefore.points[p] = reading.stones[p];
            }
        }
        if (misreadBefore.points != position_->points) {
            if (std::optional<FollowedPhoto> out = followRest(misreadBefore, reading.stones, reading, kReasonDoubtful)) return *out;
        }
        // Stones that the next photographs do not keep flicker in the reading: the rest of
        // the change is followed.
        std::vector<size_t> next;
        for (std::optional<size_t> j = nextReadable(i); j && next.size() < static_cast<size_t>(options_.confirmAhead);
             j = nextReadable(*j)) {
            next.push_back(*j);
        }
        const SeenStones seen = seenWithout(reading, false);
        SeenStones steady = seen;
        for (size_t p = 0; p < kIntersections && !next.empty(); ++p) {
            if (steady[p] == Stone::Empty || steady[p] == position_->points[p]) continue;
            if (std::any_of(next.begin(), next.end(), [&](size_t j) { return at(j).reading.stones[p] != steady[p]; })) {
                steady[p] = position_->points[p];
            }
        }
        if (steady != seen) {
            if (std::optional<FollowedPhoto> out = followRest(*position_, steady, reading, kReasonDoubtful)) return *out;
        }
        bool vanished = false;
        for (size_t p = 0; p < kIntersections; ++p) {
            if (seen[p] == Stone::Empty && position_->points[p] != Stone::Empty && !context_.ignored[p]) {
                context_.ignored[p] = true;
                vanished = true;
                ignorePushedStone(i, static_cast<int>(p), reading);
            }
        }
        if (vanished) {
            if (std::optional<FollowedPhoto> out = followRest(*position_, seen, reading, kReasonVanished)) return *out;
        }
        for (size_t p = 0; p < kIntersections; ++p) {
            if (seen[p] != position_->points[p]) context_.ignored[p] = true;
        }
        FollowedPhoto out;
        out.decision = PhotoDecision::Unexplained;
        out.review = vanished ? kReasonVanished : change.reason;
        return out;
    }

    const std::vector<PhotoObservation>& photos_;
    const RecordingOptions& options_;
    std::optional<GoBoard> position_;
    Stone toMove_;
    bool turnKnown_ = true;  // false from a start in the middle of a game until a move is seen
    std::optional<Wood> woodRef_;
    std::optional<SeenStones> woodRefStones_;  // the stones seen with woodRef_
    ChangeContext context_;
    std::array<int, kIntersections> lateAge_{};
    std::array<bool, kIntersections> doubtfulBefore_{};  // in the last photograph that fitted the record
    SeenStones stonesBefore_{};                           // read there
    // Stones pushed off their points, and doubtful ones that a move of their colour passed over:
    // no move, however they read later.
    std::array<bool, kIntersections> passedOver_{};
    std::vector<size_t> leftOut_;  // photographs left out as passing, unexplained or for a hand since then

    // The record before the last move accepted, whose stone read doubtfully.
    struct DoubtfulLast {
        size_t photo = 0;  // where the move was accepted
        GoBoard before;
        Stone colour = Stone::Black;  // the move's, to play from before
        ChangeContext context;
    };
    std::optional<DoubtfulLast> doubtfulLast_;
    std::vector<FollowedPhoto> followed_;
    size_t current_ = 0;  // the photograph being followed
};

}  // namespace

Stone firstToMove(const GoBoard& start, Stone fromGameInfo) {
    return start.count(Stone::Black) >= 2 && start.count(Stone::White) == 0 ? Stone::White : fromGameInfo;
}

std::vector<FollowedPhoto> followGame(const std::vector<PhotoObservation>& photos, const FollowStart& start,
                                      const RecordingOptions& options) {
    return Follower(photos, start, options).run();
}

}  // namespace kivo
