// Decoding only the board's part of a photograph must give the straightening the very pixels
// a full decode gives, for every JPEG layout a camera or an editor writes, and fall back to a
// full decode wherever that is not assured.
#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include <opencv2/imgcodecs.hpp>

#include "analysis/board_image.h"
#include "analysis/exif_orientation.h"
#include "analysis/jpeg_part_decoder.h"
#include "analysis/photo_header.h"
#include "analysis/photo_loader.h"
#include "render/jpeg_writer.h"
#include "render/photo_series.h"
#include "support/test_paths.h"

namespace kivo {
namespace {

using render::JpegLayout;
using testing_support::TempFolder;

// The C++ standard fixes the sequence std::mt19937 gives for a seed, and a plain modulo, unlike a
// standard distribution, is the same in every library, so each run renders the same stones. Rolls
// 0 to 2 give black, 3 to 5 white and 6 to 9 an empty point.
render::Position midGamePosition() {
    render::Position position = render::emptyPosition();
    std::mt19937 random(11);
    for (int k = 0; k < kIntersections; ++k) {
        const unsigned roll = random() % 10;
        position[static_cast<size_t>(k)] = roll < 3 ? 'B' : roll < 6 ? 'W' : '.';
    }
    return position;
}

// One way of writing the test JPEG. decodesPart is only half of what the test expects of
// isWhole(): the framing has its say too.
struct LayoutCase {
    const char* name;
    JpegLayout layout;
    bool decodesPart;  // false where the full decode must be taken
};

// Starts from the default layout, so a case states only what differs from it.
JpegLayout layoutWith(const std::function<void(JpegLayout&)>& change) {
    JpegLayout layout;
    change(layout);
    return layout;
}

// Orientation 1 means upright, so the part decode still applies. With 6 and 3 the picture is
// turned after decoding, and a rectangle of the turned picture is not the same rectangle of the
// stored one.
std::vector<LayoutCase> layoutCases() {
    return {
        {"4:2:0", JpegLayout{}, true},
        {"4:2:2", layoutWith([](JpegLayout& l) { render::setSampling(l, "422"); }), true},
        {"4:4:4", layoutWith([](JpegLayout& l) { render::setSampling(l, "444"); }), true},
        {"restart markers", layoutWith([](JpegLayout& l) { l.restartRows = 1; }), true},
        {"progressive", layoutWith([](JpegLayout& l) { l.progressive = true; }), true},
        {"arithmetic", layoutWith([](JpegLayout& l) { l.arithmetic = true; }), true},
        {"greyscale", layoutWith([](JpegLayout& l) { l.grey = true; }), true},
        {"orientation normal", layoutWith([](JpegLayout& l) { l.orientation = 1; }), true},
        {"orientation 90", layoutWith([](JpegLayout& l) { l.orientation = 6; }), false},
        {"orientation 180", layoutWith([](JpegLayout& l) { l.orientation = 3; }), false},
    };
}

// The two ASSERTs guard absdiff, which needs equal sizes and types. They leave only this helper,
// so the calling test goes on to its next case.
void expectSamePixels(const cv::Mat& expected, const cv::Mat& actual, const std::string& label) {
    ASSERT_EQ(expected.size(), actual.size()) << label;
    ASSERT_EQ(expected.type(), actual.type()) << label;
    cv::Mat difference;
    cv::absdiff(expected, actual, difference);
    // countNonZero takes a single channel; reshape(1) lays the three channels side by side, so the
    // count is of bytes, not pixels.
    const int differing = cv::countNonZero(difference.reshape(1));
    EXPECT_EQ(differing, 0) << label << ": " << differing << " bytes differ";
}

TEST(PartialDecodeTest, StraightenedBoardsAreIdenticalForEveryLayoutFramingAndSize) {
    TempFolder folder("kivo-partial");
    const render::Position position = midGamePosition();
    // 1600 x 1200 divides evenly into 16-pixel blocks (100 by 75); 2001 x 1501 leaves 1 column and
    // 13 rows over, so the cut blocks at the right and bottom edges are met as well.
    for (const cv::Size size : {cv::Size(1600, 1200), cv::Size(2001, 1501)}) {
        for (const std::string framing : {"centred", "corner", "filling"}) {
            render::RenderOptions options = render::defaultOptions(size, 3);
            // The same corners draw the board and set the transform below, so the part asked for
            // is where the board really lies.
            options.corners = render::framedCorners(*render::framingNamed(framing), size);
            const cv::Mat photo = render::renderPhoto(position, options);
            IppParams ipp;
            ipp.setCorners(options.corners);
            for (const LayoutCase& c : layoutCases()) {
                const std::string label = c.name + std::string(", ") + framing + ", " +
                                          std::to_string(size.width) + "x" + std::to_string(size.height);
                // Each layout overwrites the same file, so both loads below must come before the
                // next round.
                render::writeJpeg(folder.path() / "photo.jpg", photo, c.layout);
                const cv::Mat whole = loadPhoto(folder.path(), "photo.jpg");
                ASSERT_FALSE(whole.empty()) << label;
                const PartialPhoto part = loadPhotoPart(folder.path(), "photo.jpg", ipp.transform);
                ASSERT_FALSE(part.empty()) << label;
                // "filling" needs nearly the whole frame, which is decoded whole.
                EXPECT_EQ(part.isWhole(), !c.decodesPart || framing == "filling") << label;
                // part.decoded is a rectangle in the whole photograph's coordinates, and part(...)
                // is indexed in them too. Comparing the raw pixels before the straightened boards
                // shows whether a difference comes from the decoding or from the warp.
                expectSamePixels(whole(part.decoded), part(part.decoded), label + ", decoded part");
                expectSamePixels(warpBoard(whole, ipp), warpBoard(part, ipp), label + ", board");
            }
        }
    }
}

// Calls the decoder directly, without the footprint or the loader's choice, so the rectangles fall
// anywhere against the blocks and the shared colour samples.
TEST(PartialDecodeTest, AnyRectangleMatchesTheFullDecode) {
    TempFolder folder("kivo-partial-rects");
    render::RenderOptions options = render::defaultOptions(cv::Size(1203, 907), 5);
    const cv::Mat photo = render::renderPhoto(midGamePosition(), options);
    std::mt19937 random(3);
    for (const char* sampling : {"420", "422", "444"}) {
        JpegLayout layout;
        render::setSampling(layout, sampling);
        layout.restartRows = 2;
        render::writeJpeg(folder.path() / "photo.jpg", photo, layout);
        // The reference comes straight from OpenCV, not from the project's own loader.
        const cv::Mat whole = cv::imread((folder.path() / "photo.jpg").string(), cv::IMREAD_COLOR);
        for (int trial = 0; trial < 40; ++trial) {
            const int x = static_cast<int>(random() % 1100), y = static_cast<int>(random() % 800);
            // Width and height take at most about half of what is left beyond x and y, so the
            // rectangle stays inside the frame and is never nearly the whole of it. At x = 0 the
            // widest is 1 + 1202 / 2 = 602 of 1203.
            const int width = 1 + static_cast<int>(random() % (1203 - x)) / 2;
            const int height = 1 + static_cast<int>(random() % (907 - y)) / 2;
            const cv::Rect needed(x, y, width, height);
            const std::optional<PartialPhoto> part = decodeJpegPart(folder.path() / "photo.jpg", needed);
            ASSERT_TRUE(part) << sampling << " " << needed;
            // The result covers exactly the rectangle asked for, not one widened to block borders.
            EXPECT_EQ(part->decoded, needed);
            expectSamePixels(whole(needed), (*part)(needed), std::string(sampling) + " " +
                                                                    std::to_string(x) + "," + std::to_string(y));
        }
    }
}

TEST(PartialDecodeTest, WhatCannotBeDecodedInPartFallsBackToTheWholePhotograph) {
    TempFolder folder("kivo-partial-fallback");
    const cv::Size size(1600, 1200);
    const cv::Mat photo = render::renderPhoto(midGamePosition(), render::defaultOptions(size, 2));
    IppParams ipp;
    ipp.setCorners(render::defaultCorners(size));
    render::writeJpeg(folder.path() / "good.jpg", photo, JpegLayout{});
    const std::string bytes = testing_support::readText(folder.path() / "good.jpg");
    // Cut off in the middle of the board: the decoder warns, and the photograph is refused
    // whole and in part alike rather than read with grey rows.
    std::ofstream(folder.path() / "cut.jpg", std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    cv::imwrite((folder.path() / "lossless.png").string(), photo);
    // Well inside the frame and a twelfth of its area, so the two refusals that follow come from
    // the files and not from the rectangle.
    const cv::Rect middle(600, 400, 400, 400);
    EXPECT_FALSE(decodeJpegPart(folder.path() / "cut.jpg", middle));
    EXPECT_FALSE(decodeJpegPart(folder.path() / "lossless.png", middle));
    // A rectangle that is the whole frame leaves nothing to save, and is refused although the file
    // is good.
    EXPECT_FALSE(decodeJpegPart(folder.path() / "good.jpg", cv::Rect(0, 0, 1600, 1200)));
    // Reaches to 1700 x 1300 in a frame of 1600 x 1200: refused, not clipped.
    EXPECT_FALSE(decodeJpegPart(folder.path() / "good.jpg", cv::Rect(1500, 1100, 200, 200)));
    EXPECT_TRUE(loadPhoto(folder.path(), "cut.jpg").empty());
    EXPECT_TRUE(loadPhotoPart(folder.path(), "cut.jpg", ipp.transform).empty());
    const PartialPhoto png = loadPhotoPart(folder.path(), "lossless.png", ipp.transform);
    // Checked first because pixels can be compared with the full photograph only when nothing was
    // left out.
    ASSERT_TRUE(png.isWhole());
    expectSamePixels(loadPhoto(folder.path(), "lossless.png"), png.pixels, "lossless.png");
    // Asked for, every photograph is decoded whole.
    EXPECT_FALSE(loadPhotoPart(folder.path(), "good.jpg", ipp.transform).isWhole());
    // The same file and transform were decoded in part just above, so the variable alone makes the
    // difference. It belongs to the whole process and is removed right after the call, or later
    // tests would decode whole too.
    setenv("KIVO_DECODE_WHOLE", "1", 1);
    const PartialPhoto asked = loadPhotoPart(folder.path(), "good.jpg", ipp.transform);
    unsetenv("KIVO_DECODE_WHOLE");
    EXPECT_TRUE(asked.isWhole());
    EXPECT_TRUE(loadPhotoPart(folder.path(), "missing.jpg", ipp.transform).empty());
    EXPECT_TRUE(loadPhotoPart(folder.path(), "../good.jpg", ipp.transform).empty());
}

TEST(BoardFootprintTest, StraighteningReadsNothingOutsideTheFootprint) {
    const cv::Size size(1600, 1200);
    cv::Mat photo(size, CV_8UC3);
    // Noise, so that a pixel read from the wrong place almost surely has another value; a plain
    // picture would hide it.
    cv::randu(photo, 0, 256);
    struct Case {
        const char* name;
        std::array<cv::Point2f, 4> corners;
    };
    // Corners run from the lower left by way of the upper left and upper right to the lower right,
    // the order setCorners is given throughout.
    const Case cases[] = {
        {"centred", render::defaultCorners(size)},
        {"corner", render::framedCorners(render::Framing::Corner, size)},
        {"strong perspective", {cv::Point2f(100, 1150), cv::Point2f(500, 200), cv::Point2f(1100, 210),
                                cv::Point2f(1550, 1180)}},
        {"rotated", {cv::Point2f(300, 900), cv::Point2f(500, 150), cv::Point2f(1250, 350),
                     cv::Point2f(1050, 1100)}},
        {"past the edges", {cv::Point2f(-40, 1230), cv::Point2f(-30, -20), cv::Point2f(1630, -35),
                            cv::Point2f(1640, 1225)}},
    };
    for (const Case& c : cases) {
        IppParams ipp;
        ipp.setCorners(c.corners);
        const std::optional<cv::Rect> footprint = boardFootprint(ipp.transform, size);
        ASSERT_TRUE(footprint) << c.name;
        // Intersecting with the frame changes nothing, so the footprint lies inside the photograph
        // even when the corners do not.
        EXPECT_EQ(*footprint & cv::Rect(cv::Point(), size), *footprint) << c.name;
        // A frame that ends with the footprint, and holds anything outside it, gives the same board.
        cv::Mat scrambled(footprint->br().y, footprint->br().x, CV_8UC3, cv::Scalar(7, 201, 93));
        // The footprint keeps its place in the smaller frame, so the same transform fits both. A
        // read to its left or above meets the flat filler, and one past its right or lower side
        // meets the end of the frame.
        photo(*footprint).copyTo(scrambled(*footprint));
        expectSamePixels(warpBoard(photo, ipp), warpBoard(scrambled, ipp), c.name);
        const OutsidePhoto carriedOn = OutsidePhoto::NearestEdge;
        // Carrying the edge on depends on where the frame ends, so this also fails if the
        // footprint stops short of an edge the board reaches past.
        expectSamePixels(warpBoard(photo, ipp, carriedOn), warpBoard(scrambled, ipp, carriedOn),
                         std::string(c.name) + ", the edge carried on");
        // And the footprint is tight: a small board leaves most of the photograph out.
        if (std::string(c.name) == "corner") {
            EXPECT_LT(footprint->area(), size.area() / 3);
        }
    }
}

TEST(BoardFootprintTest, UnboundedOrMissingBoardsNeedTheWholePhotograph) {
    const cv::Size size(1600, 1200);
    EXPECT_FALSE(boardFootprint(cv::Mat(), size));
    // The third row is zero as well, so every point would be divided by zero.
    EXPECT_FALSE(boardFootprint(cv::Mat::zeros(3, 3, CV_64F), size));
    // The horizon crosses the board: one corner maps from behind the camera.
    cv::Mat crossing = (cv::Mat_<double>(3, 3) << 1, 0, 0, 0, 1, 0, 0.002, 0, -1);
    // The divisor is 0.002 * x - 1: -1 at x = 0, zero at x = 500 and positive beyond. Points near
    // the zero run off to infinity, so no rectangle can hold the board.
    EXPECT_FALSE(boardFootprint(crossing, size));
    // The board lies wholly outside the photograph.
    cv::Mat away = (cv::Mat_<double>(3, 3) << 1, 0, -5000, 0, 1, 0, 0, 0, 1);
    // A shift of 5000 pixels is over three times the photograph's width, so nothing is left after
    // clipping to it.
    EXPECT_FALSE(boardFootprint(away, size));
}

TEST(ExifOrientationTest, ReadsTheTagInEitherByteOrderAndRefusesBrokenBlocks) {
    // Builds a 40-byte block: 6 bytes of Exif mark, an 8-byte TIFF header, a 2-byte entry count
    // and two entries of 12 bytes. The cuts below rely on these sizes.
    auto block = [](bool bigEndian, unsigned type, unsigned value) {
        std::vector<unsigned char> b = {'E', 'x', 'i', 'f', 0, 0};
        auto add16 = [&](unsigned v) {
            const auto high = static_cast<unsigned char>(v >> 8), low = static_cast<unsigned char>(v);
            b.insert(b.end(), {bigEndian ? high : low, bigEndian ? low : high});
        };
        b.insert(b.end(), bigEndian ? std::initializer_list<unsigned char>{'M', 'M'}
                                    : std::initializer_list<unsigned char>{'I', 'I'});
        add16(42);
        // The 32-bit offset 8 is written as two halves, whose order follows the byte order. It
        // counts from the II or MM mark, so the directory starts at byte 14 of the block.
        add16(bigEndian ? 0 : 8), add16(bigEndian ? 8 : 0);
        add16(2);  // two entries: something else, then the orientation
        add16(0x010F), add16(2), add16(0), add16(1), add16(0), add16(0);
        // A 16-bit value sits in the first two bytes of the four-byte value field in either byte
        // order, so the padding comes after it in both.
        add16(0x0112), add16(type), add16(bigEndian ? 0 : 1), add16(bigEndian ? 1 : 0), add16(value), add16(0);
        return b;
    };
    struct Case {
        const char* name;
        std::vector<unsigned char> data;
        std::optional<int> expected;
    };
    std::vector<unsigned char> valueCut = block(false, 3, 6);
    // 32 bytes stay: the second entry keeps its tag and type but loses its count and value.
    valueCut.resize(valueCut.size() - 8);
    std::vector<unsigned char> entryCut = block(false, 3, 6);
    // 24 bytes stay, which end inside the first entry, so the orientation entry is gone
    // altogether.
    entryCut.resize(entryCut.size() - 16);
    std::vector<unsigned char> wrongMagic = block(false, 3, 6);
    // Byte 8 is the low byte of the 42 after the 6-byte mark and the two order letters.
    wrongMagic[8] = 41;
    // 0 stands for an orientation entry that was found but has no usable value, such as 9 where
    // EXIF allows 1 to 8; nullopt for a block that cannot be followed as far as that entry.
    const Case cases[] = {
        {"little-endian 6", block(false, 3, 6), 6},
        {"big-endian 8", block(true, 3, 8), 8},
        {"normal", block(false, 3, 1), 1},
        {"wrong type", block(false, 4, 6), 0},
        {"out of range", block(false, 3, 9), 0},
        {"value cut off", valueCut, 0},
        {"entry cut off", entryCut, std::nullopt},
        {"not TIFF", wrongMagic, std::nullopt},
        {"too short", std::vector<unsigned char>{'E', 'x', 'i', 'f', 0, 0, 'I', 'I'}, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(exifOrientation(c.data.data(), c.data.size()), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace kivo

namespace kivo {
namespace {

// The size read from the header is the size the decoder gives: turned by EXIF, past fill
// bytes before a marker; a file cut short is told apart from a whole one with data after it.
TEST(PhotoHeaderTest, TheClaimedSizeIsTheDecodedOne) {
    TempFolder folder("kivo-photo-header");
    const cv::Mat photo = render::renderPhoto(midGamePosition(), render::defaultOptions(cv::Size(480, 360), 2));
    // 6 and 8 are quarter turns, which swap width and height; the picture is not square, so a swap
    // left out would show. 3 is a half turn and keeps them.
    for (const int orientation : {0, 1, 3, 6, 8}) {
        JpegLayout layout;
        layout.orientation = orientation;
        const std::string name = "o" + std::to_string(orientation) + ".jpg";
        render::writeJpeg(folder.path() / name, photo, layout);
        EXPECT_EQ(claimedPhotoSize(folder.path() / name), loadPhoto(folder.path(), name).size()) << orientation;
    }
    std::string filled = testing_support::readText(folder.path() / "o6.jpg");
    // A fill byte before every marker of the header, segment by segment.
    for (size_t at = 2; at + 3 < filled.size() && static_cast<unsigned char>(filled[at + 1]) != 0xDA;) {
        // The two bytes after a marker give the segment's length, high byte first, counting
        // themselves but not the marker. The casts matter where char is signed. The loop ends at
        // 0xDA, the start of the scan, after which come coded data.
        const size_t length = static_cast<unsigned char>(filled[at + 2]) << 8 | static_cast<unsigned char>(filled[at + 3]);
        filled.insert(at, "\xFF");
        // One fill byte, two marker bytes and the segment: a segment of length 16 at 2 puts the
        // next marker at 21 in the lengthened string.
        at += 3 + length;
    }
    std::ofstream(folder.path() / "filled.jpg", std::ios::binary) << filled;
    // Shows that the decoder accepts the fill bytes, so the header reader has to as well.
    ASSERT_FALSE(loadPhoto(folder.path(), "filled.jpg").empty());
    EXPECT_EQ(claimedPhotoSize(folder.path() / "filled.jpg"), photo.size());

    const std::string whole = testing_support::readText(folder.path() / "o1.jpg");
    // The end marker is now 5000 bytes before the end of the file, so looking at the last two
    // bytes would not find it.
    std::ofstream(folder.path() / "appended.jpg", std::ios::binary) << whole << std::string(5000, '\x42');
    // The end marker is two bytes long, so taking three off removes it.
    std::ofstream(folder.path() / "cut.jpg", std::ios::binary) << whole.substr(0, whole.size() - 3);
    EXPECT_TRUE(jpegIsComplete(folder.path() / "o1.jpg"));
    EXPECT_TRUE(jpegIsComplete(folder.path() / "appended.jpg"));
    EXPECT_FALSE(jpegIsComplete(folder.path() / "cut.jpg"));
    // Only 327,670 pixels, yet refused: the limit holds for each side, not just for the area. The
    // next check shows that the limit itself is still allowed.
    EXPECT_FALSE(photoSizeAllowed(cv::Size(32767, 10)));
    EXPECT_TRUE(photoSizeAllowed(cv::Size(kMaxPhotoSide, 10)));
}

}  // namespace
}  // namespace kivo
