#include "analysis/board_image.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/resource.h>

#include <opencv2/imgcodecs.hpp>

#include "support/test_paths.h"

namespace kivo {
namespace {

cv::Mat blankBoard(int value = 0) {
    return cv::Mat(kBoardImageSize, kBoardImageSize, CV_8UC1, cv::Scalar(value));
}

TEST(ChangeMaskTest, IdenticalBoardsChangeNothing) {
    cv::Mat grey(kBoardImageSize, kBoardImageSize, CV_8UC1);
    cv::randu(grey, 0, 256);
    const IppParams ipp;
    const cv::Mat mask = changeMask(grey, grey, 40);
    EXPECT_EQ(cv::countNonZero(mask), 0);
    EXPECT_TRUE(changedCells(mask, ipp).empty());
}

// A difference of exactly 40 stays unmarked, while 41 marks every pixel, so the level itself still
// counts as noise.
TEST(ChangeMaskTest, ThresholdIsStrictlyAbove) {
    const cv::Mat a = blankBoard(100);
    const cv::Mat mask40 = changeMask(a, blankBoard(140), 40);
    const cv::Mat mask41 = changeMask(a, blankBoard(141), 40);
    EXPECT_EQ(cv::countNonZero(mask40), 0);
    EXPECT_EQ(cv::countNonZero(mask41), kBoardImageSize * kBoardImageSize);
}

TEST(ChangedCellsTest, PartlyChangedCellsAgainstTheFixedLevel) {
    const IppParams ipp;
    // Cell 40 (row 2, column 2) samples rows and columns 95..112 (18 each).
    struct Case {
        int rows;
        bool changed;
    };
    // Of the cell's 324 samples, 14 rows fill 252 and 6 rows only 108, so the cases lie on either
    // side of the level without touching it.
    for (const Case c : {Case{18, true}, Case{14, true}, Case{6, false}}) {
        cv::Mat mask = blankBoard();
        mask(cv::Rect(95, 95, 18, c.rows)).setTo(255);
        const std::vector<int> changed = changedCells(mask, ipp);
        EXPECT_EQ(changed == std::vector<int>{40}, c.changed) << c.rows << " rows";
        // A wrong cell would also differ from {40}, so the unchanged case must be shown to be
        // empty as well.
        if (!c.changed) {
            EXPECT_TRUE(changed.empty());
        }
    }
}

TEST(StoneColourTest, MeanEqualToTheBlackLevelIsBlack) {
    IppParams ipp;
    // A uniform 134 gives mean 134 * 324 / 289 = 150 with the default grid.
    const cv::Mat grey = blankBoard(134);
    // The exact quotient is 150.2, so equality with the level holds only for a mean taken as a
    // whole number.
    ipp.blackLevel = 150;
    EXPECT_EQ(stoneColour(grey, ipp, 100), StoneColour::Black);
    ipp.blackLevel = 149;
    EXPECT_EQ(stoneColour(grey, ipp, 100), StoneColour::White);
}

struct InferCase {
    const char* name;
    std::vector<int> changed;
    // Runs parallel to changed: colours[i] is the colour read at changed[i].
    std::vector<StoneColour> colours;
    std::optional<StoneColour> previous;
    std::vector<int> expected;
};

TEST(InferMovesTest, Cases) {
    using S = StoneColour;
    // Of two changes, the colour opposite to the previous move comes first: after White, the black
    // stone at 41 precedes the white one at 40. Without that clue, or with two equal colours or
    // three changes, no order is given.
    const InferCase cases[] = {
        {"one change ignores colour", {200}, {S::White}, std::nullopt, {200}},
        {"white then black after black", {40, 41}, {S::White, S::Black}, S::Black, {40, 41}},
        {"white then black after white", {40, 41}, {S::White, S::Black}, S::White, {41, 40}},
        {"same colours", {40, 41}, {S::Black, S::Black}, S::White, {}},
        {"no previous move", {40, 41}, {S::White, S::Black}, std::nullopt, {}},
        {"nothing changed", {}, {}, S::Black, {}},
        {"three changes", {1, 2, 3}, {S::Black, S::White, S::Black}, S::White, {}},
    };
    for (const InferCase& c : cases) {
        EXPECT_EQ(inferMoves(c.changed, c.colours, c.previous), c.expected) << c.name;
    }
}

TEST(WarpBoardTest, OutsideThePhotographIsBlack) {
    IppParams ipp;
    // The photograph covers only the middle of the board image.
    const cv::Mat photo(100, 100, CV_8UC3, cv::Scalar(255, 255, 255));
    // Corners go bottom left, top left, top right, bottom right. They reach 50 pixels beyond the
    // 100-pixel photograph on each side, so the edge of the board image has no source pixels.
    ipp.setCorners({cv::Point2f(-50, 150), cv::Point2f(-50, -50), cv::Point2f(150, -50),
                    cv::Point2f(150, 150)});
    const cv::Mat board = warpBoard(photo, ipp);
    ASSERT_EQ(board.size(), cv::Size(kBoardImageSize, kBoardImageSize));
    EXPECT_EQ(board.at<cv::Vec3b>(5, 5), cv::Vec3b(0, 0, 0));
    EXPECT_EQ(board.at<cv::Vec3b>(342, 342), cv::Vec3b(255, 255, 255));
    // The black fill reads as a black stone, so an intersection outside the photograph is not
    // reported as empty.
    EXPECT_EQ(stoneColour(toGrey(board), ipp, 0), StoneColour::Black);
}

// A board framed up to its outer line: the line lies along the photograph's top edge, two
// pixels of a strip of five. The cells past the edge show the wood beyond the line, as the
// strip inside the edge does, not the line drawn out over them, which reads as black stones.
TEST(WarpBoardTest, PastTheEdgeTheWoodIsCarriedOnNotAnOuterLineAlongIt) {
    cv::Mat photo(400, 400, CV_8UC3, cv::Scalar(150, 190, 210));
    photo.rowRange(0, 2).setTo(cv::Scalar(30, 30, 30));
    IppParams ipp;
    ipp.setCorners({cv::Point2f(20, 360.5f), cv::Point2f(20, 0.5f), cv::Point2f(380, 0.5f), cv::Point2f(380, 360.5f)});
    const cv::Mat board = warpBoard(photo, ipp, OutsidePhoto::NearestEdge);
    // The outer lines lie 36 pixels in, 34 apart.
    const int pastTheLine = 10, onTheLine = 36, betweenTwoColumns = 36 + 34 * 9 + 17;
    EXPECT_EQ(board.at<cv::Vec3b>(pastTheLine, betweenTwoColumns), cv::Vec3b(150, 190, 210));
    EXPECT_EQ(board.at<cv::Vec3b>(onTheLine, betweenTwoColumns), cv::Vec3b(30, 30, 30));
    EXPECT_EQ(board.at<cv::Vec3b>(342, 342), cv::Vec3b(150, 190, 210));
}

TEST(ToGreyTest, WeighsTheFirstChannelAsRed) {
    const cv::Mat blue(1, 1, CV_8UC3, cv::Scalar(255, 0, 0));
    const cv::Mat red(1, 1, CV_8UC3, cv::Scalar(0, 0, 255));
    // OpenCV's usual BGR conversion would exchange these two results.
    EXPECT_EQ(toGrey(blue).at<uchar>(0, 0), 76);  // 0.299 * 255
    EXPECT_EQ(toGrey(red).at<uchar>(0, 0), 29);   // 0.114 * 255
}

TEST(ApplyGammaTest, UsesTheTableOnEveryChannel) {
    IppParams ipp;
    ipp.setGamma(200);
    const cv::Mat board(2, 2, CV_8UC3, cv::Scalar(64, 128, 255));
    const cv::Mat corrected = applyGamma(board, ipp);
    // Gamma 200 acts as the exponent 1/2: 255 * sqrt(64 / 255) = 127.7, stored as 128, and 128
    // becomes 181 likewise; 255 stays.
    EXPECT_EQ(corrected.at<cv::Vec3b>(1, 1), cv::Vec3b(128, 181, 255));
}

TEST(LoadPhotoTest, ReadsColourAndGivesEmptyOnBadInput) {
    const testing_support::TempFolder temp("load");
    const std::filesystem::path& folder = temp.path();
    cv::imwrite((folder / "ok.jpg").string(), cv::Mat(30, 40, CV_8UC1, cv::Scalar(90)));
    // The unnamed stream closes at the end of the statement, so the text is on disk before
    // loadPhoto reads it.
    std::ofstream(folder / "corrupt.jpg") << "not a jpeg at all";
    const cv::Mat ok = loadPhoto(folder, "ok.jpg");
    EXPECT_EQ(ok.type(), CV_8UC3);
    EXPECT_EQ(ok.size(), cv::Size(40, 30));
    EXPECT_TRUE(loadPhoto(folder, "corrupt.jpg").empty());
    EXPECT_TRUE(loadPhoto(folder, "missing.jpg").empty());
    for (const char* escape : {"../ok.jpg", "/etc/passwd", "..", "", "sub/ok.jpg"}) {
        EXPECT_TRUE(loadPhoto(folder, escape).empty()) << escape;
    }
}

// A file named as a photograph but of another format is refused without its decoder: a
// DICOM reader asserted, and the program aborted, on a damaged file with the DICOM mark 128
// bytes in. A PNG named as a JPEG is still read.
TEST(LoadPhotoTest, OnlyAJpegOrAPngIsDecoded) {
    const testing_support::TempFolder temp("load-photo-format");
    const std::filesystem::path& folder = temp.path();
    std::string dicom(128, '\0');
    dicom += "DICM";
    dicom += std::string("\x02\x00\x10\x00\x55\x49\x04\x00\x31\x2e", 10);
    std::ofstream(folder / "dicom.jpg", std::ios::binary) << dicom;
    EXPECT_TRUE(loadPhoto(folder, "dicom.jpg").empty());
    std::vector<uchar> png;
    cv::imencode(".png", cv::Mat(30, 40, CV_8UC3, cv::Scalar(90, 120, 150)), png);
    std::ofstream(folder / "png.jpg", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    EXPECT_EQ(loadPhoto(folder, "png.jpg").size(), cv::Size(40, 30));
}

// A small JPEG whose frame header claims width x height.
std::vector<uchar> jpegClaiming(int width, int height) {
    std::vector<uchar> bytes;
    cv::imencode(".jpg", cv::Mat(16, 16, CV_8UC3, cv::Scalar(90, 120, 150)), bytes);
    // The search starts after the two-byte start marker, and the bound keeps the write at i + 8
    // inside the buffer. Height comes before width, high byte first: 30000 is stored as 0x75,
    // 0x30.
    for (size_t i = 2; i + 9 < bytes.size(); ++i) {
        if (bytes[i] == 0xFF && (bytes[i + 1] == 0xC0 || bytes[i + 1] == 0xC2)) {  // start of frame
            bytes[i + 5] = static_cast<uchar>(height >> 8);
            bytes[i + 6] = static_cast<uchar>(height & 0xFF);
            bytes[i + 7] = static_cast<uchar>(width >> 8);
            bytes[i + 8] = static_cast<uchar>(width & 0xFF);
            break;
        }
    }
    return bytes;
}

long peakKilobytes() {
    // ru_maxrss is a high-water mark, in kilobytes on Linux. It does not fall when memory is
    // freed, so a difference shows only growth beyond the earlier peak.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

TEST(LoadPhotoTest, AHugeClaimedSizeIsRefusedBeforeDecoding) {
    const testing_support::TempFolder temp("huge");
    const std::vector<uchar> huge = jpegClaiming(30000, 30000);
    std::ofstream(temp.path() / "huge.jpg", std::ios::binary).write(reinterpret_cast<const char*>(huge.data()),
                                                                   static_cast<std::streamsize>(huge.size()));
    // Taken after the file is written, so that only the loading can raise the peak.
    const long before = peakKilobytes();
    EXPECT_TRUE(loadPhoto(temp.path(), "huge.jpg").empty());
    // Decoding would have taken 2.7 GB for the pixels alone.
    EXPECT_LT(peakKilobytes() - before, 500 * 1024);
}

}  // namespace
}  // namespace kivo
