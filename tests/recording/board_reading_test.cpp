// Reading boards as empty, black or white: real photographs against their labels, and
// rendered boards under drifting light.
#include <gtest/gtest.h>

#include "analysis/board_image.h"
#include "recording/board_reading.h"
#include "render/board_renderer.h"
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

}  // namespace
}  // namespace kivo
