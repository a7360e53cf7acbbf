// The pipeline on photographs of real boards with hand-labelled corners and stones.
#include <gtest/gtest.h>

#include <regex>

#include "analysis/board_image.h"
#include "support/test_paths.h"

namespace kivo {
namespace {

struct LabelledPhoto {
    std::string fileName;
    std::array<cv::Point2f, 4> corners;  // bottom-left, top-left, top-right, bottom-right
    std::vector<std::string> rows;       // ". B W" per intersection, row 0 at the top
};

cv::Point2f labelledPoint(const std::string& block, const std::string& name) {
    const std::regex pattern(name + R"(\s*\{\s*row:\s*(\d+),\s*column:\s*(\d+))");
    std::smatch match;
    if (!std::regex_search(block, match, pattern)) {
        throw std::runtime_error("no " + name);
    }
    return {std::stof(match[2]), std::stof(match[1])};
}

LabelledPhoto readLabels(const std::string& baseName) {
    const std::string text =
        testing_support::readText(testing_support::realPhotosDir() / "test_images.textproto");
    const size_t start = text.find(baseName + "\"");
    if (start == std::string::npos) {
        throw std::runtime_error("no labels for " + baseName);
    }
    const std::string block = text.substr(start, text.find("test_images", start) - start);
    LabelledPhoto photo;
    photo.fileName = baseName;
    photo.corners = {labelledPoint(block, "bottom_left"), labelledPoint(block, "top_left"),
                     labelledPoint(block, "top_right"), labelledPoint(block, "bottom_right")};
    const std::regex row(R"re("((?:[.BW] ){18}[.BW])")re");
    for (std::sregex_iterator it(block.begin(), block.end(), row), end; it != end; ++it) {
        photo.rows.push_back((*it)[1]);
    }
    return photo;
}

class RealPhotoTest : public testing::TestWithParam<const char*> {};

TEST_P(RealPhotoTest, StonesReadTheirColour) {
    if (!std::filesystem::exists(testing_support::realPhotosDir())) {
        GTEST_SKIP() << "no real photographs beside the repository";
    }
    const LabelledPhoto labels = readLabels(GetParam());
    ASSERT_EQ(labels.rows.size(), 19u);
    IppParams ipp;
    ipp.setCorners(labels.corners);
    const cv::Mat photo = loadPhoto(testing_support::realPhotosDir(), labels.fileName);
    ASSERT_FALSE(photo.empty());
    const cv::Mat grey = greyBoardOf(photo, ipp);
    int stones = 0;
    for (int row = 0; row < 19; ++row) {
        for (int col = 0; col < 19; ++col) {
            const char stone = labels.rows[static_cast<size_t>(row)][static_cast<size_t>(col * 2)];
            if (stone == '.') continue;
            ++stones;
            const StoneColour expected = stone == 'B' ? StoneColour::Black : StoneColour::White;
            EXPECT_EQ(stoneColour(grey, ipp, row * 19 + col), expected)
                << "row " << row << " column " << col;
        }
    }
    EXPECT_GT(stones, 0);
}

INSTANTIATE_TEST_SUITE_P(WellLit, RealPhotoTest,
                         testing::Values("stones_overhead.jpg", "few_stones_overhead.jpeg",
                                         "few_stones_glare.jpg"));

}  // namespace
}  // namespace kivo
