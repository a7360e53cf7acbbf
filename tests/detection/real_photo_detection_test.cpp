// The board finder on photographs of real boards against their hand-labelled corners.
#include <gtest/gtest.h>

#include <fstream>

#include "analysis/board_image.h"
#include "detection/board_detection.h"
#include "detection/corner_error.h"
#include "support/real_photo_labels.h"
#include "support/test_paths.h"

namespace kivo {
namespace {

struct RealCase {
    const char* fileName;
    // A corner whose label is known to miss the grid, and by how much it may then differ.
    int mislabelledCorner = -1;
    double mislabelledBy = 0.0;
    // A webcam low beside the board, its two ways of lines barely apart enough, is found in
    // some lights and not in others.
    bool foundUnderAnyLamp = true;
};

void PrintTo(const RealCase& c, std::ostream* out) { *out << c.fileName; }

// The board on a labelled photograph, each of its colours' light scaled by light (blue,
// green, red), lies on the labels.
void expectFoundOnTheLabels(const RealCase& c, const cv::Scalar& light) {
    const testing_support::LabelledPhoto labels = testing_support::readLabels(c.fileName);
    cv::Mat photo = loadPhoto(testing_support::realPhotosDir(), labels.fileName);
    ASSERT_FALSE(photo.empty());
    cv::multiply(photo, light, photo);
    const std::optional<DetectedBoard> board = detectBoardCorners(photo);
    ASSERT_TRUE(board.has_value());
    const std::array<double, 4> errors = testing_support::cornerErrors(board->corners, labels.corners);
    for (int k = 0; k < 4; ++k) {
        const double allowed = k == c.mislabelledCorner ? c.mislabelledBy : 0.25;
        EXPECT_LT(errors[static_cast<size_t>(k)], allowed)
            << "corner " << k << " found " << board->corners[static_cast<size_t>(k)] << ", the labels "
            << cv::Mat(std::vector<cv::Point2f>(labels.corners.begin(), labels.corners.end())).t();
    }
    EXPECT_GT(board->confidence, 0.5);
}

class RealPhotoDetectionTest : public testing::TestWithParam<RealCase> {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(testing_support::realPhotosDir())) GTEST_SKIP() << "no real photographs beside the repository";
    }
};

TEST_P(RealPhotoDetectionTest, CornersLieWithinAQuarterSpacing) { expectFoundOnTheLabels(GetParam(), {1.0, 1.0, 1.0}); }

// The same rooms with a third of the light: the few grey levels left between the lines and
// the wood still show them.
TEST_P(RealPhotoDetectionTest, ADimRoomLeavesTheCornersWhereTheyAre) { expectFoundOnTheLabels(GetParam(), {0.3, 0.3, 0.3}); }

// Under blue, green, pink and orange lamps: the channels lit less keep the lines too.
TEST_P(RealPhotoDetectionTest, ATintedLampLeavesTheCornersWhereTheyAre) {
    if (!GetParam().foundUnderAnyLamp) GTEST_SKIP() << GetParam().fileName << " is found in some lights only";
    for (const cv::Scalar& lamp : {cv::Scalar(1.25, 0.8, 0.45), cv::Scalar(0.55, 1.2, 0.6), cv::Scalar(1.0, 0.55, 1.2),
                                   cv::Scalar(0.35, 0.8, 1.25)}) {
        SCOPED_TRACE(testing::Message() << "lamp " << lamp);
        expectFoundOnTheLabels(GetParam(), lamp);
    }
}

INSTANTIATE_TEST_SUITE_P(
    TopLevel, RealPhotoDetectionTest,
    testing::Values(
        // The bottom-left label sits on the marker beside the board's corner, a spacing
        // below the last row, which runs on to the bottom-right label through the found corner.
        RealCase{"empty_angled.jpeg", 0, 1.25, false}, RealCase{"empty_overhead.jpeg"}, RealCase{"few_stones_glare.jpg"},
        RealCase{"few_stones_overhead.jpeg"}, RealCase{"laser_empty_board.jpg"}, RealCase{"laser_empty_board_2.jpg"},
        RealCase{"stones_overhead.jpg"}));

// The corner boxes drawn on one photograph of the roboflow set: centre and size in pixels.
struct CornerBox {
    cv::Point2f centre;
    cv::Size2f size;
    bool holds(cv::Point2f point) const {
        return std::abs(point.x - centre.x) <= size.width / 2 && std::abs(point.y - centre.y) <= size.height / 2;
    }
};

// "class cx cy w h" per line, as shares of the photograph's sides.
std::vector<CornerBox> readCornerBoxes(const std::filesystem::path& labels, cv::Size photo) {
    std::ifstream in(labels);
    std::vector<CornerBox> boxes;
    int kind = 0;
    float cx = 0, cy = 0, w = 0, h = 0;
    while (in >> kind >> cx >> cy >> w >> h) {
        boxes.push_back({{cx * photo.width, cy * photo.height}, {w * photo.width, h * photo.height}});
    }
    return boxes;
}

struct RoboflowCase {
    const char* room;
    cv::Scalar light;  // blue, green and red, as shares of the photographs' own
};

void PrintTo(const RoboflowCase& c, std::ostream* out) { *out << c.room; }

class RoboflowDetectionTest : public testing::TestWithParam<RoboflowCase> {};

// Ninety phone and webcam photographs of real boards, mostly in mid or late game, some with
// hands over them: a board found is found within the boxes drawn on its corners, or not
// reported at all. A wrong board is the one result that must not happen. In a dim room,
// with a third of the light, and under coloured lamps, nearly as many are found.
TEST_P(RoboflowDetectionTest, EveryBoardFoundLiesInItsCornerBoxes) {
    const std::filesystem::path root = testing_support::sharedDir() / "photos" / "real-boards" / "roboflow-corners";
    if (!std::filesystem::exists(root)) GTEST_SKIP() << "no roboflow photographs beside the repository";
    int photos = 0, found = 0;
    for (const auto& item : std::filesystem::directory_iterator(root / "images")) {
        const cv::Mat asTaken = loadPhoto(root / "images", item.path().filename().string());
        ASSERT_FALSE(asTaken.empty()) << item.path();
        cv::Mat photo;
        cv::multiply(asTaken, GetParam().light, photo);
        ++photos;
        const std::optional<DetectedBoard> board = detectBoardCorners(photo);
        if (!board) continue;
        ++found;
        // Another light finds the same board or none: a grid a line off, or leaning, is wrong
        // even where the coarse boxes hold it.
        if (GetParam().light != cv::Scalar(1.0, 1.0, 1.0)) {
            if (const std::optional<DetectedBoard> inOwnLight = detectBoardCorners(asTaken)) {
                EXPECT_LT(testing_support::worstCornerError(board->corners, inOwnLight->corners), 0.5)
                    << item.path().filename() << " (confidence " << board->confidence << ")";
            }
        }
        const std::vector<CornerBox> boxes =
            readCornerBoxes(root / "labels" / item.path().filename().replace_extension(".txt"), photo.size());
        ASSERT_EQ(boxes.size(), 4u) << item.path();
        for (const cv::Point2f& corner : board->corners) {
            EXPECT_TRUE(std::any_of(boxes.begin(), boxes.end(), [&](const CornerBox& box) { return box.holds(corner); }))
                << item.path().filename() << ": corner " << corner << " lies in no box (confidence "
                << board->confidence << ")";
        }
    }
    EXPECT_EQ(photos, 90);
    // 89 were found in their own light, 88 or 89 in the other rooms when this was written;
    // the rest are reported as no board.
    EXPECT_GE(found, 80);
}

INSTANTIATE_TEST_SUITE_P(Rooms, RoboflowDetectionTest,
                         testing::Values(RoboflowCase{"asTaken", {1.0, 1.0, 1.0}}, RoboflowCase{"dim", {0.3, 0.3, 0.3}},
                                         RoboflowCase{"blueLamp", {1.1, 0.65, 0.35}}, RoboflowCase{"greenLamp", {0.4, 1.05, 0.45}},
                                         RoboflowCase{"pinkLamp", {0.8, 0.45, 1.15}}, RoboflowCase{"orangeLamp", {0.25, 0.7, 1.2}}),
                         [](const testing::TestParamInfo<RoboflowCase>& param) { return std::string(param.param.room); });

// A crowded board filling a phone's square photograph, seen from above: the rows' comb
// settles at half their spacing over the board's top half, and the grid it gives finds its
// lines of one parity only. Fitted again at twice that spacing, the grid is the board's.
TEST(RoboflowPhotoTest, ACrowdedBoardWhoseRowsCombAtHalfTheirSpacingIsFound) {
    const std::filesystem::path root = testing_support::sharedDir() / "photos" / "real-boards" / "roboflow-corners";
    if (!std::filesystem::exists(root)) GTEST_SKIP() << "no roboflow photographs beside the repository";
    const cv::Mat photo = loadPhoto(root / "images", "41.jpg");
    ASSERT_FALSE(photo.empty());
    const std::optional<DetectedBoard> board = detectBoardCorners(photo);
    ASSERT_TRUE(board.has_value());
    const std::vector<CornerBox> boxes = readCornerBoxes(root / "labels" / "41.txt", photo.size());
    ASSERT_EQ(boxes.size(), 4u);
    for (const cv::Point2f& corner : board->corners) {
        EXPECT_TRUE(std::any_of(boxes.begin(), boxes.end(), [&](const CornerBox& box) { return box.holds(corner); }))
            << "corner " << corner << " lies in no box (confidence " << board->confidence << ")";
    }
}

}  // namespace
}  // namespace kivo
