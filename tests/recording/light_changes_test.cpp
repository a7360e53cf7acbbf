// Where the lamp changes during a stretch of photographs.
#include "recording/light_changes.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

// A photograph whose wood has this colour (saturation) everywhere.
BoardFeatures woodOf(float colour) {
    BoardFeatures features;
    for (WoodSample& sample : features.wood) sample = {150.0f, colour};
    return features;
}

std::vector<size_t> changesAmong(const std::vector<float>& colours) {
    std::vector<BoardFeatures> photos;
    for (float colour : colours) photos.push_back(woodOf(colour));
    std::vector<const BoardFeatures*> pointers;
    for (const BoardFeatures& photo : photos) pointers.push_back(&photo);
    return lightChangesAmong(pointers, RecordingOptions{});
}

// A lamp of another colour switched on is a change, where it holds; a hand over the board in
// one photograph, the light drifting slowly over a game, or a lamp switched on for two
// photographs at the end are none.
TEST(LightChangesTest, OnlyAColourChangeThatHoldsStartsANewLight) {
    struct Case {
        const char* light;
        std::vector<float> colours;
        std::vector<size_t> changes;
    };
    std::vector<float> drifting;
    for (int i = 0; i < 40; ++i) drifting.push_back(0.6f - 0.0025f * static_cast<float>(i));
    for (const Case& c : {Case{"switched on", {0.6f, 0.6f, 0.61f, 0.6f, 0.6f, 0.45f, 0.45f, 0.46f, 0.45f}, {5}},
                          Case{"a hand", {0.6f, 0.6f, 0.6f, 0.4f, 0.6f, 0.6f, 0.6f, 0.6f}, {}},
                          Case{"drifting", drifting, {}},
                          Case{"too late to hold", {0.6f, 0.6f, 0.6f, 0.6f, 0.6f, 0.45f, 0.45f}, {}},
                          Case{"on, then off again", {0.6f, 0.6f, 0.6f, 0.7f, 0.7f, 0.7f, 0.7f, 0.6f, 0.6f, 0.6f, 0.6f}, {3, 7}}}) {
        EXPECT_EQ(changesAmong(c.colours), c.changes) << c.light;
    }
}

}  // namespace
}  // namespace kivo
