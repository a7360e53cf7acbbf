// Following a game through measured photographs: which ones the wood check lets through.
#include <gtest/gtest.h>

#include "recording/game_follower.h"

namespace kivo {
namespace {

constexpr int kSide = kBoardLines + 1;

int point(int row, int column) { return row * kBoardLines + column; }

// A photograph of plain wood with the stones given; the wood samples listed read as lightness.
PhotoObservation photoOf(const std::vector<std::pair<int, Stone>>& stones,
                         const std::vector<std::pair<std::pair<int, int>, float>>& changedWood = {}) {
    PhotoObservation photo;
    photo.readable = true;
    for (WoodSample& sample : photo.features.wood) sample = {150.0f, 0.3f};
    for (const auto& [at, lightness] : changedWood) {
        photo.features.wood[static_cast<size_t>(at.first * kSide + at.second)].lightness = lightness;
    }
    for (const auto& [at, stone] : stones) photo.reading.stones[static_cast<size_t>(at)] = stone;
    return photo;
}

// Every move the followed photographs make, in order.
std::vector<int> movesOf(const std::vector<FollowedPhoto>& followed) {
    std::vector<int> moves;
    for (const FollowedPhoto& photo : followed) moves.insert(moves.end(), photo.moves.begin(), photo.moves.end());
    return moves;
}

// The points of stones played, in order.
std::vector<int> pointsOf(const std::vector<std::pair<int, Stone>>& played) {
    std::vector<int> points;
    for (const auto& [at, stone] : played) points.push_back(at);
    return points;
}

std::vector<PhotoDecision> decisionsOf(const std::vector<FollowedPhoto>& followed) {
    std::vector<PhotoDecision> decisions;
    for (const FollowedPhoto& photo : followed) decisions.push_back(photo.decision);
    return decisions;
}

// Seen from beside the table, a stone's top leans over the centres of the squares beyond
// it; the next stone set beside it changes the same samples again. Both are moves, while a
// hand or fingertips over a stone are left out.
TEST(GameFollowerTest, WoodBesideANewStoneIsNoHand) {
    const std::pair<int, Stone> first{point(3, 1), Stone::Black}, second{point(2, 2), Stone::White},
        third{point(10, 10), Stone::Black};
    const std::vector<std::pair<std::pair<int, int>, float>> leaningFirst = {{{3, 1}, 90.0f}, {{3, 2}, 90.0f}};
    const std::vector<std::pair<std::pair<int, int>, float>> leaningBoth = {{{3, 1}, 90.0f}, {{3, 2}, 200.0f},
                                                                            {{2, 2}, 200.0f}, {{2, 3}, 200.0f}};
    std::vector<std::pair<std::pair<int, int>, float>> hand;
    for (int r = 5; r < 12; ++r) {
        for (int c = 3; c < 9; ++c) hand.push_back({{r, c}, 60.0f});
    }
    const std::vector<PhotoObservation> photos = {
        photoOf({}),
        photoOf({first}, leaningFirst),
        photoOf({first, second}, leaningBoth),
        // Fingertips over the first stone: it no longer shows, and the wood beside it changed.
        photoOf({second}, {{{3, 1}, 60.0f}, {{3, 2}, 60.0f}, {{4, 1}, 60.0f}, {{4, 2}, 60.0f}}),
        // A hand over the middle, seen as three stones.
        photoOf({first, second, {point(6, 4), Stone::Black}, {point(7, 5), Stone::Black}, {point(8, 6), Stone::White}},
                [&] {
                    std::vector<std::pair<std::pair<int, int>, float>> all = leaningBoth;
                    all.insert(all.end(), hand.begin(), hand.end());
                    return all;
                }()),
        photoOf({first, second, third}, leaningBoth),
        photoOf({first, second, third}, leaningBoth),
    };
    FollowStart start;
    const std::vector<FollowedPhoto> followed = followGame(photos, start, RecordingOptions());
    EXPECT_EQ(decisionsOf(followed),
              (std::vector<PhotoDecision>{PhotoDecision::Start, PhotoDecision::NewPosition, PhotoDecision::NewPosition,
                                          PhotoDecision::Intrusion, PhotoDecision::Intrusion, PhotoDecision::NewPosition,
                                          PhotoDecision::Repeat}));
    EXPECT_EQ(followed[1].moves, std::vector<int>{first.first});
    EXPECT_EQ(followed[2].moves, std::vector<int>{second.first});
    EXPECT_EQ(followed[5].moves, std::vector<int>{third.first});
}

// Two photographs left out for hands, each showing one more move, and the next showing two more:
// the four moves are recorded in the order the photographs show them set, not in the order that
// keeps each reply near the move before it, which put the last pair first. The hand in the first
// passes for a stone where the third move is played, which the next photograph reads bare.
TEST(GameFollowerTest, MovesSeenInPhotographsLeftOutKeepTheirOrder) {
    const std::pair<int, Stone> first{point(3, 3), Stone::Black}, farWhite{point(15, 15), Stone::White},
        farBlack{point(15, 16), Stone::Black}, nearWhite{point(3, 5), Stone::White},
        nearBlack{point(4, 5), Stone::Black};
    const std::vector<PhotoObservation> photos = {
        photoOf({}),
        photoOf({first}),
        photoOf({first, farWhite, nearWhite}, {{{8, 1}, 60.0f}, {{9, 1}, 60.0f}}),
        photoOf({first, farWhite, farBlack}, {{{8, 12}, 60.0f}, {{9, 12}, 60.0f}}),
        photoOf({first, farWhite, farBlack, nearWhite, nearBlack}),
        photoOf({first, farWhite, farBlack, nearWhite, nearBlack}),
    };
    const std::vector<FollowedPhoto> followed = followGame(photos, FollowStart(), RecordingOptions());
    ASSERT_EQ(decisionsOf(followed),
              (std::vector<PhotoDecision>{PhotoDecision::Start, PhotoDecision::NewPosition,
                                          PhotoDecision::Intrusion, PhotoDecision::Intrusion,
                                          PhotoDecision::NewPosition, PhotoDecision::Repeat}));
    EXPECT_EQ(followed[4].moves, (std::vector<int>{farWhite.first, farBlack.first, nearWhite.first, nearBlack.first}));
}

// A group taken off uncovers the wood it lay on, seen from beside the table lighter with the
// white tops over it: that is the capture, not a hand, even when a hand follows at once.
TEST(GameFollowerTest, WoodUncoveredByACaptureIsNoHand) {
    std::vector<std::pair<int, Stone>> before;
    for (int c = 5; c <= 7; ++c) {
        before.push_back({point(5, c), Stone::White});
        before.push_back({point(4, c), Stone::Black});
        before.push_back({point(6, c), Stone::Black});
    }
    before.push_back({point(5, 4), Stone::Black});
    std::vector<std::pair<int, Stone>> after;
    std::copy_if(before.begin(), before.end(), std::back_inserter(after),
                 [](const auto& stone) { return stone.second == Stone::Black; });
    const int taking = point(5, 8);
    after.push_back({taking, Stone::Black});
    std::vector<std::pair<std::pair<int, int>, float>> tops, hand;
    for (int r = 5; r <= 6; ++r) {
        for (int c = 5; c <= 8; ++c) tops.push_back({{r, c}, 200.0f});
    }
    for (int r = 4; r <= 9; ++r) {
        for (int c = 3; c <= 10; ++c) hand.push_back({{r, c}, 60.0f});
    }
    std::vector<std::pair<int, Stone>> handOver = after;
    handOver.push_back({point(8, 8), Stone::Black});
    const std::vector<PhotoObservation> photos = {photoOf(before, tops), photoOf(before, tops), photoOf(after),
                                                  photoOf(handOver, hand), photoOf(after)};
    FollowStart start;
    start.toMove = Stone::Black;
    const std::vector<FollowedPhoto> followed = followGame(photos, start, RecordingOptions());
    EXPECT_EQ(decisionsOf(followed), (std::vector<PhotoDecision>{PhotoDecision::Start, PhotoDecision::Repeat,
                                                                 PhotoDecision::NewPosition, PhotoDecision::Intrusion,
                                                                 PhotoDecision::Repeat}));
    EXPECT_EQ(followed[2].moves, std::vector<int>{taking});
}

// The camera knocked, and hands over the board in the photographs just after the first one
// from there: that first one is the board's new look all the same, and its move is kept in its
// place, before the next one.
TEST(GameFollowerTest, TheFirstPhotographOfANewViewIsKeptWhenHandsFollowIt) {
    const std::pair<int, Stone> first{point(3, 3), Stone::Black}, second{point(15, 15), Stone::White},
        third{point(3, 15), Stone::Black}, fourth{point(15, 3), Stone::White};
    // Each wood sample of the new view lies elsewhere on the board, and reads a little apart.
    std::vector<std::pair<std::pair<int, int>, float>> moved;
    for (int r = 0; r < kSide; ++r) {
        for (int c = 0; c < kSide; ++c) moved.push_back({{r, c}, 120.0f + static_cast<float>((r * 7 + c * 3) % 11) * 5.0f});
    }
    const auto handAt = [&](int fromRow) {
        std::vector<std::pair<std::pair<int, int>, float>> hand = moved;
        for (auto& [at, lightness] : hand) {
            if (at.first >= fromRow && at.first < fromRow + 6 && at.second >= 6 && at.second < 12) lightness = 60.0f;
        }
        return hand;
    };
    PhotoObservation knocked = photoOf({first, second, third}, moved);
    knocked.cameraMoved = true;
    const std::vector<PhotoObservation> photos = {photoOf({}),
                                                  photoOf({first}),
                                                  photoOf({first, second}),
                                                  knocked,
                                                  photoOf({first, second, third}, handAt(2)),
                                                  photoOf({first, second, third}, handAt(9)),
                                                  photoOf({first, second, third, fourth}, moved),
                                                  photoOf({first, second, third, fourth}, moved)};
    const std::vector<FollowedPhoto> followed = followGame(photos, FollowStart(), RecordingOptions());
    EXPECT_EQ(decisionsOf(followed),
              (std::vector<PhotoDecision>{PhotoDecision::Start, PhotoDecision::NewPosition, PhotoDecision::NewPosition,
                                          PhotoDecision::NewPosition, PhotoDecision::Intrusion, PhotoDecision::Intrusion,
                                          PhotoDecision::NewPosition, PhotoDecision::Repeat}));
    EXPECT_EQ(followed[3].moves, std::vector<int>{third.first});
    EXPECT_EQ(followed[6].moves, std::vector<int>{fourth.first});
}

// Two moves, and a stone knocked a little off its point on the way, which changes the wood
// beside it for good; hands reach in over the next two photographs, the edge of the first one
// over a sample beside the knocked stone. The lasting change is judged by the photographs
// after the hands: the two moves are kept where they were seen, before the next one.
TEST(GameFollowerTest, AStoneKnockedWithTwoMovesIsNoHandWhenHandsFollow) {
    const std::pair<int, Stone> first{point(3, 3), Stone::Black}, second{point(15, 15), Stone::White},
        third{point(3, 15), Stone::Black}, fourth{point(15, 3), Stone::White};
    const std::vector<std::pair<std::pair<int, int>, float>> knocked = {{{9, 9}, 120.0f}, {{9, 10}, 120.0f}};
    const auto handFrom = [&](int column, float underItsEdge) {
        std::vector<std::pair<std::pair<int, int>, float>> wood = {{{9, 9}, 120.0f}, {{9, 10}, underItsEdge}};
        for (int r = 10; r < 16; ++r) {
            for (int c = column; c < column + 6; ++c) wood.push_back({{r, c}, 60.0f});
        }
        return wood;
    };
    const std::vector<PhotoObservation> photos = {photoOf({}),
                                                  photoOf({first}),
                                                  photoOf({first, second, third}, knocked),
                                                  photoOf({first, second, third}, handFrom(9, 150.0f)),
                                                  photoOf({first, second, third}, handFrom(3, 120.0f)),
                                                  photoOf({first, second, third, fourth}, knocked),
                                                  photoOf({first, second, third, fourth}, knocked)};
    const std::vector<FollowedPhoto> followed = followGame(photos, FollowStart(), RecordingOptions());
    EXPECT_EQ(decisionsOf(followed),
              (std::vector<PhotoDecision>{PhotoDecision::Start, PhotoDecision::NewPosition,
                                          PhotoDecision::NewPosition, PhotoDecision::Intrusion,
                                          PhotoDecision::Intrusion, PhotoDecision::NewPosition,
                                          PhotoDecision::Repeat}));
    EXPECT_EQ(followed[2].moves, (std::vector<int>{second.first, third.first}));
    EXPECT_EQ(followed[5].moves, std::vector<int>{fourth.first});
}

// Two wood samples that change for one photograph, the change they show a move by the rules
// (a stone's top shifting, a webcam's colour): that photograph is no hand, and its move is
// seen there. Fingertips that hide a stone, their shadow changing as few samples as slightly
// beside it, are left out.
TEST(GameFollowerTest, TwoSamplesChangedWhereTheMoveIsSeenAreNoHand) {
    const std::pair<int, Stone> first{point(3, 3), Stone::Black}, second{point(15, 15), Stone::White},
        third{point(3, 15), Stone::Black};
    const std::vector<std::pair<std::pair<int, int>, float>> pair = {{{9, 9}, 120.0f}, {{9, 10}, 120.0f}};
    const std::vector<std::pair<std::pair<int, int>, float>> fingertips = {{{5, 2}, 120.0f}, {{5, 3}, 120.0f}};
    const std::vector<PhotoObservation> photos = {photoOf({}),
                                                  photoOf({first}),
                                                  photoOf({}, fingertips),
                                                  photoOf({first, second}, pair),
                                                  photoOf({first, second, third}),
                                                  photoOf({first, second, third})};
    const std::vector<FollowedPhoto> followed = followGame(photos, FollowStart(), RecordingOptions());
    EXPECT_EQ(decisionsOf(followed),
              (std::vector<PhotoDecision>{PhotoDecision::Start, PhotoDecision::NewPosition,
                                          PhotoDecision::Intrusion, PhotoDecision::NewPosition,
                                          PhotoDecision::NewPosition, PhotoDecision::Repeat}));
    EXPECT_EQ(followed[3].moves, std::vector<int>{second.first});
    EXPECT_EQ(followed[4].moves, std::vector<int>{third.first});
}

// Fingertips that barely touch the wood, two samples darkened slightly over a repeated
// position, are no hand; but the wood they changed is not the board's look yet, and the
// clean photograph after them, the last of the folder with no later one to judge it by, is
// taken with its move.
TEST(GameFollowerTest, TheWoodSlightlyChangedOverARepeatIsNotTakenAsTheBoardsLook) {
    const std::pair<int, Stone> first{point(3, 3), Stone::Black}, second{point(15, 15), Stone::White};
    const std::vector<std::pair<std::pair<int, int>, float>> fingertips = {{{7, 15}, 115.0f}, {{8, 15}, 115.0f}};
    const std::vector<PhotoObservation> photos = {photoOf({}), photoOf({first}), photoOf({first}, fingertips),
                                                  photoOf({first, second})};
    const std::vector<FollowedPhoto> followed = followGame(photos, FollowStart(), RecordingOptions());
    EXPECT_EQ(decisionsOf(followed), (std::vector<PhotoDecision>{PhotoDecision::Start, PhotoDecision::NewPosition,
                                                                 PhotoDecision::Repeat, PhotoDecision::NewPosition}));
    EXPECT_EQ(followed[3].moves, std::vector<int>{second.first});
}

// The last photograph of the folder, two wood samples changed far from its move: no later
// photograph tells whether the change stays, and the rules explain the move, which is kept.
// With a photograph after it that shows the wood as before, it was a passing hand.
TEST(GameFollowerTest, TheLastPhotographWithAPairOfSamplesChangedKeepsItsMove) {
    const std::pair<int, Stone> first{point(3, 3), Stone::Black}, second{point(15, 15), Stone::White};
    const std::vector<std::pair<std::pair<int, int>, float>> pair = {{{9, 17}, 100.0f}, {{9, 18}, 100.0f}};
    const std::vector<PhotoObservation> last = {photoOf({}), photoOf({first}), photoOf({first, second}, pair)};
    const std::vector<FollowedPhoto> followed = followGame(last, FollowStart(), RecordingOptions());
    EXPECT_EQ(decisionsOf(followed), (std::vector<PhotoDecision>{PhotoDecision::Start, PhotoDecision::NewPosition,
                                                                 PhotoDecision::NewPosition}));
    EXPECT_EQ(followed[2].moves, std::vector<int>{second.first});

    std::vector<PhotoObservation> notLast = last;
    notLast.push_back(photoOf({first, second}));
    EXPECT_EQ(decisionsOf(followGame(notLast, FollowStart(), RecordingOptions())),
              (std::vector<PhotoDecision>{PhotoDecision::Start, PhotoDecision::NewPosition, PhotoDecision::Intrusion,
                                          PhotoDecision::NewPosition}));
}

// Seen from beside, a stone knocked aside, or its top, reads doubtfully on the next point: a
// stone the record lacks, of the colour that would move after the move a photograph plainly
// shows. Taken as that side's move each time the other side moves, it would turn the order of
// the moves after it; it adds no move, and each side's next move is the one played.
TEST(GameFollowerTest, ADoubtfulStoneAddsNoMoveThePlainOnesDoNotCallFor) {
    const std::pair<int, Stone> first{point(3, 3), Stone::Black}, second{point(15, 15), Stone::White},
        aside{point(3, 4), Stone::Black}, third{point(9, 9), Stone::Black}, fourth{point(15, 3), Stone::White};
    auto withDoubt = [&](PhotoObservation photo) {
        photo.reading.stones[static_cast<size_t>(aside.first)] = aside.second;
        photo.reading.doubtful[static_cast<size_t>(aside.first)] = true;
        return photo;
    };
    const std::vector<PhotoObservation> photos = {photoOf({}), photoOf({first}), withDoubt(photoOf({first, second})),
                                                  withDoubt(photoOf({first, second, third})),
                                                  withDoubt(photoOf({first, second, third, fourth}))};
    const std::vector<FollowedPhoto> followed = followGame(photos, FollowStart(), RecordingOptions());
    const std::vector<int> moves = movesOf(followed);
    EXPECT_EQ(moves, (std::vector<int>{first.first, second.first, third.first, fourth.first}));
}

// Photographs missed for a while: a jump of many stones that the next photographs keep is
// the game gone on unseen, followed from there and said; one that goes again is a hand.
TEST(GameFollowerTest, AJumpThatStaysIsFollowedFromTheNewPosition) {
    std::vector<std::pair<int, Stone>> before = {{point(3, 3), Stone::Black}, {point(3, 15), Stone::White}};
    std::vector<std::pair<int, Stone>> jumped = before;
    for (int k = 0; k < 6; ++k) {
        jumped.push_back({point(8, 2 + 2 * k), Stone::Black});
        jumped.push_back({point(10, 2 + 2 * k), Stone::White});
    }
    std::vector<std::pair<int, Stone>> next = jumped;
    next.push_back({point(15, 15), Stone::Black});
    std::vector<std::pair<int, Stone>> last = next;
    last.push_back({point(15, 3), Stone::White});
    const std::vector<PhotoObservation> photos = {photoOf({}), photoOf({before[0]}), photoOf(before),
                                                  photoOf(jumped), photoOf(next), photoOf(last)};
    const std::vector<FollowedPhoto> followed = followGame(photos, FollowStart(), RecordingOptions());
    EXPECT_EQ(decisionsOf(followed),
              (std::vector<PhotoDecision>{PhotoDecision::Start, PhotoDecision::NewPosition, PhotoDecision::NewPosition,
                                          PhotoDecision::NewPosition, PhotoDecision::NewPosition, PhotoDecision::NewPosition}));
    EXPECT_TRUE(followed[3].moves.empty());
    EXPECT_EQ(followed[3].review, kReasonTooMany);
    EXPECT_EQ(followed[4].moves, std::vector<int>{point(15, 15)});
    EXPECT_EQ(followed[5].moves, std::vector<int>{point(15, 3)});

    // The same stones for one photograph only: not a position of the game.
    const std::vector<PhotoObservation> passing = {photoOf({}), photoOf({before[0]}), photoOf(before),
                                                   photoOf(jumped), photoOf(before), photoOf(before)};
    const std::vector<FollowedPhoto> handOver = followGame(passing, FollowStart(), RecordingOptions());
    EXPECT_NE(handOver[3].decision, PhotoDecision::NewPosition);
    EXPECT_EQ(handOver[4].decision, PhotoDecision::Repeat);
}

// A white stone taken but still seen on its point, and black playing there: from beside, the
// black top leans over other wood than the white one did. That is the move, not a hand, even
// when a hand follows at once.
TEST(GameFollowerTest, WoodBesideAStoneOfTheOtherColourOnAPointPlayedAgainIsNoHand) {
    const std::vector<std::pair<int, Stone>> around = {{point(2, 3), Stone::Black}, {point(4, 3), Stone::Black},
                                                       {point(3, 2), Stone::Black}, {point(10, 10), Stone::White}};
    const std::pair<int, Stone> taken{point(3, 3), Stone::White}, taking{point(3, 4), Stone::Black},
        elsewhere{point(15, 15), Stone::White}, again{point(3, 3), Stone::Black};
    std::vector<std::pair<int, Stone>> before = around, lateSeen = around, played = around;
    before.push_back(taken);
    lateSeen.insert(lateSeen.end(), {taken, taking, elsewhere});
    played.insert(played.end(), {again, taking, elsewhere});
    const std::vector<std::pair<std::pair<int, int>, float>> blackTop = {
        {{3, 3}, 90.0f}, {{3, 4}, 90.0f}, {{4, 3}, 90.0f}, {{4, 4}, 90.0f}};
    std::vector<std::pair<std::pair<int, int>, float>> hand;
    for (int r = 1; r < 9; ++r) {
        for (int c = 1; c < 9; ++c) hand.push_back({{r, c}, 60.0f});
    }
    std::vector<std::pair<int, Stone>> takingSeen = before;
    takingSeen.push_back(taking);
    const std::vector<PhotoObservation> photos = {
        photoOf(before), photoOf(takingSeen), photoOf(lateSeen), photoOf(played, blackTop), photoOf(played, hand),
        photoOf(played, blackTop),
    };
    FollowStart start;
    start.toMove = Stone::Black;
    const std::vector<FollowedPhoto> followed = followGame(photos, start, RecordingOptions());
    ASSERT_EQ(followed[3].decision, PhotoDecision::NewPosition);
    EXPECT_EQ(followed[3].moves, std::vector<int>{again.first});
    EXPECT_EQ(followed[4].decision, PhotoDecision::Intrusion);
}

// A stone of the record that one photograph misread as gone and the next reads again was not
// set then: with the two stones played since, the wood beside them is the moves', not a hand's,
// even when a hand follows at once.
TEST(GameFollowerTest, AStoneOfTheRecordReadAgainIsNoStoneSet) {
    const std::pair<int, Stone> first{point(3, 3), Stone::Black}, second{point(3, 15), Stone::White},
        third{point(10, 10), Stone::Black}, fourth{point(15, 4), Stone::White};
    const std::vector<std::pair<std::pair<int, int>, float>> tops = {
        {{10, 10}, 90.0f}, {{10, 11}, 90.0f}, {{15, 4}, 200.0f}, {{15, 5}, 200.0f}};
    std::vector<std::pair<std::pair<int, int>, float>> hand;
    for (int r = 8; r < 18; ++r) {
        for (int c = 2; c < 13; ++c) hand.push_back({{r, c}, 60.0f});
    }
    const std::vector<std::pair<int, Stone>> played = {first, second, third, fourth};
    const std::vector<PhotoObservation> photos = {
        photoOf({}), photoOf({first}), photoOf({first, second}), photoOf({first}),
        photoOf(played, tops), photoOf(played, hand), photoOf(played, tops),
    };
    const std::vector<FollowedPhoto> followed = followGame(photos, FollowStart(), RecordingOptions());
    ASSERT_EQ(followed[4].decision, PhotoDecision::NewPosition);
    EXPECT_EQ(followed[4].moves, (std::vector<int>{third.first, fourth.first}));
    EXPECT_EQ(followed[5].decision, PhotoDecision::Intrusion);
}

// A stone read doubtfully and taken for empty, then read plainly with the next move: it was
// there, not a second move of one colour.
TEST(GameFollowerTest, AStoneMisreadBeforeJoinsThePosition) {
    const std::pair<int, Stone> first{point(3, 3), Stone::Black}, hidden{point(16, 17), Stone::White},
        second{point(15, 10), Stone::White};
    PhotoObservation doubtful = photoOf({first});
    doubtful.reading.doubtful[static_cast<size_t>(hidden.first)] = true;
    const std::vector<PhotoObservation> photos = {photoOf({}), doubtful, photoOf({first, hidden, second}),
                                                  photoOf({first, hidden, second})};
    const std::vector<FollowedPhoto> followed = followGame(photos, FollowStart(), RecordingOptions());
    ASSERT_EQ(followed[2].decision, PhotoDecision::NewPosition);
    EXPECT_EQ(followed[2].moves, std::vector<int>{second.first});
    EXPECT_EQ(followed[2].review, kReasonDoubtful);
    EXPECT_EQ(followed[3].decision, PhotoDecision::Repeat);
}

// A hand pushes a stone off its point as the next move is played: its point reads empty and
// the point beside it, doubtfully, a stone of its colour. That is no move, whoever is to play
// next; a stone read plainly beside a vanished one is.
TEST(GameFollowerTest, AStonePushedOffItsPointIsNoMove) {
    const std::pair<int, Stone> pushed{point(18, 9), Stone::Black}, white{point(3, 3), Stone::White},
        black{point(3, 15), Stone::Black}, reply{point(10, 10), Stone::White}, next{point(5, 5), Stone::Black};
    const int beside = point(18, 10);
    const std::vector<std::pair<int, Stone>> before = {pushed, white, black};
    const std::vector<std::pair<int, Stone>> after = {white, black, reply, {beside, Stone::Black}};
    PhotoObservation pushedOff = photoOf(after);
    pushedOff.reading.doubtful[static_cast<size_t>(beside)] = true;
    PhotoObservation nextPlayed = pushedOff;
    nextPlayed.reading.stones[static_cast<size_t>(next.first)] = next.second;
    const std::vector<PhotoObservation> photos = {photoOf(before), pushedOff, pushedOff, nextPlayed};
    const std::vector<FollowedPhoto> followed = followGame(photos, FollowStart(), RecordingOptions());
    ASSERT_EQ(followed[1].decision, PhotoDecision::NewPosition);
    EXPECT_EQ(followed[1].moves, std::vector<int>{reply.first});
    EXPECT_EQ(followed[2].decision, PhotoDecision::Repeat);
    ASSERT_EQ(followed[3].decision, PhotoDecision::NewPosition);
    EXPECT_EQ(followed[3].moves, std::vector<int>{next.first});

    // Read plainly, with white to move, it is a move where the next photograph shows white's
    // reply; where the next stone shown is black's, it is the pushed stone again, and the
    // moves go on in turn.
    const std::vector<PhotoObservation> played = {photoOf(before), photoOf(after), photoOf(after)};
    const std::vector<FollowedPhoto> plain = followGame(played, FollowStart(), RecordingOptions());
    ASSERT_EQ(plain[1].decision, PhotoDecision::NewPosition);
    EXPECT_EQ(plain[1].moves, (std::vector<int>{reply.first, beside}));
    std::vector<std::pair<int, Stone>> afterNext = after;
    afterNext.push_back(next);
    const std::vector<PhotoObservation> pushedPlainly = {photoOf(before), photoOf(after), photoOf(after),
                                                         photoOf(afterNext), photoOf(afterNext)};
    const std::vector<FollowedPhoto> knocked = followGame(pushedPlainly, FollowStart(), RecordingOptions());
    const std::vector<int> moves = movesOf(knocked);
    EXPECT_EQ(moves, (std::vector<int>{reply.first, next.first}));
}

// A white stone read plainly in one photograph, with black's move, fades to a doubtful empty
// point in the next ones: the change does not keep it, and no move is made of it. Taken, it
// would put every later move out of turn.
TEST(GameFollowerTest, AStoneThatFadesInTheNextPhotographsIsNoMove) {
    const std::pair<int, Stone> black{point(3, 3), Stone::Black}, white{point(15, 15), Stone::White};
    const int fading = point(1, 4);
    const std::vector<std::pair<int, Stone>> played = {{point(9, 9), Stone::Black}, {point(10, 3), Stone::White},
                                                       {point(4, 12), Stone::Black}, {point(14, 6), Stone::White}};
    std::vector<PhotoObservation> photos = {photoOf({black, white, {point(16, 3), Stone::White}})};
    std::vector<std::pair<int, Stone>> shown = {black, white, {point(16, 3), Stone::White}};
    for (size_t k = 0; k < played.size(); ++k) {
        shown.push_back(played[k]);
        PhotoObservation photo = photoOf(shown);
        if (k == 0) photo.reading.stones[static_cast<size_t>(fading)] = Stone::White;
        else photo.reading.doubtful[static_cast<size_t>(fading)] = true;
        photos.push_back(photo);
    }
    const std::vector<FollowedPhoto> followed = followGame(photos, FollowStart(), RecordingOptions());
    const std::vector<int> moves = movesOf(followed);
    EXPECT_EQ(moves, pointsOf(played));
}

// A stone pushed onto the next point, read doubtfully beside the one it left there, stands
// through a move of its colour elsewhere: it is no move then, and none later, where it reads
// plainly with a move of the other side's. Taken then, it would put every later move out of turn.
TEST(GameFollowerTest, ADoubtfulStoneThatAMoveOfItsColourPassedOverIsNoMoveLater) {
    const std::pair<int, Stone> stays{point(18, 9), Stone::Black}, white{point(3, 3), Stone::White},
        black{point(3, 15), Stone::Black};
    const int beside = point(18, 10);
    const std::vector<std::pair<int, Stone>> played = {{point(10, 10), Stone::White}, {point(5, 5), Stone::Black},
                                                       {point(12, 12), Stone::White}, {point(6, 6), Stone::Black}};
    std::vector<PhotoObservation> photos = {photoOf({stays, white, black})};
    std::vector<std::pair<int, Stone>> shown = {stays, white, black, {beside, Stone::Black}};
    for (size_t k = 0; k < played.size(); ++k) {
        shown.push_back(played[k]);
        PhotoObservation photo = photoOf(shown);
        // Doubtful through black's first move, plain from white's second on.
        photo.reading.doubtful[static_cast<size_t>(beside)] = k < 2;
        photos.push_back(photo);
        photos.push_back(photo);
    }
    const std::vector<FollowedPhoto> followed = followGame(photos, FollowStart(), RecordingOptions());
    const std::vector<int> moves = movesOf(followed);
    EXPECT_EQ(moves, pointsOf(played));
}

// A white stone that no photograph shows (hidden on the edge) makes the black stone played
// next a change the rules cannot explain, and that stone is left out. Once the white stone
// shows, the two are moves together, listed for a look; the black one is not lost for the rest
// of the game.
TEST(GameFollowerTest, AStoneLeftOutAfterAMoveNoPhotographShowedComesBack) {
    const std::pair<int, Stone> first{point(3, 3), Stone::Black}, second{point(15, 15), Stone::White},
        third{point(3, 15), Stone::Black}, hidden{point(8, 0), Stone::White}, next{point(7, 1), Stone::Black};
    const std::vector<std::pair<int, Stone>> shown = {first, second, third, next};
    PhotoObservation hiddenShows = photoOf({first, second, third, next, hidden});
    hiddenShows.reading.doubtful[static_cast<size_t>(hidden.first)] = true;
    const std::vector<PhotoObservation> photos = {
        photoOf({}), photoOf({first}), photoOf({first, second}), photoOf({first, second, third}),
        photoOf({first, second, third}), photoOf(shown), photoOf(shown), hiddenShows, hiddenShows,
    };
    const std::vector<FollowedPhoto> followed = followGame(photos, FollowStart(), RecordingOptions());
    EXPECT_EQ(followed[5].decision, PhotoDecision::Unexplained);
    EXPECT_EQ(followed[6].decision, PhotoDecision::Repeat);
    ASSERT_EQ(followed[7].decision, PhotoDecision::NewPosition);
    EXPECT_EQ(followed[7].moves, (std::vector<int>{hidden.first, next.first}));
    // The black stone showed first: the order is a guess, and the change is looked at.
    EXPECT_EQ(followed[7].review, kReasonSeveral);
    EXPECT_EQ(followed[8].decision, PhotoDecision::Repeat);
}

// A white move that no photograph shows, and the black stone played next seen alone: when the
// next white stone shows with it, the rules give white's then black's, which that photograph
// contradicts. The white move recorded may be the one missed: the change is looked at.
TEST(GameFollowerTest, MovesInAnOrderAPhotographPassedOverContradictsAreLookedAt) {
    const std::pair<int, Stone> first{point(3, 3), Stone::Black}, second{point(15, 15), Stone::White},
        third{point(3, 15), Stone::Black}, next{point(9, 9), Stone::Black}, reply{point(15, 3), Stone::White};
    const std::vector<std::pair<int, Stone>> before = {first, second, third};
    const std::vector<std::pair<int, Stone>> after = {first, second, third, next, reply};
    std::vector<PhotoObservation> photos = {photoOf({}), photoOf({first}), photoOf({first, second}), photoOf(before),
                                            photoOf({first, second, third, next}), photoOf(after), photoOf(after)};
    const std::vector<FollowedPhoto> followed = followGame(photos, FollowStart(), RecordingOptions());
    EXPECT_EQ(followed[4].decision, PhotoDecision::Transient);
    ASSERT_EQ(followed[5].decision, PhotoDecision::NewPosition);
    EXPECT_EQ(followed[5].moves, (std::vector<int>{reply.first, next.first}));
    EXPECT_EQ(followed[5].review, kReasonSeveral);
    EXPECT_EQ(followed[6].decision, PhotoDecision::Repeat);

    // Both stones first seen together: nothing contradicts the order.
    photos.erase(photos.begin() + 4);
    const std::vector<FollowedPhoto> together = followGame(photos, FollowStart(), RecordingOptions());
    ASSERT_EQ(together[4].decision, PhotoDecision::NewPosition);
    EXPECT_EQ(together[4].review, "");
}

// A black stone misread doubtfully beside white's move is not taken for black's reply, which
// would turn the record round and leave black's next stone a change the rules cannot explain:
// the game goes on with black's next move, whose photograph, the misread stone still there, is
// listed for a look.
TEST(GameFollowerTest, ADoubtfulStoneBesideAMoveDoesNotTurnTheRecordRound) {
    const std::pair<int, Stone> first{point(3, 3), Stone::Black}, second{point(15, 15), Stone::White},
        third{point(3, 15), Stone::Black}, reply{point(15, 3), Stone::White}, misread{point(18, 9), Stone::Black},
        next{point(9, 9), Stone::Black};
    PhotoObservation withMisread = photoOf({first, second, third, reply, misread});
    withMisread.reading.doubtful[static_cast<size_t>(misread.first)] = true;
    PhotoObservation nextPlayed = withMisread;
    nextPlayed.reading.stones[static_cast<size_t>(next.first)] = next.second;
    const std::vector<PhotoObservation> photos = {photoOf({}), photoOf({first}), photoOf({first, second}),
                                                  photoOf({first, second, third}), withMisread, withMisread,
                                                  nextPlayed, nextPlayed};
    const std::vector<FollowedPhoto> followed = followGame(photos, FollowStart(), RecordingOptions());
    ASSERT_EQ(followed[4].decision, PhotoDecision::NewPosition);
    EXPECT_EQ(followed[4].moves, std::vector<int>{reply.first});
    ASSERT_EQ(followed[6].decision, PhotoDecision::NewPosition);
    EXPECT_EQ(followed[6].moves, std::vector<int>{next.first});
    EXPECT_EQ(followed[6].review, kReasonDoubtful);
    EXPECT_EQ(followed[7].decision, PhotoDecision::Repeat);

    // The misread stone gone again before black's next move: the record is shown, which never
    // took it, and nothing needs a look.
    const PhotoObservation misreadGone = photoOf({first, second, third, reply});
    PhotoObservation nextAfterIt = misreadGone;
    nextAfterIt.reading.stones[static_cast<size_t>(next.first)] = next.second;
    const std::vector<PhotoObservation> gone = {photoOf({}), photoOf({first}), photoOf({first, second}),
                                                photoOf({first, second, third}), withMisread, withMisread,
                                                misreadGone, misreadGone, nextAfterIt, nextAfterIt};
    const std::vector<FollowedPhoto> followedGone = followGame(gone, FollowStart(), RecordingOptions());
    EXPECT_EQ(followedGone[4].moves, std::vector<int>{reply.first});
    EXPECT_EQ(followedGone[6].decision, PhotoDecision::Repeat);
    EXPECT_EQ(followedGone[6].review, "");
    ASSERT_EQ(followedGone[8].decision, PhotoDecision::NewPosition);
    EXPECT_EQ(followedGone[8].moves, std::vector<int>{next.first});
}

// A white stone misread doubtfully with black's move adds no move for white. The next
// photograph shows it plainly gone, and white's real reply; the one after reads it doubtfully
// again, with black's next stone. That change fits the record as it stands, and the moves keep
// their order, with nothing to look at where white's reply shows.
TEST(GameFollowerTest, ADoubtfulStoneReadAgainAfterItWentKeepsTheMovesInOrder) {
    const std::pair<int, Stone> first{point(3, 3), Stone::Black}, second{point(15, 15), Stone::White},
        third{point(3, 15), Stone::Black}, misread{point(0, 2), Stone::White}, reply{point(15, 3), Stone::White},
        next{point(9, 9), Stone::Black};
    PhotoObservation withMisread = photoOf({first, second, third, misread});
    withMisread.reading.doubtful[static_cast<size_t>(misread.first)] = true;
    PhotoObservation misreadAgain = photoOf({first, second, third, reply, next, misread});
    misreadAgain.reading.doubtful[static_cast<size_t>(misread.first)] = true;
    const std::vector<PhotoObservation> photos = {photoOf({}), photoOf({first}), photoOf({first, second}),
                                                  withMisread, photoOf({first, second, third, reply}), misreadAgain,
                                                  photoOf({first, second, third, reply, next})};
    const std::vector<FollowedPhoto> followed = followGame(photos, FollowStart(), RecordingOptions());
    ASSERT_EQ(followed[3].decision, PhotoDecision::NewPosition);
    EXPECT_EQ(followed[3].moves, std::vector<int>{third.first});
    ASSERT_EQ(followed[4].decision, PhotoDecision::NewPosition);
    EXPECT_EQ(followed[4].moves, std::vector<int>{reply.first});
    EXPECT_EQ(followed[4].review, "");
    std::vector<int> after;
    for (size_t k = 5; k < followed.size(); ++k) {
        after.insert(after.end(), followed[k].moves.begin(), followed[k].moves.end());
    }
    EXPECT_EQ(after, std::vector<int>{next.first});
}

// Seen from beside, a white stone on the far edge may read doubtfully empty photograph after
// photograph; the record keeps it. A stone read doubtfully where the next move is played then
// still counts: trusting every doubtful point at once would have that white stone vanish with
// no capture, and the move would be lost.
TEST(GameFollowerTest, ANewDoubtfulStoneIsAMoveBesideAStoneReadDoubtfullyAllAlong) {
    const std::pair<int, Stone> first{point(15, 3), Stone::Black}, hidden{point(0, 9), Stone::White},
        third{point(3, 15), Stone::Black}, next{point(10, 10), Stone::White};
    const auto doubtingThe = [](PhotoObservation photo, const std::vector<int>& points) {
        for (const int p : points) photo.reading.doubtful[static_cast<size_t>(p)] = true;
        return photo;
    };
    const PhotoObservation hiddenRead = doubtingThe(photoOf({first, third}), {hidden.first});
    const PhotoObservation nextPlayed = doubtingThe(photoOf({first, third, next}), {hidden.first, next.first});
    const std::vector<PhotoObservation> photos = {
        photoOf({}), photoOf({first}), photoOf({first, hidden}), photoOf({first, hidden, third}),
        hiddenRead, hiddenRead, nextPlayed, nextPlayed,
    };
    const std::vector<FollowedPhoto> followed = followGame(photos, FollowStart(), RecordingOptions());
    EXPECT_EQ(followed[4].decision, PhotoDecision::Repeat);
    ASSERT_EQ(followed[6].decision, PhotoDecision::NewPosition);
    EXPECT_EQ(followed[6].moves, std::vector<int>{next.first});
}

}  // namespace
}  // namespace kivo
