// Where the lamp changes during a stretch of photographs.
#include "recording/light_changes.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

// The changes among photographs whose wood has these colours (saturation), and the board over
// it these (the same where none are given).
std::vector<size_t> changesAmong(const std::vector<float>& wood, std::vector<float> board = {}) {
    if (board.empty()) board = wood;
    std::vector<BoardFeatures> photos(wood.size());
    for (size_t i = 0; i < wood.size(); ++i) {
        photos[i].woodColour = wood[i];
        photos[i].boardColour = board[i];
    }
    std::vector<const BoardFeatures*> pointers;
    for (const BoardFeatures& photo : photos) pointers.push_back(&photo);
    return lightChangesAmong(pointers, RecordingOptions{});
}

// A lamp of another colour switched on is a change, where it holds, and so is daylight fading
// into a lamp's light, where it has moved far enough from the light it began with; a hand over
// the board in one photograph, a webcam's exposure moving it up and down, or a lamp switched on
// for two photographs at the end, is none.
TEST(LightChangesTest, OnlyAColourChangeThatHoldsStartsANewLight) {
    struct Case {
        const char* light;
        std::vector<float> colours;
        std::vector<size_t> changes;
    };
    std::vector<float> fading;
    for (int i = 0; i < 40; ++i) fading.push_back(0.6f - 0.0023f * static_cast<float>(i));
    for (const Case& c : {Case{"switched on", {0.6f, 0.6f, 0.61f, 0.6f, 0.6f, 0.45f, 0.45f, 0.46f, 0.45f}, {5}},
                          Case{"a hand", {0.6f, 0.6f, 0.6f, 0.4f, 0.6f, 0.6f, 0.6f, 0.6f}, {}},
                          Case{"a webcam's exposure", {0.45f, 0.45f, 0.45f, 0.38f, 0.32f, 0.39f, 0.31f, 0.37f, 0.45f}, {}},
                          Case{"fading", fading, {23}},
                          Case{"too late to hold", {0.6f, 0.6f, 0.6f, 0.6f, 0.6f, 0.45f, 0.45f}, {}},
                          Case{"on, then off again", {0.6f, 0.6f, 0.6f, 0.7f, 0.7f, 0.7f, 0.7f, 0.6f, 0.6f, 0.6f, 0.6f}, {3, 7}}}) {
        EXPECT_EQ(changesAmong(c.colours), c.changes) << c.light;
    }
}

// A pink lamp switched on after a white one hardly changes the wood's colour, but the white
// stones over the board take it: the change shows in the board's colour. The stones played
// move the board's colour slowly, which starts no new light.
TEST(LightChangesTest, TheWhiteStonesShowALampOfAnotherColour) {
    const std::vector<float> wood = {0.48f, 0.48f, 0.48f, 0.48f, 0.5f, 0.51f, 0.5f, 0.51f};
    EXPECT_EQ(changesAmong(wood, {0.46f, 0.46f, 0.46f, 0.46f, 0.53f, 0.54f, 0.53f, 0.54f}), std::vector<size_t>{4});
    std::vector<float> played;
    for (int i = 0; i < 40; ++i) played.push_back(0.48f - 0.005f * static_cast<float>(i));
    EXPECT_EQ(changesAmong(std::vector<float>(40, 0.48f), played), std::vector<size_t>{});
}

}  // namespace
}  // namespace kivo
