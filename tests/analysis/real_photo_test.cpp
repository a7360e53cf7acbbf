// The pipeline on photographs of real boards with hand-labelled corners and stones.
#include <gtest/gtest.h>

#include "analysis/board_image.h"
#include "support/real_photo_labels.h"
#include "support/test_paths.h"

namespace kivo {
namespace {

class RealPhotoTest : public testing::TestWithParam<const char*> {};

TEST_P(RealPhotoTest, StonesReadTheirColour) {
    // The photographs lie outside the repository, so a checkout without them skips the test
    // instead of failing it.
    if (!std::filesystem::exists(testing_support::realPhotosDir())) {
        GTEST_SKIP() << "no real photographs beside the repository";
    }
    const testing_support::LabelledPhoto labels = testing_support::readLabels(GetParam());
    // The loops below index 19 rows without a check, so a wrong row count must stop the test here.
    ASSERT_EQ(labels.rows.size(), 19u);
    IppParams ipp;
    ipp.setCorners(labels.corners);
    const cv::Mat photo = loadPhoto(testing_support::realPhotosDir(), labels.fileName);
    ASSERT_FALSE(photo.empty());
    const cv::Mat grey = greyBoardOf(photo, ipp);
    int stones = 0;
    for (int row = 0; row < 19; ++row) {
        for (int col = 0; col < 19; ++col) {
            // The labels put one character between neighbouring points, so column 3 is at position
            // 6 and a row needs at least 37 characters.
            const char stone = labels.rows[static_cast<size_t>(row)][static_cast<size_t>(col * 2)];
            // Empty points are not judged here, only stones.
            if (stone == '.') continue;
            ++stones;
            const StoneColour expected = stone == 'B' ? StoneColour::Black : StoneColour::White;
            EXPECT_EQ(stoneColour(grey, ipp, row * 19 + col), expected)
                << "row " << row << " column " << col;
        }
    }
    // Labels without a single stone would otherwise pass with nothing compared.
    EXPECT_GT(stones, 0);
}

INSTANTIATE_TEST_SUITE_P(WellLit, RealPhotoTest,
                         testing::Values("stones_overhead.jpg", "few_stones_overhead.jpeg",
                                         "few_stones_glare.jpg"));

}  // namespace
}  // namespace kivo
