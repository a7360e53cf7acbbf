// A comb finds the 19 evenly spaced lines of a profile, and tells how clearly they stand out:
// lines alone nearly fully, lines among texture less, texture alone too little to try first.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "detection/detection_options.h"
#include "detection/grid_comb.h"

namespace kivo {
namespace {

constexpr double kFirst = 100.0;
constexpr double kSpacing = 30.0;
constexpr int kProfileSize = 768;

// A profile as the straightened image gives one: a rise at every pixel, the lines' pixels
// rising by lineWeight more, the texture's by up to textureWeight at random.
std::vector<WeightedPosition> profile(double lineWeight, double textureWeight) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> texture(0.0, textureWeight);
    std::vector<WeightedPosition> positions;
    for (int x = 0; x < kProfileSize; ++x) {
        const double offLine = std::abs(std::remainder(x - kFirst, kSpacing));
        const bool onLine = x >= kFirst - 1 && x <= kFirst + (kGridLines - 1) * kSpacing + 1 && offLine <= 1.0;
        const double weight = (onLine ? lineWeight : 0.0) + texture(random);
        if (weight > 0.0) positions.push_back({static_cast<double>(x), weight});
    }
    return positions;
}

TEST(GridCombTest, FindsTheLinesAndTellsHowClearlyTheyStandOut) {
    const DetectionOptions options;
    const std::optional<Comb> lines = fitComb(profile(20.0, 0.0), options);
    const std::optional<Comb> amongTexture = fitComb(profile(20.0, 6.0), options);
    ASSERT_TRUE(lines && amongTexture);
    for (const Comb& comb : {*lines, *amongTexture}) {
        // Texture in the teeth pulls them a little; a tenth of a spacing is what the grid's
        // refinement starts from.
        EXPECT_NEAR(comb.first, kFirst, 0.1 * kSpacing);
        EXPECT_NEAR(comb.first + (kGridLines - 1) * comb.spacing, kFirst + (kGridLines - 1) * kSpacing, 0.1 * kSpacing);
    }
    EXPECT_GT(lines->contrast, 0.9);
    EXPECT_LT(amongTexture->contrast, lines->contrast - 0.1);
    EXPECT_GE(amongTexture->contrast, options.clearCombs);

    const std::optional<Comb> texture = fitComb(profile(0.0, 6.0), options);
    ASSERT_TRUE(texture);
    EXPECT_LT(texture->contrast, options.clearCombs);
}

}  // namespace
}  // namespace kivo
