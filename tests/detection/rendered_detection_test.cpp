// The board finder on rendered photographs whose corners are known exactly: stones on the
// corners and along the edges, a hand over an edge, strong perspective, glare and a busy
// table; and nothing found where there is no board.
#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "detection/board_detection.h"
#include "detection/board_search_text.h"
#include "detection/corner_error.h"
#include "render/board_renderer.h"
#include "render/photo_series.h"
#include "support/test_paths.h"

namespace kivo {
namespace {

using render::HandKind;

// Stones on all four corner points and along every edge, plus a few inside.
render::Position edgeStones() {
    render::Position position = render::emptyPosition();
    const char* points[] = {"aa", "as", "sa", "ss", "ja", "js", "aj", "sj", "ca", "sc", "ar", "ps", "dd", "pp", "dp", "pd"};
    char colour = 'B';
    for (const char* point : points) {
        render::playMove(position, colour, render::pointIndex(point));
        colour = colour == 'B' ? 'W' : 'B';
    }
    return position;
}

struct RenderedCase {
    const char* name;
    cv::Size size;
    std::array<cv::Point2f, 4> corners;  // bottom-left, top-left, top-right, bottom-right
    HandKind hand = HandKind::None;
    bool clutter = false;
    bool glare = false;
    bool labelledOnScreen = true;  // the labels start at the bottom-left corner as the photograph shows it
};

void PrintTo(const RenderedCase& c, std::ostream* out) { *out << c.name; }

class RenderedDetectionTest : public testing::TestWithParam<RenderedCase> {};

TEST_P(RenderedDetectionTest, CornersLieWithinATenthOfASpacing) {
    const RenderedCase& c = GetParam();
    render::RenderOptions options = render::defaultOptions(c.size, 7);
    options.corners = c.corners;
    options.hand = c.hand;
    options.clutter = c.clutter;
    options.glare = c.glare;
    const cv::Mat photo = render::renderPhoto(edgeStones(), options);
    const std::optional<DetectedBoard> board = detectBoardCorners(photo);
    ASSERT_TRUE(board.has_value());
    EXPECT_LT(testing_support::worstCornerError(board->corners, c.corners), 0.1)
        << cv::Mat(std::vector<cv::Point2f>(board->corners.begin(), board->corners.end())).t();
    // The finder starts the round at the bottom-left corner on the screen, as the user picks.
    const double spacing = cv::norm(c.corners[2] - c.corners[1]) / 18;
    for (size_t k = 0; k < 4 && c.labelledOnScreen; ++k) {
        EXPECT_LT(cv::norm(board->corners[k] - c.corners[k]), 0.1 * spacing) << "corner " << k;
    }
}

const cv::Size kPhoto(1600, 1200);

// A board placed from corners put roughly on it: pulled onto its lines as the search places it,
// as sure; from corners over the bare table beside it, nothing sure.
TEST(BoardDetectionTest, ABoardPlacedFromRoughCornersLiesOnItsLines) {
    const std::array<cv::Point2f, 4> truth{cv::Point2f(760, 960), cv::Point2f(860, 520), cv::Point2f(1290, 530),
                                           cv::Point2f(1400, 970)};
    render::RenderOptions options = render::defaultOptions(kPhoto, 7);
    options.corners = truth;
    const cv::Mat photo = render::renderPhoto(edgeStones(), options);
    const std::optional<DetectedBoard> searched = detectBoardCorners(photo);
    ASSERT_TRUE(searched.has_value());
    const double spacing = cv::norm(truth[2] - truth[1]) / 18;
    std::array<cv::Point2f, 4> rough = truth;
    for (size_t k = 0; k < 4; ++k) {
        rough[k] += cv::Point2f(k % 2 == 0 ? 0.2f : -0.2f, k < 2 ? 0.15f : -0.1f) * static_cast<float>(spacing);
    }
    const std::optional<DetectedBoard> placed = boardAround(photo, rough);
    ASSERT_TRUE(placed.has_value());
    EXPECT_LT(testing_support::worstCornerError(placed->corners, truth), 0.1);
    EXPECT_NEAR(placed->confidence, searched->confidence, 0.02);

    std::array<cv::Point2f, 4> beside = truth;
    for (cv::Point2f& corner : beside) corner.x -= 700.0f;
    const std::optional<DetectedBoard> onTable = boardAround(photo, beside);
    EXPECT_TRUE(!onTable || onTable->confidence < 0.5) << onTable->confidence;
    // Corners crossed over, or all on one point, make no quadrilateral to place a grid in.
    EXPECT_FALSE(boardAround(photo, {truth[0], truth[2], truth[1], truth[3]}).has_value());
    EXPECT_FALSE(boardAround(photo, {truth[0], truth[0], truth[0], truth[0]}).has_value());
}

INSTANTIATE_TEST_SUITE_P(
    HardCases, RenderedDetectionTest,
    testing::Values(
        RenderedCase{"StonesOnCornersAndEdges", kPhoto, render::defaultCorners(kPhoto)},
        RenderedCase{"HandOverTheBottomEdge", kPhoto, render::defaultCorners(kPhoto), HandKind::Full},
        RenderedCase{"StrongPerspective", kPhoto, {cv::Point2f(120, 1130), cv::Point2f(520, 330), cv::Point2f(1090, 345), cv::Point2f(1500, 1150)}},
        RenderedCase{"SmallAndTurnedOnABusyTable", kPhoto, render::framedCorners(render::Framing::Corner, kPhoto), HandKind::None, true},
        RenderedCase{"GlareAndFingers", kPhoto, render::defaultCorners(kPhoto), HandKind::Fingers, false, true},
        RenderedCase{"FillingThePhotograph", cv::Size(1200, 900), render::framedCorners(render::Framing::Filling, cv::Size(1200, 900))},
        RenderedCase{"TurnedAQuarter", kPhoto, {cv::Point2f(400, 250), cv::Point2f(1300, 200), cv::Point2f(1350, 1050), cv::Point2f(350, 1100)}, HandKind::None, true, true,
                     false}),
    [](const testing::TestParamInfo<RenderedCase>& param) { return std::string(param.param.name); });

TEST(BoardDetectionTest, FindsNothingWithoutABoard) {
    // A busy table with the board framed in the top-left corner, cut away.
    render::RenderOptions options = render::defaultOptions(kPhoto, 11);
    options.corners = render::framedCorners(render::Framing::Corner, kPhoto);
    options.clutter = true;
    const cv::Mat photo = render::renderPhoto(render::emptyPosition(), options);
    const cv::Mat tableOnly = photo(cv::Rect(850, 650, 750, 550)).clone();
    EXPECT_FALSE(detectBoardCorners(tableOnly).has_value());

    cv::Mat noise(600, 800, CV_8UC1);
    cv::RNG(3).fill(noise, cv::RNG::UNIFORM, 0, 255);
    EXPECT_FALSE(detectBoardCorners(noise).has_value());
    EXPECT_FALSE(detectBoardCorners(cv::Mat(480, 640, CV_8UC3, cv::Scalar(90, 120, 160))).has_value());
    EXPECT_FALSE(detectBoardCorners(cv::Mat()).has_value());
    for (const cv::Size size : {cv::Size(2000, 1), cv::Size(1, 2000), cv::Size(3, 3), cv::Size(4000, 40)}) {
        EXPECT_FALSE(detectBoardCorners(cv::Mat(size, CV_8UC3, cv::Scalar(90, 120, 160))).has_value()) << size;
    }
    EXPECT_FALSE(detectBoardCorners(cv::Mat(600, 800, CV_16UC1, cv::Scalar(3000))).has_value());
}

TEST(BoardDetectionTest, FindsNothingWhereOnlyOneWayOfLinesFits) {
    // A printed form: 19 rows a board's spacing apart, crossed by a few columns much wider
    // apart. Every row lies where a grid would put it, hardly any column does.
    cv::Mat form(900, 1200, CV_8UC3, cv::Scalar(200, 215, 225));
    const int spacing = 36;
    const cv::Point origin(276, 126);
    for (int row = 0; row < 19; ++row) {
        cv::line(form, origin + cv::Point(0, row * spacing), origin + cv::Point(18 * spacing, row * spacing), cv::Scalar(40, 40, 40), 2);
    }
    for (int column = 0; column < 7; ++column) {
        cv::line(form, origin + cv::Point(column * 3 * spacing, 0), origin + cv::Point(column * 3 * spacing, 18 * spacing),
                 cv::Scalar(40, 40, 40), 2);
    }
    const std::optional<DetectedBoard> board = detectBoardCorners(form);
    EXPECT_FALSE(board.has_value()) << "confidence " << board->confidence;
}

// The photograph cut 2.5 spacings inside the grid on one side: the board is found where it
// is, its corners on that side off the photograph, and the side named.
TEST(BoardDetectionTest, ABoardCutOnOneSideIsFoundAndTheSideNamed) {
    render::RenderOptions options = render::defaultOptions(kPhoto, 12);
    const cv::Mat photo = render::renderPhoto(edgeStones(), options);
    const std::array<cv::Point2f, 4>& c = options.corners;  // bottom-left, top-left, top-right, bottom-right
    const float spacing = static_cast<float>(cv::norm(c[2] - c[1]) / 18);
    struct Cut {
        const char* side;
        cv::Rect kept;
    };
    const Cut cuts[] = {
        {"左側", cv::Rect(static_cast<int>(std::max(c[0].x, c[1].x) + 2.5f * spacing), 0, 0, kPhoto.height)},
        {"上側", cv::Rect(0, static_cast<int>(std::max(c[1].y, c[2].y) + 2.5f * spacing), kPhoto.width, 0)},
        {"右側", cv::Rect(0, 0, static_cast<int>(std::min(c[2].x, c[3].x) - 2.5f * spacing), kPhoto.height)},
        {"下側", cv::Rect(0, 0, kPhoto.width, static_cast<int>(std::min(c[0].y, c[3].y) - 2.5f * spacing))},
    };
    for (Cut cut : cuts) {
        if (cut.kept.width == 0) cut.kept.width = kPhoto.width - cut.kept.x;
        if (cut.kept.height == 0) cut.kept.height = kPhoto.height - cut.kept.y;
        const BoardSearch search = searchBoard(photo(cut.kept));
        ASSERT_TRUE(search.board.has_value()) << cut.side << ": " << noBoardMessage(search);
        EXPECT_EQ(cutSidesNote(search.board->cut), std::string("盤の") + cut.side + "が写真の外に切れています");
        std::array<cv::Point2f, 4> truth = c;
        for (cv::Point2f& corner : truth) corner -= cv::Point2f(cut.kept.tl());
        EXPECT_LT(testing_support::worstCornerError(search.board->corners, truth), 0.25)
            << cut.side << " " << cv::Mat(std::vector<cv::Point2f>(search.board->corners.begin(), search.board->corners.end())).t() << " truth " << cv::Mat(std::vector<cv::Point2f>(truth.begin(), truth.end())).t();
    }
}

// Cut on both sides of one direction, no end of the board's lines shows: a grid a line or
// two further on would fit as well, and none is reported.
TEST(BoardDetectionTest, ABoardCutAcrossWithNoEndShowingIsNotReported) {
    const cv::Size size(1200, 900);
    render::RenderOptions options = render::defaultOptions(size, 4);
    options.corners = render::framedCorners(render::Framing::Filling, size);
    const cv::Mat photo = render::renderPhoto(render::emptyPosition(), options);
    const float spacing = (options.corners[0].y - options.corners[1].y) / 18;
    for (const float rowsCut : {2.5f, 3.5f}) {
        const BoardSearch search = searchBoard(photo.rowRange(0, static_cast<int>(options.corners[0].y - rowsCut * spacing)));
        EXPECT_FALSE(search.board.has_value()) << rowsCut << " rows cut: " << cv::Mat(std::vector<cv::Point2f>(search.board->corners.begin(), search.board->corners.end())).t();
        EXPECT_EQ(search.reason, NoBoardReason::NoEnd) << noBoardMessage(search);
    }
}

struct LightCase {
    const char* light;
    render::Framing framing;
};

void PrintTo(const LightCase& c, std::ostream* out) { *out << c.light; }

class ColouredLightTest : public testing::TestWithParam<LightCase> {};

// A board on a table of its own wood, under white and coloured lamps: found where it is
// from lightness and structure alone; near the end of a game too, three points in four
// holding a stone, when few pieces of line show and the crevices between the stones are
// dark lines midway between the grid's.
TEST_P(ColouredLightTest, ABoardOnItsOwnWoodIsFoundUnderAnyLamp) {
    const LightCase& c = GetParam();
    render::RenderOptions options = render::defaultOptions(kPhoto, 21);
    options.corners = render::framedCorners(c.framing, kPhoto);
    options.woodTable = true;
    options.light = *render::lightNamed(c.light);
    const BoardSearch played = searchBoard(render::renderPhoto(edgeStones(), options));
    ASSERT_TRUE(played.board.has_value()) << noBoardMessage(played);
    EXPECT_LT(testing_support::worstCornerError(played.board->corners, options.corners), 0.1);
    EXPECT_FALSE(played.board->cut.any());
    for (const std::uint64_t seed : {5u, 6u}) {
        const BoardSearch crowded = searchBoard(render::renderPhoto(render::crowdedPosition(seed, 0.75), options));
        ASSERT_TRUE(crowded.board.has_value()) << "seed " << seed << ": " << noBoardMessage(crowded);
        EXPECT_LT(testing_support::worstCornerError(crowded.board->corners, options.corners), 0.25) << "seed " << seed;
    }
}

INSTANTIATE_TEST_SUITE_P(Lamps, ColouredLightTest,
                         testing::Values(LightCase{"white", render::Framing::Centred}, LightCase{"blue", render::Framing::Centred},
                                         LightCase{"green", render::Framing::Beside}, LightCase{"pink", render::Framing::Corner},
                                         LightCase{"orange", render::Framing::Beside}),
                         [](const testing::TestParamInfo<LightCase>& param) { return std::string(param.param.light); });

// Bowls of stones and their upturned lids on the table either side: round, dark-rimmed and
// full of discs the size of the board's stones, but on no grid.
TEST(BoardDetectionTest, BowlsAndLidsBesideTheBoardAreNotTakenForIt) {
    for (const render::Framing framing : {render::Framing::Centred, render::Framing::Corner, render::Framing::Beside}) {
        render::RenderOptions options = render::defaultOptions(kPhoto, 31);
        options.corners = render::framedCorners(framing, kPhoto);
        options.bowls = true;
        for (const render::Position& position : {edgeStones(), render::crowdedPosition(3, 0.6)}) {
            const BoardSearch search = searchBoard(render::renderPhoto(position, options));
            ASSERT_TRUE(search.board.has_value()) << noBoardMessage(search);
            EXPECT_LT(testing_support::worstCornerError(search.board->corners, options.corners), 0.25)
                << "framing " << static_cast<int>(framing) << ", confidence " << search.board->confidence;
        }
    }
}

// A handicap game's first twenty moves: a few stones near the corners, most lines bare.
render::Position handicapOpening() {
    render::Position position = render::emptyPosition();
    render::playMove(position, 'B', render::pointIndex("dp"));
    render::playMove(position, 'B', render::pointIndex("pd"));
    const char* moves[] = {"cn", "gq", "dc", "mc", "qo", "cp", "ci", "de", "fd", "cc", "cb", "cd", "bb", "ef", "cf", "hc", "gc", "hd", "ge", "ei"};
    char colour = 'W';
    for (const char* point : moves) {
        render::playMove(position, colour, render::pointIndex(point));
        colour = colour == 'B' ? 'W' : 'B';
    }
    return position;
}

// Another game on the next table, its lines running nearly as the board's: the board found is
// this one or, where the other shows whole, that one, never a grid slipped partly off this
// one onto the table between them: two of these photographs give such grids, at confidences
// over 0.7, when a grid is judged by the pieces it finds alone.
TEST(BoardDetectionTest, AGridIsNotTakenHalfFromTheNextTablesBoard) {
    const double nextBoard = 18.0;  // spacings, at least, to the other board's corners
    for (const std::uint64_t seed : {1u, 2u, 3u, 4u}) {
        // As `kivo-render position --seed N` renders.
        render::RenderOptions options = render::defaultOptions(kPhoto, seed * 1000003u);
        options.corners = render::framedCorners(render::Framing::Corner, kPhoto);
        options.secondBoard = true;
        for (const render::Position& position : {handicapOpening(), edgeStones()}) {
            const BoardSearch search = searchBoard(render::renderPhoto(position, options));
            if (!search.board) continue;
            const double error = testing_support::worstCornerError(search.board->corners, options.corners);
            EXPECT_TRUE(error < 0.25 || error > nextBoard) << "seed " << seed << ": " << error << " spacings off, confidence "
                                                             << search.board->confidence;
        }
    }
}

// The next table's board in view, its lines clearer than this crowded board's: the camera was
// set up for the board it shows whole and nearer, and that one is found. Without the other
// board all twelve are; with it, most, and never the other one where the edge cuts it.
TEST(BoardDetectionTest, ABoardShownWholeIsFoundBeforeTheNextTablesCutOne) {
    const cv::Size phone(2016, 1512);
    int right = 0;
    for (const std::uint64_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 11u, 12u}) {
        render::RenderOptions options = render::defaultOptions(phone, seed);
        options.corners = render::framedCorners(render::Framing::Corner, phone);
        options.secondBoard = true;
        options.light = *render::lightNamed(seed % 2 == 0 ? "pink" : "white");
        const BoardSearch search = searchBoard(render::renderPhoto(render::crowdedPosition(seed, 0.65), options));
        if (!search.board) continue;
        const double error = testing_support::worstCornerError(search.board->corners, options.corners);
        EXPECT_TRUE(error < 0.25 || !search.board->cut.any()) << "seed " << seed << ": the next table's board, cut";
        right += error < 0.25;
    }
    EXPECT_GE(right, 9);
}

// Boards fuller than a finished game, seen by a webcam: so few pieces of line show that the
// board may not be found, but a grid stretched over the stones, near enough to each to find
// a disc beside it, is not taken for the board.
TEST(BoardDetectionTest, AnOvercrowdedBoardIsFoundRightOrNotAtAll) {
    const cv::Size webcam(640, 480);
    struct Case {
        const char* light;
        render::Framing framing;
        std::uint64_t seed;
    };
    for (const Case& c : {Case{"blue", render::Framing::Beside, 6}, Case{"white", render::Framing::Corner, 5},
                          Case{"orange", render::Framing::Centred, 7}}) {
        render::RenderOptions options = render::defaultOptions(webcam, 21 + c.seed);
        options.corners = render::framedCorners(c.framing, webcam);
        options.woodTable = true;
        options.light = *render::lightNamed(c.light);
        const BoardSearch search = searchBoard(render::renderPhoto(render::crowdedPosition(c.seed, 0.85), options));
        if (search.board) {
            EXPECT_LT(testing_support::worstCornerError(search.board->corners, options.corners), 0.25)
                << c.light << ", confidence " << search.board->confidence;
        }
    }
}

// Late in a game, seen by a webcam beside the table: soft focus, leaning stones, JPEG. The
// stones hide most pieces of line, those running from a stone to an empty point too; the
// board is found all the same, under any lamp, and where it is not, nothing is reported.
TEST(BoardDetectionTest, ADenseBoardSeenFromBesideByAWebcamIsFound) {
    const cv::Size webcam(640, 480);
    int boards = 0, found = 0;
    for (const char* light : {"white", "blue", "green", "orange", "pink"}) {
        for (const double density : {0.55, 0.65}) {
            for (std::uint64_t seed = 1; seed <= 3; ++seed) {
                render::RenderOptions options = render::defaultOptions(webcam, 40 + seed);
                options.corners = render::framedCorners(render::Framing::Beside, webcam);
                options.light = *render::lightNamed(light);
                options.stoneLean = 0.35;
                options.blur = 0.8;
                options.noiseSigma = 5.0;
                std::vector<uchar> jpeg;
                cv::imencode(".jpg", render::renderPhoto(render::crowdedPosition(seed, density), options), jpeg,
                             {cv::IMWRITE_JPEG_QUALITY, 70});
                const std::optional<DetectedBoard> board = detectBoardCorners(cv::imdecode(jpeg, cv::IMREAD_COLOR));
                ++boards;
                if (!board) continue;
                ++found;
                EXPECT_LT(testing_support::worstCornerError(board->corners, options.corners), 0.25)
                    << light << ", density " << density << ", seed " << seed << ", confidence " << board->confidence;
            }
        }
    }
    // 26 of the 30 when this was written, none before.
    EXPECT_GE(found, 24) << "of " << boards;
}

// Photograph index of a rendered series of a shared game, with every hard case, repeats and
// drifting light, as JPEG: the board found on it, and the error of its corners in spacings.
struct SeriesFrameSearch {
    std::optional<DetectedBoard> board;
    double error = 0.0;
    int moveNumber = 0;
};

SeriesFrameSearch searchSeriesFrame(const char* gameFile, render::SeriesOptions series, size_t index) {
    const render::GameRecord game = render::readSgfMainLine(testing_support::readText(testing_support::gamesDir() / gameFile));
    series.hard = true;
    series.repeatEvery = 6;
    series.drift = 0.1;
    const std::vector<render::Frame> frames = render::planSeries(game, series);
    SeriesFrameSearch search;
    if (index >= frames.size()) return search;
    const render::Frame& frame = frames[index];
    std::vector<uchar> jpeg;
    cv::imencode(".jpg", render::renderFrame(frame, index, frames.size(), series), jpeg, {cv::IMWRITE_JPEG_QUALITY, series.jpeg.quality});
    search.board = detectBoardCorners(cv::imdecode(jpeg, cv::IMREAD_COLOR));
    search.moveNumber = frame.moveNumber;
    if (search.board) search.error = testing_support::worstCornerError(search.board->corners, render::frameCorners(series, frame.moveNumber));
    return search;
}

// Where the stones hide most pieces of line, a grid slipped a line onto the board's margin
// finds about as many: the lines of the crowd inside hold it. It finds no line over its
// outer stretch there and is not taken. Late photographs of Park–Lee: a webcam beside the
// table under a pink lamp, and a phone above the board with the next table's board in view.
TEST(BoardDetectionTest, AGridSlippedOntoADenseBoardsMarginIsNotTaken) {
    render::SeriesOptions webcam;
    webcam.size = cv::Size(640, 480);
    webcam.seed = 12;
    webcam.framing = render::Framing::Beside;
    webcam.stoneLean = 0.3;
    webcam.webcamBlur = 0.8;
    webcam.light = *render::lightNamed("pink");
    webcam.jpeg.quality = 70;
    webcam.cameraKnockAfter = 180;
    render::SeriesOptions nextTable;
    nextTable.size = cv::Size(2016, 1512);
    nextTable.secondBoard = true;
    nextTable.woodTable = true;
    nextTable.cameraKnockAfter = 120;
    for (const render::SeriesOptions& series : {webcam, nextTable}) {
        const SeriesFrameSearch late = searchSeriesFrame("2015_park-jaegeun_lee-jihyun.sgf", series, 345);
        ASSERT_GT(late.moveNumber, 0) << series.size;
        EXPECT_TRUE(!late.board || late.error < 0.25) << series.size << ", error " << late.error;
    }
}

// In a crowd, the edges where stones touch run halfway between the board's lines: a grid at half
// the board's spacing one way lies on the board's lines with every other line, on those edges
// with the lines between, and finds about as many pieces as a crowded board shows. Its lines of
// one parity find far fewer than the others', and it is not taken. Cho–Yoda 27-1 at its 273rd
// move, seen from the corner of a busy table after a knock.
TEST(BoardDetectionTest, AGridAtHalfTheSpacingOfACrowdedBoardIsNotTaken) {
    render::SeriesOptions series;
    series.seed = 4737;
    series.framing = render::Framing::Corner;
    series.cameraKnockAfter = 127;
    series.clutter = true;
    const SeriesFrameSearch late = searchSeriesFrame("2002_cho-chikun_yoda_meijin27-1_gnugo.sgf", series, 385);
    ASSERT_EQ(late.moveNumber, 273);
    EXPECT_TRUE(!late.board || late.error < 0.25) << "error " << late.error;
}

// Seen from its corner, a board whose far half lies under stones shows few edges there: the
// first straightening takes in its near half only, and the rows' comb settles at half their
// spacing. The comb at twice its spacing finds the board. Yasui–Dosaku under a green lamp, just
// after the camera was knocked.
TEST(BoardDetectionTest, ABoardWhoseFarHalfLiesUnderStonesIsFound) {
    render::SeriesOptions series;
    series.size = cv::Size(1280, 720);
    series.seed = 1267;
    series.framing = render::Framing::Corner;
    series.light = *render::lightNamed("green");
    series.cameraKnockAfter = 100;
    const SeriesFrameSearch knocked = searchSeriesFrame("1696_yasui-senkaku_dosaku_ha2.sgf", series, 126);
    ASSERT_GT(knocked.moveNumber, 100);
    ASSERT_TRUE(knocked.board.has_value());
    EXPECT_LT(knocked.error, 0.25);
}

// Fitted from the combs, a grid can settle on its way from a line off the board's onto them,
// stretched between the two, and find three quarters of its pieces: the board's dark side,
// seen from the corner, runs a spacing beyond its last line as one more. Fitted again from
// there, it goes on onto the board's lines. The first photograph of Bobo's nine-stone game
// under a pink lamp, on a table of the board's own wood, the next table's board in view.
TEST(BoardDetectionTest, AGridThatSettledBetweenTwoPlacesIsFittedOnToTheLines) {
    render::SeriesOptions series;
    series.size = cv::Size(1000, 750);
    series.seed = 5754;
    series.framing = render::Framing::Corner;
    series.light = *render::lightNamed("pink");
    series.stoneLean = 0.05;
    series.woodTable = true;
    series.secondBoard = true;
    const SeriesFrameSearch first = searchSeriesFrame("2002_gnugo_bobo_ha9.sgf", series, 0);
    ASSERT_TRUE(first.board.has_value());
    EXPECT_LT(first.error, 0.25) << "confidence " << first.board->confidence;
}

// On a crowded board a grid can settle a line off at one edge and on the board's lines further
// in, where the stones hide most pieces of line, or stretched half a spacing off at one corner,
// and find three quarters to nine tenths of its pieces. The board found is fitted again from a
// line beside it each way; from the right one the grid goes on onto the board's lines and
// finds more. Late in Cho–Yoda 27-1 on a busy table with the next table's board in view, and
// in Shusaku–Gennan seen from the board's corner under a blue and under a pink lamp.
TEST(BoardDetectionTest, ACrowdedBoardsGridIsFittedAgainFromALineBesideIt) {
    struct Case {
        const char* game;
        render::SeriesOptions series;
        size_t index;
    };
    render::SeriesOptions busyTable;
    busyTable.size = cv::Size(2016, 1512);
    busyTable.seed = 6938;
    busyTable.light = *render::lightNamed("blue");
    busyTable.stoneLean = 0.12;
    busyTable.secondBoard = true;
    busyTable.clutter = true;
    render::SeriesOptions fromTheCorner;
    fromTheCorner.size = cv::Size(1280, 720);
    fromTheCorner.seed = 4330;
    fromTheCorner.framing = render::Framing::Corner;
    fromTheCorner.light = *render::lightNamed("blue");
    fromTheCorner.stoneLean = 0.01;
    render::SeriesOptions underAPinkLamp = fromTheCorner;
    underAPinkLamp.seed = 6887;
    underAPinkLamp.light = *render::lightNamed("pink");
    underAPinkLamp.stoneLean = 0.02;
    for (const Case& c : {Case{"2002_cho-chikun_yoda_meijin27-1_gnugo.sgf", busyTable, 340},
                          Case{"1846_shusaku_gennan_ear-reddening.sgf", fromTheCorner, 427},
                          Case{"1846_shusaku_gennan_ear-reddening.sgf", underAPinkLamp, 443}}) {
        const SeriesFrameSearch late = searchSeriesFrame(c.game, c.series, c.index);
        ASSERT_GT(late.moveNumber, 250) << c.game << " " << c.index;
        ASSERT_TRUE(late.board.has_value()) << c.game << " " << c.index;
        EXPECT_LT(late.error, 0.25) << c.game << " " << c.index << ", confidence " << late.board->confidence;
    }
}

// A crowded board shows fewer edges than the next table's board beside it, whose lines are the
// strongest in the photograph: its own lines come third to fifth among the edges beyond the
// next table's grid, and are sought there too. Late in Shusaku–Gennan and Park–Lee, seen from
// the board's corner by a phone held upright: on a busy table, under a green lamp with the
// other board cut by the edge, and through a webcam's blur.
TEST(BoardDetectionTest, ACrowdedBoardIsFoundBesideTheNextTablesClearerOne) {
    struct Case {
        const char* game;
        std::uint64_t seed;
        const char* light;
        double lean, blur;
        bool clutter;
        size_t index;
    };
    for (const Case& c : {Case{"1846_shusaku_gennan_ear-reddening.sgf", 7479, "white", 0.07, 0.0, true, 310},
                          Case{"1846_shusaku_gennan_ear-reddening.sgf", 5614, "green", 0.11, 0.0, true, 418},
                          Case{"2015_park-jaegeun_lee-jihyun.sgf", 2229, "green", 0.01, 0.63, false, 331}}) {
        render::SeriesOptions series;
        series.size = cv::Size(1080, 1920);
        series.seed = c.seed;
        series.framing = render::Framing::Corner;
        series.light = *render::lightNamed(c.light);
        series.stoneLean = c.lean;
        series.webcamBlur = c.blur;
        series.secondBoard = true;
        series.clutter = c.clutter;
        const SeriesFrameSearch late = searchSeriesFrame(c.game, series, c.index);
        ASSERT_GT(late.moveNumber, 200) << c.game << " seed " << c.seed;
        ASSERT_TRUE(late.board.has_value()) << c.game << " seed " << c.seed;
        EXPECT_LT(late.error, 0.25) << c.game << " seed " << c.seed << ", confidence " << late.board->confidence;
    }
}

// A grid that moves on in every round of fitting it is given lies on no board's lines, however
// many of its pieces it finds: it is not taken, and the search goes on to the board. Just
// after a knock turned the camera by 7 degrees, Cho–Yoda 27-5 under a green lamp, between
// the bowls and the next table's board: a grid turned against the board's lines, wandering
// from round to round, finds 0.71 of its pieces.
TEST(BoardDetectionTest, AGridThatNeverSettlesIsNotTaken) {
    render::SeriesOptions series;
    series.size = cv::Size(1920, 1080);
    series.seed = 5791;
    series.light = *render::lightNamed("green");
    series.stoneLean = 0.01;
    series.bowls = true;
    series.secondBoard = true;
    series.cameraKnockAfter = 121;
    series.knock = {-7.3, 0.984, cv::Point2f(-0.021f, 0.049f)};
    const SeriesFrameSearch knocked = searchSeriesFrame("2002_cho-chikun_yoda_meijin27-5_gnugo.sgf", series, 163);
    ASSERT_GT(knocked.moveNumber, 121);
    ASSERT_TRUE(knocked.board.has_value());
    EXPECT_LT(knocked.error, 0.25) << "confidence " << knocked.board->confidence;
}

// Seen low from beside, the tops of a crowd along the far edge hide that edge's outer stretch
// but between them, where the lines still show: the board is found, and sure, just after the
// camera was knocked and before. Lee–Wang under a green lamp, its 166th to 169th moves.
TEST(BoardDetectionTest, ABoardWhoseFarEdgeLiesUnderStoneTopsIsFound) {
    render::SeriesOptions series;
    series.size = cv::Size(1920, 1080);
    series.seed = 9522;
    series.framing = render::Framing::Beside;
    series.stoneLean = 0.45;
    series.light = *render::lightNamed("green");
    series.cameraKnockAfter = 167;
    for (const size_t index : {239, 241, 243, 245}) {
        const SeriesFrameSearch frame = searchSeriesFrame("2006_lee-sedol_wang-yao.sgf", series, index);
        ASSERT_GT(frame.moveNumber, 160) << index;
        ASSERT_TRUE(frame.board.has_value()) << "photograph " << index << ", move " << frame.moveNumber;
        EXPECT_LT(frame.error, 0.25) << index;
    }
}

TEST(BoardSearchTextTest, SaysWhyAndWhichSides) {
    CutSides two;
    two.left = two.bottom = true;
    EXPECT_EQ(cutSidesNote(two), "盤の左側と下側が写真の外に切れています");
    EXPECT_EQ(cutSidesNote(CutSides{}), "");
    BoardSearch search;
    EXPECT_EQ(noBoardMessage(search), "盤を検出できませんでした (盤の線が見つかりません)");
    search.reason = NoBoardReason::NoGrid;
    EXPECT_EQ(noBoardMessage(search), "盤を検出できませんでした (19路の格子が見つかりません)");
    search.reason = NoBoardReason::Doubtful;
    search.doubtful = DetectedBoard{};
    search.doubtful->confidence = 0.4249;
    EXPECT_EQ(noBoardMessage(search), "盤を検出できませんでした (格子が確かではありません: 確かさ 0.42)");
    search.reason = NoBoardReason::NoEnd;
    search.doubtful->cut.top = true;
    EXPECT_EQ(noBoardMessage(search),
              "盤を検出できませんでした (盤の端が写っていないため、格子の位置が決まりません)。盤の上側が写真の外に切れています");
}

}  // namespace
}  // namespace kivo
