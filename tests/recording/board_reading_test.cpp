// Reading boards as empty, black or white: real photographs against their labels, and
// rendered boards under drifting light.
#include <gtest/gtest.h>

#include <algorithm>

#include "analysis/board_image.h"
#include "recording/board_reading.h"
#include "recording/photo_reading.h"
#include "render/board_renderer.h"
#include "render/photo_series.h"
#include "support/real_photo_labels.h"
#include "support/test_paths.h"

namespace kivo {
namespace {

using testing_support::LabelledPhoto;

char stoneLetter(Stone stone) { return stone == Stone::Black ? 'B' : stone == Stone::White ? 'W' : '.'; }

// How many intersections read as labelled, with the misread ones listed.
struct Score {
    int right = 0;
    std::string wrong;
};

Score readAgainstLabels(const LabelledPhoto& labels, const std::filesystem::path& folder) {
    IppParams ipp;
    ipp.setCorners(labels.corners);
    const cv::Mat photo = loadPhoto(folder, labels.fileName);
    EXPECT_FALSE(photo.empty());
    if (photo.empty()) return {};
    const RecordingOptions options;
    const BoardFeatures features = measureBoard(warpBoard(photo, ipp), ipp, options);
    const BoardReading reading = readBoard(features, calibrateReading({&features}, options), options);
    Score score;
    for (int k = 0; k < kIntersections; ++k) {
        const char read = stoneLetter(reading.stones[static_cast<size_t>(k)]);
        if (read == labels.stoneAt(k)) {
            ++score.right;
        } else {
            score.wrong += " " + std::to_string(k / 19) + "/" + std::to_string(k % 19) + ":" + read;
        }
    }
    return score;
}

struct RealCase {
    const char* fileName;
    int atLeast;  // intersections that must read right
};

class RealBoardReadingTest : public testing::TestWithParam<RealCase> {};

TEST_P(RealBoardReadingTest, ReadsEveryIntersection) {
    if (!std::filesystem::exists(testing_support::realPhotosDir())) {
        GTEST_SKIP() << "no real photographs beside the repository";
    }
    const LabelledPhoto labels = testing_support::readLabels(GetParam().fileName);
    const Score score = readAgainstLabels(labels, testing_support::realPhotosDir());
    std::printf("%s: %d/361 right%s\n", labels.fileName.c_str(), score.right, score.wrong.c_str());
    EXPECT_GE(score.right, GetParam().atLeast) << score.wrong;
}

INSTANTIATE_TEST_SUITE_P(
    RealPhotographs, RealBoardReadingTest,
    // The well-lit photographs read every intersection, except a corner point under white
    // tape that holds the marker paper and, on the second laser board, a bright spot that
    // stands out of the wood as a white stone does; the small ones with sunlight blown out
    // to white over the middle of the board only have their figure printed.
    testing::Values(RealCase{"stones_overhead.jpg", 361}, RealCase{"few_stones_overhead.jpeg", 360},
                    RealCase{"few_stones_glare.jpg", 361}, RealCase{"laser_empty_board.jpg", 361},
                    RealCase{"laser_empty_board_2.jpg", 359}, RealCase{"empty_overhead.jpeg", 0},
                    RealCase{"empty_angled.jpeg", 0}),
    [](const testing::TestParamInfo<RealCase>& param) {
        std::string name = param.param.fileName;
        for (char& c : name) if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

// What a photograph's intersections measure: empty wood scattering a little in lightness and
// in colour, every fortieth point much greyer than the rest (a pale board's wood is nearly
// grey, so its colour ratio is noisy), and white stones at the points listed; the wood's own
// saturation.
BoardFeatures boardWith(const std::vector<int>& whites, float whiteLight, float whiteSaturation, float woodSaturation) {
    const float scatter[] = {0.85f, 0.92f, 1.0f, 1.08f, 1.15f};
    BoardFeatures features;
    for (WoodSample& sample : features.wood) sample = {150.0f, woodSaturation};
    for (size_t k = 0; k < kIntersections; ++k) {
        features.lightRatio[k] = 0.98f + 0.01f * static_cast<float>(k % 5);
        features.saturationRatio[k] = k % 40 == 7 ? 0.05f : scatter[k % 5];
    }
    for (int point : whites) {
        features.lightRatio[static_cast<size_t>(point)] = whiteLight;
        features.saturationRatio[static_cast<size_t>(point)] = whiteSaturation;
    }
    return features;
}

// White stones scattered over the inner board, every thirteenth point.
std::vector<int> scatteredWhites() {
    std::vector<int> whites;
    for (int k = 40; k < 300; k += 13) whites.push_back(k);
    return whites;
}

// Greyness tells a white stone only where the white stones are greyer than the wood and the
// wood has a colour beyond a camera's colour noise; elsewhere (a pale board) grey wood is
// not taken for stones, while under glare a white stone no lighter than the wood is still
// told by its greyness.
TEST(BoardReadingTest, GreynessCountsOnlyWhereWhiteStonesAreGreyerThanTheWood) {
    const RecordingOptions options;
    const std::vector<int> whites = {60, 61, 62, 100, 101};
    struct Case {
        const char* board;
        float whiteLight, whiteSaturation, woodSaturation;
        bool greynessCounts;  // then the greyest wood reads as a white stone too
    };
    for (const Case& c : {Case{"pale", 1.4f, 1.2f, 0.3f, false}, Case{"glare", 1.0f, 0.1f, 0.3f, true},
                          Case{"grey wood", 1.4f, 0.1f, 0.03f, false}}) {
        const std::vector<BoardFeatures> photos = {boardWith(whites, c.whiteLight, c.whiteSaturation, c.woodSaturation),
                                                   boardWith({60, 61, 62}, c.whiteLight, c.whiteSaturation, c.woodSaturation)};
        const ReadingCalibration calibration = calibrateReading({&photos[0], &photos[1]}, options);
        const BoardReading reading = readBoard(photos[0], calibration, options);
        for (int point : whites) EXPECT_EQ(reading.stones[static_cast<size_t>(point)], Stone::White) << c.board << " " << point;
        EXPECT_EQ(reading.stones[7] == Stone::White, c.greynessCounts) << c.board;
        EXPECT_EQ(reading.stones[8], Stone::Empty) << c.board;
    }
}

// Late in a game on a pale board, where only lightness tells a white stone: the white stones,
// each a little lighter or darker than the next, outnumber the empty points. A stone stands out
// of the empty points' scatter, which is not made the stones' own.
TEST(BoardReadingTest, WhiteStonesOutnumberingTheEmptyPointsStillRead) {
    const RecordingOptions options;
    std::vector<int> whites;
    for (int k = 0; k < kIntersections; ++k) {
        if (k % 9 < 5) whites.push_back(k);
    }
    BoardFeatures features = boardWith(whites, 1.0f, 1.2f, 0.3f);
    for (int point : whites) features.lightRatio[static_cast<size_t>(point)] = 1.2f + 0.04f * static_cast<float>(point % 5);
    const BoardReading reading = readBoard(features, calibrateReading({&features}, options), options);
    int read = 0;
    for (int point : whites) read += reading.stones[static_cast<size_t>(point)] == Stone::White;
    EXPECT_EQ(read, static_cast<int>(whites.size()));
    for (int k = 0; k < kIntersections; ++k) {
        if (k % 9 >= 5) {
            EXPECT_EQ(reading.stones[static_cast<size_t>(k)], Stone::Empty) << k;
        }
    }
}

// The intersections of a rendered photograph, read on its own with the corners it was
// rendered with, that do not read as the position shows them ("row/column:read" each); where
// only is given, those of the points the position has that at.
std::string misreadPoints(const cv::Mat& photo, const std::array<cv::Point2f, 4>& corners,
                          const render::Position& position, char only = 0) {
    IppParams ipp;
    ipp.setCorners(corners);
    const RecordingOptions reading;
    const BoardFeatures features = measureBoard(warpBoard(photo, ipp), ipp, reading);
    const BoardReading read = readBoard(features, calibrateReading({&features}, reading), reading);
    std::string misread;
    for (int k = 0; k < kIntersections; ++k) {
        const char letter = stoneLetter(read.stones[static_cast<size_t>(k)]);
        const char shown = position[static_cast<size_t>(k)];
        if (letter != shown && (only == 0 || shown == only)) {
            misread += " " + std::to_string(k / 19) + "/" + std::to_string(k % 19) + ":" + letter;
        }
    }
    return misread;
}

// The grid lines at an inner point against those of the empty points on either side: a point
// a little lighter than its wood whose lines are hidden is a white stone; one whose lines
// show is empty, however light, walled in by black stones too, where the lines over the board
// are what it is judged by; a worn spot of the lines no lighter than the wood stays
// empty, and so does a point beside a white stone, whose top may hide its lines, and a point
// on the outer line, where the lines meet in a T.
TEST(BoardReadingTest, TheGridLinesAtAPointTellAStoneFromWood) {
    const RecordingOptions options;
    struct Case {
        const char* what;
        int point;
        float light, cross;
        std::vector<int> whites;
        Stone read;
        std::vector<int> blacks = {};
    };
    const int middle = 9 * 19 + 9;
    const std::vector<int> walledIn = {middle - 20, middle - 19, middle - 18, middle - 1,
                                       middle + 1,  middle + 18, middle + 19, middle + 20};
    for (const Case& c : {Case{"lines hidden", middle, 1.04f, 0.0f, {}, Stone::White},
                          Case{"lines shown", middle, 1.4f, 0.3f, {}, Stone::Empty},
                          Case{"worn lines", middle, 1.0f, 0.0f, {}, Stone::Empty},
                          Case{"beside a white stone", middle, 1.04f, 0.0f, {middle - 19}, Stone::Empty},
                          Case{"outer line", 9, 1.04f, 0.0f, {}, Stone::Empty},
                          Case{"walled in by black stones", middle, 1.4f, 0.3f, {}, Stone::Empty, walledIn}}) {
        BoardFeatures features = boardWith(c.whites, 1.4f, 1.2f, 0.3f);
        for (float& depth : features.crossDepth) depth = 0.3f;
        for (int white : c.whites) features.crossDepth[static_cast<size_t>(white)] = 0.0f;
        for (int black : c.blacks) {
            features.lightRatio[static_cast<size_t>(black)] = 0.25f;
            features.crossDepth[static_cast<size_t>(black)] = 0.0f;
        }
        features.lightRatio[static_cast<size_t>(c.point)] = c.light;
        features.crossDepth[static_cast<size_t>(c.point)] = c.cross;
        const BoardReading reading = readBoard(features, calibrateReading({&features}, options), options);
        EXPECT_EQ(reading.stones[static_cast<size_t>(c.point)], c.read) << c.what;
    }
}

// Under an orange lamp on a table of the board's wood the white stones may stand out of the
// wood by less than half the way to where white stones are first looked for, and greyness may
// not tell them: their lightness is learnt all the same, and they read white. An empty board
// keeps the prior.
TEST(BoardReadingTest, WhiteStonesThatStandOutLittleAreLearnt) {
    const RecordingOptions options;
    const std::vector<int> whites = scatteredWhites();
    const BoardFeatures board = boardWith(whites, 1.13f, 1.0f, 0.3f);
    const ReadingCalibration calibration = calibrateReading({&board}, options);
    EXPECT_NEAR(calibration.whiteLightCentre, 1.13f, 0.01f);
    const BoardReading reading = readBoard(board, calibration, options);
    for (const int white : whites) EXPECT_EQ(reading.stones[static_cast<size_t>(white)], Stone::White) << white;
    EXPECT_EQ(std::count(reading.stones.begin(), reading.stones.end(), Stone::White), static_cast<std::ptrdiff_t>(whites.size()));
    const BoardFeatures empty = boardWith({}, 1.13f, 1.0f, 0.3f);
    EXPECT_EQ(calibrateReading({&empty}, options).whiteLightCentre, options.whiteLightPrior);

    // Beside a photograph with a hand over half the board, in its own shadow, whose points scatter
    // far more widely than the empty points do, the white stones are learnt all the same.
    BoardFeatures hand = board;
    for (size_t k = 0; k < kIntersections / 2; ++k) hand.lightRatio[k] = 0.65f + 0.4f * static_cast<float>(k % 9) / 8;
    const BoardReading besideHand = readBoard(board, calibrateReading({&board, &hand}, options), options);
    EXPECT_EQ(besideHand.stones, reading.stones);

    // Beside photographs with a hand under a warm lamp, a few points far lighter than any stone,
    // enough to make a cluster of their own: the white stones, many more, are learnt, and read
    // white.
    std::vector<BoardFeatures> lit(4, board);
    for (size_t photo = 0; photo < lit.size(); ++photo) {
        for (size_t k = 0; k < 8; ++k) lit[photo].lightRatio[k * 19 + photo] = 1.7f;
    }
    const ReadingCalibration besideLitHand = calibrateReading({&board, &lit[0], &lit[1], &lit[2], &lit[3]}, options);
    EXPECT_NEAR(besideLitHand.whiteLightCentre, 1.13f, 0.01f);
    EXPECT_EQ(readBoard(board, besideLitHand, options).stones, reading.stones);

    // Late in a game seen from beside, the shadows among the stones darken a third of the empty
    // points: those over them and the others make two humps on the empty points' side of the
    // white stones, but the lighter one is no white stones, and the white stones stay learnt.
    BoardFeatures shadowed = boardWith(whites, 1.2f, 1.0f, 0.3f);
    for (size_t k = 0; k < kIntersections; k += 3) {
        const bool white = std::find(whites.begin(), whites.end(), static_cast<int>(k)) != whites.end();
        if (!white) shadowed.lightRatio[k] = 0.91f;
    }
    const ReadingCalibration amongShadows = calibrateReading({&shadowed}, options);
    EXPECT_NEAR(amongShadows.whiteLightCentre, 1.2f, 0.01f);
    const BoardReading shadowedReading = readBoard(shadowed, amongShadows, options);
    EXPECT_EQ(std::count(shadowedReading.stones.begin(), shadowedReading.stones.end(), Stone::White),
              static_cast<std::ptrdiff_t>(whites.size()));
}

// Under a green lamp bright enough to wash the green out, the white stones take the lamp's
// colour and are hardly lighter than the wood: they stand out only by being a quarter greyer,
// less than halfway to the prior, and read as bare wood while their centre stayed at it. Where
// no point is greyer than the empty points scatter, none reads white.
TEST(BoardReadingTest, WhiteStonesTingedByAWashingLampAreLearntByTheirColour) {
    const RecordingOptions options;
    const std::vector<int> whites = scatteredWhites();
    BoardFeatures board;
    for (WoodSample& sample : board.wood) sample = {190.0f, 0.68f};
    for (size_t k = 0; k < kIntersections; ++k) {
        board.lightRatio[k] = 0.98f + 0.01f * static_cast<float>(k % 5);
        board.saturationRatio[k] = 0.98f + 0.01f * static_cast<float>(k % 7);
    }
    for (const int white : whites) {
        board.lightRatio[static_cast<size_t>(white)] = 1.03f;
        board.saturationRatio[static_cast<size_t>(white)] = 0.74f;
    }
    const ReadingCalibration calibration = calibrateReading({&board}, options);
    EXPECT_NEAR(calibration.whiteCentre, 0.74f, 0.01f);
    const BoardReading reading = readBoard(board, calibration, options);
    for (const int white : whites) EXPECT_EQ(reading.stones[static_cast<size_t>(white)], Stone::White) << white;
    EXPECT_EQ(std::count(reading.stones.begin(), reading.stones.end(), Stone::White), static_cast<std::ptrdiff_t>(whites.size()));

    BoardFeatures empty = board;
    for (const int white : whites) {
        empty.lightRatio[static_cast<size_t>(white)] = 1.0f;
        empty.saturationRatio[static_cast<size_t>(white)] = 1.0f;
    }
    const BoardReading bare = readBoard(empty, calibrateReading({&empty}, options), options);
    EXPECT_EQ(std::count(bare.stones.begin(), bare.stones.end(), Stone::White), 0);
}

// Seen from beside the table under a tinted lamp, a white stone walled in by white stones may
// stand less out of its wood than the cut between the empty points and the white stones: an
// inner point a little lighter than the empty points ever read, that hides its lines, is a
// white stone (doubtful). One whose lines show, one on the outer line, where the margin and
// the table lie in the patch, and any point before white stones have been seen, stay empty.
TEST(BoardReadingTest, ADimWhiteStoneAmongWhiteStonesHidesTheLines) {
    const RecordingOptions options;
    const int middle = 9 * 19 + 9;
    struct Case {
        const char* what;
        int point;
        float light, cross;
        bool whitesSeen;
        Stone read;
    };
    // Before white stones are seen the cut lies far out: a point lighter by more than a quarter
    // of the way to it is still no stone.
    for (const Case& c : {Case{"lines hidden", middle, 1.08f, 0.0f, true, Stone::White},
                          Case{"lines shown", middle, 1.08f, 0.3f, true, Stone::Empty},
                          Case{"no white stone seen yet", middle, 1.12f, 0.0f, false, Stone::Empty}}) {
        std::vector<int> whites;
        for (const int centre : {c.point, 4 * 19 + 4}) {
            for (const int step : {-20, -19, -18, -1, 1, 18, 19, 20}) {
                if (centre + step >= 0) whites.push_back(centre + step);
            }
        }
        BoardFeatures features = boardWith(c.whitesSeen ? whites : std::vector<int>{}, 1.2f, 1.0f, 0.3f);
        for (float& depth : features.crossDepth) depth = 0.3f;
        for (const int white : whites) features.crossDepth[static_cast<size_t>(white)] = 0.0f;
        features.lightRatio[static_cast<size_t>(c.point)] = c.light;
        features.crossDepth[static_cast<size_t>(c.point)] = c.cross;
        const BoardReading reading = readBoard(features, calibrateReading({&features}, options), options);
        EXPECT_EQ(reading.stones[static_cast<size_t>(c.point)], c.read) << c.what;
        EXPECT_TRUE(c.read != Stone::White || reading.doubtful[static_cast<size_t>(c.point)]) << c.what;
    }
}

// Seen from beside, the white stones' tops make the wood that the points among them are read
// against lighter: there the open wood reads darker than the empty points over the board, and
// a white stone that hides its lines no lighter than they do. The cut comes down with the open
// wood around the point.
TEST(BoardReadingTest, AmongWhiteTopsTheCutComesDownWithTheOpenWood) {
    const RecordingOptions options;
    const int point = 9 * 19 + 9;
    for (const float openLight : {1.0f, 0.83f}) {
        std::vector<int> whites;
        for (const int row : {3, 4, 14}) {
            for (int col = 3; col < 11; ++col) whites.push_back(row * kBoardLines + col);
        }
        BoardFeatures features = boardWith(whites, 1.2f, 1.0f, 0.3f);
        for (float& depth : features.crossDepth) depth = 0.3f;
        for (const int white : whites) features.crossDepth[static_cast<size_t>(white)] = 0.0f;
        for (const int step : {-20, -19, -18}) features.lightRatio[static_cast<size_t>(point + step)] = openLight;
        for (const int step : {-1, 1, 18, 19, 20}) {
            features.lightRatio[static_cast<size_t>(point + step)] = step == 1 ? 1.2f : 0.22f;
            features.crossDepth[static_cast<size_t>(point + step)] = 0.0f;
        }
        features.lightRatio[static_cast<size_t>(point)] = 1.04f;
        features.crossDepth[static_cast<size_t>(point)] = 0.0f;
        const BoardReading reading = readBoard(features, calibrateReading({&features}, options), options);
        EXPECT_EQ(reading.stones[static_cast<size_t>(point)], openLight < 1.0f ? Stone::White : Stone::Empty)
            << "open wood around at " << openLight;
    }
}

// Seen from beside, a white stone on the edge among white stones there makes the wood it is
// read against as light as itself, or lighter: only its hidden T tells it from the empty points
// along the line, hidden at once where the next points show theirs, or hide them as deeply, the
// stones read plainly on the way passed over; the T along the line is judged without the points
// that hide theirs as well.
// Where the line hardly shows, or its T fades point by point (the grid laid a little off it),
// or a stone on the camera's side leans over the point, a hidden T tells nothing; nor does it
// at a point darker than the empty points scatter, nor beside a point read doubtfully (a stone
// pushed over it), unless that one reads darker than its wood and the point as grey as a
// white stone: a black stone beside it whose wood the crowd's tops darken.
TEST(BoardReadingTest, AWhiteStoneOnTheEdgeHidesItsT) {
    const RecordingOptions options;
    const int edge = 9 * 19, inside = edge + 1;
    struct Case {
        const char* what;
        float light, lineDepth, leanAcross;
        std::vector<float> fadingBeside;  // the T at the points one, two and three along, both sides
        Stone read;
        std::vector<int> blackAlong = {};   // points along the line, by offset, where a black stone reads
        std::vector<int> hiddenAlong = {};  // and where a white stone reads empty, its T hidden too
        float nextAlongLight = 0.0f;        // the point next along the line, where set
        float saturation = 0.0f;            // the point's own, where set
    };
    for (const Case& c : {Case{"its T hidden where the line shows", 1.02f, 0.2f, 0.0f, {}, Stone::White},
                          Case{"a little darker than the empty points", 0.97f, 0.2f, 0.0f, {}, Stone::White},
                          Case{"darker than the empty points scatter", 0.8f, 0.2f, 0.0f, {}, Stone::Empty},
                          Case{"the line hardly shows", 1.02f, 0.05f, 0.0f, {}, Stone::Empty},
                          Case{"the black stone inside leans over it", 1.02f, 0.2f, 0.3f, {}, Stone::Empty},
                          Case{"the T fades along the line", 1.02f, 0.2f, 0.0f, {0.05f, 0.12f, 0.2f}, Stone::Empty},
                          Case{"beside a stone that hides its T too", 1.02f, 0.2f, 0.0f, {0.0f, 0.2f, 0.2f}, Stone::White},
                          Case{"between two black stones", 1.02f, 0.2f, 0.0f, {}, Stone::White, {-1, 1}},
                          Case{"beside more white stones that hide their T", 1.02f, 0.2f, 0.0f, {}, Stone::White,
                               {-3, -2, -1}, {1, 3}},
                          Case{"beside a point read doubtfully", 1.02f, 0.2f, 0.0f, {}, Stone::Empty, {}, {}, 0.68f},
                          Case{"beside a point read doubtfully, as grey as a white stone", 1.02f, 0.2f, 0.0f, {},
                               Stone::White, {}, {}, 0.68f, 0.3f},
                          Case{"beside a point read doubtfully lighter, as grey as a white stone", 1.02f, 0.2f, 0.0f,
                               {}, Stone::Empty, {}, {}, 1.09f, 0.3f}}) {
        std::vector<int> whites;
        for (const int row : {5, 6, 7, 12}) {
            for (int col = 5; col < 11; ++col) whites.push_back(row * kBoardLines + col);
        }
        BoardFeatures features = boardWith(whites, 1.2f, 1.0f, 0.3f);
        for (size_t k = 0; k < kIntersections; ++k) {
            features.crossDepth[k] = k % kBoardLines == 0 ? c.lineDepth : 0.3f;
            features.lean[k] = cv::Point2f(-c.leanAcross, 0.0f);
        }
        for (const int white : whites) features.crossDepth[static_cast<size_t>(white)] = 0.0f;
        features.lightRatio[static_cast<size_t>(inside)] = 0.25f;
        features.crossDepth[static_cast<size_t>(inside)] = 0.0f;
        for (size_t along = 0; along < c.fadingBeside.size(); ++along) {
            for (const int side : {-1, 1}) {
                const int point = edge + side * static_cast<int>(along + 1) * kBoardLines;
                features.crossDepth[static_cast<size_t>(point)] = c.fadingBeside[along];
                if (c.fadingBeside[along] == 0.0f) features.lightRatio[static_cast<size_t>(point)] = c.light;
            }
        }
        for (const int offset : c.blackAlong) {
            features.lightRatio[static_cast<size_t>(edge + offset * kBoardLines)] = 0.25f;
            features.crossDepth[static_cast<size_t>(edge + offset * kBoardLines)] = 0.0f;
        }
        for (const int offset : c.hiddenAlong) {
            features.lightRatio[static_cast<size_t>(edge + offset * kBoardLines)] = c.light;
            features.crossDepth[static_cast<size_t>(edge + offset * kBoardLines)] = 0.0f;
        }
        if (c.nextAlongLight > 0.0f) features.lightRatio[static_cast<size_t>(edge - kBoardLines)] = c.nextAlongLight;
        if (c.saturation > 0.0f) features.saturationRatio[static_cast<size_t>(edge)] = c.saturation;
        features.lightRatio[static_cast<size_t>(edge)] = c.light;
        features.crossDepth[static_cast<size_t>(edge)] = 0.0f;
        const BoardReading reading = readBoard(features, calibrateReading({&features}, options), options);
        ASSERT_TRUE(c.nextAlongLight == 0.0f || reading.doubtful[static_cast<size_t>(edge - kBoardLines)]) << c.what;
        EXPECT_EQ(reading.stones[static_cast<size_t>(edge)], c.read) << c.what;
        EXPECT_TRUE(c.read != Stone::White || reading.doubtful[static_cast<size_t>(edge)]) << c.what;
        EXPECT_EQ(reading.stones[static_cast<size_t>(edge + 2 * kBoardLines)], Stone::Empty) << c.what;
    }
}

// On the far edge seen from beside, the Ts along the line may all be hidden by the tops of the
// stones on the next line: a point there nearly as light as a white stone, short of the cut,
// whose T is hidden against the plain T next along the line, is a white stone (doubtful). A
// black top leaning over it would make it darker and does not count; a white one does.
TEST(BoardReadingTest, ANearlyWhitePointOnAFadedEdgeHidesItsT) {
    const RecordingOptions options;
    const int edge = 9 * kBoardLines, inside = edge + 1, plainBeside = edge + kBoardLines;
    struct Case {
        const char* what;
        float light, ownDepth;
        Stone read;
        float insideLight = 1.0f;   // the point beside it inside the board, leaning over it
        bool whiteBesideAlong = false;  // the point before it along the line reads as it does
    };
    for (const Case& c : {Case{"nearly white, its T hidden", 1.08f, 0.0f, Stone::White},
                          Case{"as light as the wood", 1.0f, 0.0f, Stone::Empty},
                          Case{"its T as deep as the plain one beside", 1.08f, 0.2f, Stone::Empty},
                          Case{"a black top leaning over it", 1.08f, 0.0f, Stone::White, 0.25f},
                          Case{"a white top leaning over it", 1.08f, 0.0f, Stone::Empty, 1.2f},
                          Case{"beside a white stone read as it is", 1.08f, 0.0f, Stone::White, 1.0f, true}}) {
        std::vector<int> whites;
        for (const int row : {5, 6, 7, 12}) {
            for (int col = 5; col < 11; ++col) whites.push_back(row * kBoardLines + col);
        }
        BoardFeatures features = boardWith(whites, 1.2f, 1.0f, 0.3f);
        for (size_t k = 0; k < kIntersections; ++k) {
            features.crossDepth[k] = k % kBoardLines == 0 ? 0.04f : 0.3f;
            features.lean[k] = cv::Point2f(-0.3f, 0.0f);
        }
        for (const int white : whites) features.crossDepth[static_cast<size_t>(white)] = 0.0f;
        features.crossDepth[static_cast<size_t>(plainBeside)] = 0.2f;
        features.lightRatio[static_cast<size_t>(inside)] = c.insideLight;
        if (c.insideLight != 1.0f) features.crossDepth[static_cast<size_t>(inside)] = 0.0f;
        if (c.whiteBesideAlong) {
            features.lightRatio[static_cast<size_t>(edge - kBoardLines)] = c.light;
            features.crossDepth[static_cast<size_t>(edge - kBoardLines)] = 0.0f;
        }
        features.lightRatio[static_cast<size_t>(edge)] = c.light;
        features.crossDepth[static_cast<size_t>(edge)] = c.ownDepth;
        const BoardReading reading = readBoard(features, calibrateReading({&features}, options), options);
        EXPECT_EQ(reading.stones[static_cast<size_t>(edge)], c.read) << c.what;
        EXPECT_TRUE(c.read != Stone::White || reading.doubtful[static_cast<size_t>(edge)]) << c.what;
    }
}

// On the edge, a point that reads as light as a white stone but shows its T as plainly as the
// empty points along the line is bare (where the line's T is faint, as deep as theirs), and so
// is one among white stones crowding the line that shows it as plainly as the empty points
// round the edge; where it hides its T, or the edge shows no T to judge by, its lightness stands.
TEST(BoardReadingTest, ALightPointOnTheEdgeThatShowsItsTIsBare) {
    const RecordingOptions options;
    const int edge = 9 * kBoardLines;
    struct Case {
        const char* what;
        float ownDepth, lineDepth, roundDepth;
        bool whitesAlong;
        Stone read;
        bool doubtful;
    };
    for (const Case& c : {Case{"its T as deep as the line's", 0.2f, 0.2f, 0.3f, false, Stone::Empty, true},
                          Case{"its T two thirds as deep", 0.13f, 0.2f, 0.3f, false, Stone::Empty, true},
                          Case{"its T hidden", 0.0f, 0.2f, 0.3f, false, Stone::White, false},
                          Case{"a faint line, its T as deep", 0.06f, 0.06f, 0.3f, false, Stone::Empty, true},
                          Case{"a faint line, its T shallower", 0.04f, 0.06f, 0.3f, false, Stone::White, false},
                          Case{"the line all but gone", 0.03f, 0.03f, 0.3f, false, Stone::White, false},
                          Case{"white stones along, its T as deep as round the edge", 0.2f, 0.2f, 0.3f, true, Stone::Empty, true},
                          Case{"white stones along, its T hidden", 0.0f, 0.2f, 0.3f, true, Stone::White, false},
                          Case{"white stones along, the edge all but gone", 0.03f, 0.03f, 0.03f, true, Stone::White, false}}) {
        std::vector<int> whites;
        for (const int row : {5, 6, 7, 12}) {
            for (int col = 5; col < 11; ++col) whites.push_back(row * kBoardLines + col);
        }
        whites.push_back(edge);
        if (c.whitesAlong) {
            for (int row = 3; row < 16; ++row) whites.push_back(row * kBoardLines);
        }
        BoardFeatures features = boardWith(whites, 1.2f, 1.0f, 0.3f);
        for (size_t k = 0; k < kIntersections; ++k) {
            const size_t row = k / kBoardLines, col = k % kBoardLines;
            const bool onEdge = row == 0 || col == 0 || row + 1 == kBoardLines || col + 1 == kBoardLines;
            features.crossDepth[k] = col == 0 ? c.lineDepth : onEdge ? c.roundDepth : 0.3f;
        }
        for (const int white : whites) features.crossDepth[static_cast<size_t>(white)] = 0.0f;
        features.crossDepth[static_cast<size_t>(edge)] = c.ownDepth;
        const BoardReading reading = readBoard(features, calibrateReading({&features}, options), options);
        EXPECT_EQ(reading.stones[static_cast<size_t>(edge)], c.read) << c.what;
        EXPECT_EQ(reading.doubtful[static_cast<size_t>(edge)], c.doubtful) << c.what;
    }
}

// On the far edge seen from beside, the black tops in front of an empty point darken the wood it
// is read against: it reads a little past the white cut, while it is itself no lighter than the
// empty points along the edge. It reads empty, doubtful; a point lighter than those is a white
// stone, and so is one among white stones along the edge, with too few empty points to judge by,
// unless it is darker than those white stones by more than halfway to the empty points.
// A point whose T shows as plainly as along the edge is bare, unless it is itself lighter than
// those empty points by as much as a white stone is: white tops beside it lighten its wood, and
// a top leaning over its neighbour's T lets a T seem to show.
TEST(BoardReadingTest, AnEdgePointIsJudgedAgainstTheEmptyPointsAlongIt) {
    const RecordingOptions options;
    const std::vector<int> whites = scatteredWhites();
    const BoardFeatures board = boardWith(whites, 1.2f, 1.0f, 0.3f);
    const ReadingCalibration calibration = calibrateReading({&board}, options);
    const float gap = calibration.whiteLightCut() - calibration.emptyLightCentre;
    const size_t edge = 9;
    struct Case {
        const char* what;
        float ownLight;  // against the empty points along the edge
        float depth;     // of the T at the point and along the edge
        float whitesAlong;  // how light the white stones all along the edge are, none where 0
        Stone read;
    };
    for (const Case& c : {Case{"as light as the empty points along", 1.0f, 0.0f, 0.0f, Stone::Empty},
                          Case{"lighter than the empty points along", 1.2f, 0.0f, 0.0f, Stone::White},
                          Case{"among white stones along the edge, as light", 1.0f, 0.0f, 1.0f, Stone::White},
                          Case{"among white stones along the edge, a little darker", 1.0f, 0.0f, 1.05f, Stone::White},
                          Case{"among white stones along the edge, darker", 1.0f, 0.0f, 1.2f, Stone::Empty},
                          Case{"its T shown, a little lighter", 1.0f + 0.75f * gap, 0.2f, 0.0f, Stone::Empty},
                          Case{"its T shown, lighter past the cut", 1.2f, 0.2f, 0.0f, Stone::White}}) {
        BoardFeatures photo = board;
        for (size_t k = 0; k < kIntersections; ++k) {
            photo.pointLight[k] = 150.0f * photo.lightRatio[k];
            if (k < kBoardLines) photo.crossDepth[k] = c.depth;
        }
        if (c.whitesAlong > 0.0f) {
            for (size_t k = 1; k < kBoardLines - 1; ++k) {
                photo.lightRatio[k] = 1.2f;
                photo.pointLight[k] = 150.0f * c.whitesAlong;
            }
        }
        photo.lightRatio[edge] = calibration.whiteLightCut() + 0.01f;
        photo.pointLight[edge] = 150.0f * c.ownLight;
        const BoardReading reading = readBoard(photo, calibration, options);
        EXPECT_EQ(reading.stones[edge], c.read) << c.what;
        EXPECT_EQ(reading.doubtful[edge], c.read == Stone::Empty) << c.what;
    }
}

// A board framed tightly: beyond its outer lines the photograph soon ends, and the wood
// samples half a spacing out lie partly or wholly off it, black in the straightened board.
// They tell nothing of the wood, and the corners read as what they are.
TEST(BoardReadingTest, ABoardFillingThePhotographReadsToItsEdges) {
    const cv::Size size(1000, 750);
    render::RenderOptions options = render::defaultOptions(size, 3);
    options.corners = render::framedCorners(render::Framing::Filling, size);
    render::Position position = render::emptyPosition();
    for (const auto& [index, colour] : {std::pair{1 * 19 + 18, 'B'}, std::pair{17 * 19 + 0, 'W'}, std::pair{18 * 19 + 9, 'B'},
                                        std::pair{0 * 19 + 9, 'W'}, std::pair{9 * 19 + 9, 'B'}}) {
        position[static_cast<size_t>(index)] = colour;
    }
    EXPECT_EQ(misreadPoints(render::renderPhoto(position, options), options.corners, position), "");
}

// Boards left by a knocked camera on the photograph's edge. Seen from its corner, the far
// corner point lies on the edge and the stone beside it is cut by it. Framed to fill the
// photograph, the far outer line runs along the edge, a pixel or two in. What the straightened
// board shows past the edge is the edge carried on, not black, nor the outer line drawn out
// over the cells beyond it: the points on the edge read as what they are.
TEST(BoardReadingTest, APointOnThePhotographsEdgeReadsAsTheEdgeShowsIt) {
    struct Case {
        const char* view;
        cv::Size size;
        std::array<cv::Point2f, 4> corners;
        std::vector<std::pair<const char*, char>> stones;
    };
    const Case cases[] = {
        {"the far corner on the edge",
         {1920, 1080},
         {cv::Point2f(112, 553), cv::Point2f(209, 2), cv::Point2f(977, 88), cv::Point2f(979, 635)},
         {{"ba", 'B'}, {"ea", 'B'}, {"pa", 'B'}, {"dd", 'B'}, {"pp", 'W'}, {"qc", 'W'}, {"jj", 'W'}, {"dp", 'W'}}},
        {"the far line along the edge",
         {1600, 1200},
         {cv::Point2f(29, 1085), cv::Point2f(57.2f, 0.1f), cv::Point2f(1466.4f, 11.7f), cv::Point2f(1475.7f, 1097)},
         {{"dd", 'B'}, {"cb", 'W'}, {"qc", 'W'}, {"pb", 'B'}, {"jj", 'W'}, {"pp", 'B'}, {"dp", 'W'}}},
    };
    for (const Case& c : cases) {
        render::RenderOptions options = render::defaultOptions(c.size, 5);
        options.corners = c.corners;
        render::Position position = render::emptyPosition();
        for (const auto& [point, colour] : c.stones) render::playMove(position, colour, render::pointIndex(point));
        const std::optional<std::array<Stone, kIntersections>> read =
            readPhotoPosition(render::renderPhoto(position, options), options.corners);
        ASSERT_TRUE(read.has_value()) << c.view;
        std::string misread;
        for (int k = 0; k < kIntersections; ++k) {
            const char letter = stoneLetter((*read)[static_cast<size_t>(k)]);
            if (letter != position[static_cast<size_t>(k)]) misread += " " + render::pointName(k) + ":" + letter;
        }
        EXPECT_EQ(misread, "") << c.view;
    }
}

// Late in a game seen from beside the table, each stone's edge and top reach into the
// grid-square centres around it: among white stones they make the wood look as light as the
// stones, among black ones darker. Every intersection still reads as what it is, white stones
// walled in by white stones included, under a tinted lamp too.
TEST(BoardReadingTest, ACrowdedBoardSeenFromBesideReadsAgainstTheOpenWood) {
    struct Case {
        const char* view;
        const char* game;
        int moves;
        const char* light;
        double stoneLean;
        cv::Size size;
        size_t mostMisread;
    };
    // Park–Lee's last moves under a green lamp: white stones walled in by white stones, read
    // alone with no other photograph to learn the cuts from. 51 points were misread while only
    // the white stones lighter than their wood counted as hiding the wood beside them.
    // Shusaku–Gennan at W sk: a white stone on the last column between white stones, whose
    // sixteen centres their tops cover; it read as bare wood while the search for the wood
    // they hide stopped after two rounds. At move 197 the five white stones of a group on the
    // third column read a little darker than the wood their tops cover, and as bare wood while
    // only those as light as it counted as hiding it. In incident 153 at W sd the three white
    // stones on the last column cover the centres beyond it, and read as bare wood while a
    // hidden T counted for nothing on the outer lines. Where the stones crowd, most of the
    // centres around a point show a stone's top, white ones a white stone's lightness: W ka in
    // Cho–Yoda and four white stones on the far side in Yasui–Dosaku read as bare wood against
    // the median of all of them. Deeper in a crowd no open centre lies within six spacings: in
    // O–Yamashita at move 250 and in Shusaku–Gennan's ear-reddening game at move 300 the white
    // stones on the first column, along the far edge and down a whole side read as bare wood
    // against the median of the centres around them, most of them white tops: 8 and 20 of them.
    // At the end of a game only a few centres are open over the whole board: 6 to 11 of them.
    // At move 280 of O–Yamashita and move 260 of Yoda–Cho, under a green lamp, 35 and 22 white
    // stones read as bare wood while a dozen open centres were wanted to place the open wood.
    for (const Case& c : {Case{"blue lamp", "2002_yoda_cho-chikun_meijin27-4_gnugo.sgf", 175, "blue", 0.25, cv::Size(1280, 720), 0},
                          Case{"white lamp", "2002_yoda_cho-chikun_meijin27-4_gnugo.sgf", 175, "white", 0.45, cv::Size(1000, 750), 0},
                          Case{"green lamp", "2015_park-jaegeun_lee-jihyun.sgf", 270, "green", 0.35, cv::Size(1000, 750), 30},
                          Case{"blue lamp, white stones along the edge", "1855_shusaku_gennan_ogs.sgf", 154, "blue", 0.35,
                               cv::Size(1000, 750), 0},
                          Case{"orange lamp, white stones along the edge", "1855_shusaku_gennan_ogs.sgf", 154, "orange", 0.4,
                               cv::Size(1600, 1200), 0},
                          Case{"blue lamp, a white group walled in", "1855_shusaku_gennan_ogs.sgf", 197, "blue", 0.35,
                               cv::Size(1000, 750), 0},
                          Case{"pink lamp, white stones on the edge between white stones", "1999_cgoban_ha9_gnugo-incident153.sgf",
                               243, "pink", 0.45, cv::Size(1600, 1200), 0},
                          Case{"blue lamp, a white stone on the far edge under white tops", "2002_cho-chikun_yoda_meijin27-5_gnugo.sgf",
                               120, "blue", 0.45, cv::Size(1920, 1080), 0},
                          Case{"pink lamp, white stones on the far side among white tops", "1696_yasui-senkaku_dosaku_ha2.sgf", 216,
                               "pink", 0.45, cv::Size(1600, 1200), 0},
                          Case{"green lamp, white stones on the first column with no open wood near",
                               "2003_o-rissei_yamashita_kisei27-1_gnugo.sgf", 250, "green", 0.45, cv::Size(1280, 720), 0},
                          Case{"green lamp, a side of white stones with no open wood near", "1846_shusaku_gennan_ear-reddening.sgf",
                               300, "green", 0.45, cv::Size(1920, 1080), 0},
                          Case{"green lamp, the end of a game with few open centres", "2003_o-rissei_yamashita_kisei27-1_gnugo.sgf",
                               280, "green", 0.45, cv::Size(1280, 720), 0},
                          Case{"green lamp, late in a game with few open centres", "2002_yoda_cho-chikun_meijin27-4_gnugo.sgf", 260,
                               "green", 0.45, cv::Size(1280, 720), 0}}) {
        const render::GameRecord game = render::readSgfMainLine(testing_support::readText(testing_support::gamesDir() / c.game));
        render::SeriesOptions series;
        series.moveLimit = c.moves;
        const render::Position position = render::planSeries(game, series).back().position;
        render::RenderOptions options = render::defaultOptions(c.size, 1);
        options.corners = render::framedCorners(render::Framing::Beside, c.size);
        options.light = *render::lightNamed(c.light);
        options.stoneLean = c.stoneLean;
        const std::string misread = misreadPoints(render::renderPhoto(position, options), options.corners, position);
        EXPECT_LE(static_cast<size_t>(std::count(misread.begin(), misread.end(), ' ')), c.mostMisread) << c.view << ":" << misread;
    }
}

// A frame of a hard series of a shared game, with a second photograph after every sixth move
// and the light drifting, and the photograph rendered of it.
struct SeriesFrame {
    render::Frame frame;
    cv::Mat photo;
};

SeriesFrame hardSeriesFrame(const char* gameFile, render::SeriesOptions series, size_t index) {
    const render::GameRecord game = render::readSgfMainLine(testing_support::readText(testing_support::gamesDir() / gameFile));
    series.hard = true;
    series.repeatEvery = 6;
    series.drift = 0.1;
    const std::vector<render::Frame> frames = render::planSeries(game, series);
    const render::Frame& frame = frames.at(index);
    return {frame, render::renderFrame(frame, index, frames.size(), series)};
}

// Late in Yoda–Cho, seen from beside under a blue lamp after the camera was knocked, the wood
// at the near left corner lies far from any open centre. The plane through the few open ones
// over the board places it darker than it is there, and the corner's own bare wood passed for
// the tops of the white stones beside it: three empty points of the corner read white.
TEST(BoardReadingTest, AnEmptyCornerFarFromTheOpenWoodReadsEmpty) {
    render::SeriesOptions series;
    series.size = cv::Size(1920, 1080);
    series.seed = 3249;
    series.framing = render::Framing::Beside;
    series.light = *render::lightNamed("blue");
    series.stoneLean = 0.3;
    series.cameraKnockAfter = 165;
    const SeriesFrame late = hardSeriesFrame("2002_yoda_cho-chikun_meijin27-4_gnugo.sgf", series, 329);
    ASSERT_EQ(late.frame.moveNumber, 253);
    ASSERT_EQ(late.frame.position[18 * 19 + 0], '.');
    EXPECT_EQ(misreadPoints(late.photo, render::frameCorners(series, late.frame.moveNumber), late.frame.position), "");
}

// Late in a game seen from beside under a pink lamp, the black stones of a crowd stand so
// close that every centre around some of them lies under black stones or under the tops of
// white ones; all but the darkest were taken for hidden, and read against those, nine black
// stones read as wood. The open wood further out bounds how dark their wood can be: each reads
// black. Shūsaku–Gennan at its 323rd move, after a knock.
TEST(BoardReadingTest, BlackStonesAmidACrowdReadBlack) {
    render::SeriesOptions series;
    series.size = cv::Size(1000, 750);
    series.seed = 6334;
    series.framing = render::Framing::Beside;
    series.light = *render::lightNamed("pink");
    series.stoneLean = 0.38;
    series.woodTable = true;
    series.bowls = true;
    series.cameraKnockAfter = 116;
    series.knock = {2.4, 0.94, cv::Point2f(0.025f, -0.048f)};
    const SeriesFrame late = hardSeriesFrame("1846_shusaku_gennan_ear-reddening.sgf", series, 429);
    ASSERT_EQ(late.frame.moveNumber, 323);
    EXPECT_EQ(misreadPoints(late.photo, render::frameCorners(series, late.frame.moveNumber), late.frame.position, 'B'), "");
}

// Late in incident 153 under a blue lamp switched on mid-game, a third brighter, seen from the
// table's corner: the white stones take the lamp's colour, more coloured than the wood, and
// the empty points are the greyer hump. Sought as greyer white stones, the empty points were
// taken for them, and seventeen read white.
TEST(BoardReadingTest, UnderALampThatMakesWhiteStonesMoreColouredTheEmptyPointsStayEmpty) {
    render::SeriesOptions series;
    series.size = cv::Size(1000, 750);
    series.seed = 3800;
    series.framing = render::Framing::Corner;
    series.light = *render::lightNamed("pink");
    series.stoneLean = 0.14;
    series.cameraKnockAfter = 139;
    series.knock = {2.7, 0.995, cv::Point2f(-0.031f, -0.002f)};
    series.relightAfter = 99;
    series.relitLight = *render::lightNamed("blue");
    series.relitBrightness = 1.27;
    const SeriesFrame late = hardSeriesFrame("1999_cgoban_ha9_gnugo-incident153.sgf", series, 382);
    ASSERT_EQ(late.frame.moveNumber, 263);
    EXPECT_EQ(misreadPoints(late.photo, render::frameCorners(series, late.frame.moveNumber), late.frame.position, '.'), "");
}

// Under a lamp's reflection the wood grows as light as a white stone, and as grey: a white
// stone set at its edge stands out of the wood by neither. It hides the grid lines, which the
// empty points beside it show; the empty points at the reflection's edge, lighter than the
// wood further out, show them too. Each reads as what it is.
TEST(BoardReadingTest, UnderALampsReflectionTheGridLinesTellStonesFromWood) {
    const render::GameRecord game =
        render::readSgfMainLine(testing_support::readText(testing_support::gamesDir() / "2006_lee-sedol_wang-yao.sgf"));
    render::SeriesOptions series;
    series.size = cv::Size(1600, 1200);
    series.framing = render::Framing::Corner;
    series.light = *render::lightNamed("pink");
    series.glare = true;
    series.moveLimit = 10;
    const std::vector<render::Frame> frames = render::planSeries(game, series);
    const render::Frame& last = frames.back();
    ASSERT_EQ(last.position[6 * 19 + 15], 'W');  // the tenth move, at pg, in the reflection's edge
    const cv::Mat photo = render::renderFrame(last, frames.size() - 1, frames.size(), series);
    EXPECT_EQ(misreadPoints(photo, render::frameCorners(series, last.moveNumber), last.position), "");
}

}  // namespace
}  // namespace kivo
