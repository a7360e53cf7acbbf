// The inner loops' rounding gives what std::lround gives, halves and negatives included.
#include <gtest/gtest.h>

#include <cmath>

#include "detection/rounding.h"

namespace kivo {
namespace {

TEST(RoundingTest, MatchesTheLibraryOnHalvesNegativesAndNearHalves) {
    const double nearHalf = std::nextafter(0.5, 0.0);
    for (const double x : {0.0, -0.0, 0.4, 0.5, 0.6, 1.5, 2.5, -0.4, -0.5, -0.6, -1.5, -2.5, 126.5, -127.49, nearHalf, -nearHalf,
                           3.0 + nearHalf, 1e6 + 0.5, -1e6 - 0.5}) {
        EXPECT_EQ(nearestWhole(x), std::lround(x)) << x;
        const float f = static_cast<float>(x);
        EXPECT_EQ(nearestWhole(f), std::lround(f)) << f;
    }
}

}  // namespace
}  // namespace kivo
