// The board finder on photographs of real boards against their hand-labelled corners.
#include <gtest/gtest.h>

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
};

void PrintTo(const RealCase& c, std::ostream* out) { *out << c.fileName; }

class RealPhotoDetectionTest : public testing::TestWithParam<RealCase> {};

TEST_P(RealPhotoDetectionTest, CornersLieWithinAQuarterSpacing) {
    if (!std::filesystem::exists(testing_support::realPhotosDir())) {
        GTEST_SKIP() << "no real photographs beside the repository";
    }
    const testing_support::LabelledPhoto labels = testing_support::readLabels(GetParam().fileName);
    const cv::Mat photo = loadPhoto(testing_support::realPhotosDir(), labels.fileName);
    ASSERT_FALSE(photo.empty());
    const std::optional<DetectedBoard> board = detectBoardCorners(photo);
    ASSERT_TRUE(board.has_value());
    const std::array<double, 4> errors = testing_support::cornerErrors(board->corners, labels.corners);
    for (int k = 0; k < 4; ++k) {
        const double allowed = k == GetParam().mislabelledCorner ? GetParam().mislabelledBy : 0.25;
        EXPECT_LT(errors[static_cast<size_t>(k)], allowed)
            << "corner " << k << " found " << board->corners[static_cast<size_t>(k)] << ", the labels "
            << cv::Mat(std::vector<cv::Point2f>(labels.corners.begin(), labels.corners.end())).t();
    }
    EXPECT_GT(board->confidence, 0.5);
}

INSTANTIATE_TEST_SUITE_P(
    TopLevel, RealPhotoDetectionTest,
    testing::Values(
        // The bottom-left label sits on the marker beside the board's corner, a spacing
        // below the last row, which runs on to the bottom-right label through the found corner.
        RealCase{"empty_angled.jpeg", 0, 1.25}, RealCase{"empty_overhead.jpeg"}, RealCase{"few_stones_glare.jpg"},
        RealCase{"few_stones_overhead.jpeg"}, RealCase{"laser_empty_board.jpg"}, RealCase{"laser_empty_board_2.jpg"},
        RealCase{"stones_overhead.jpg"}));

}  // namespace
}  // namespace kivo
