// The grey the board is sought in: the lightness as under white light whatever the lamp's
// colour, and the greys of a dim photograph spread.
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "detection/photo_greys.h"

namespace kivo {
namespace {

// Wood with dark lines across it and a few white stones, in blue, green, red.
cv::Mat woodWithLinesAndStones() {
    cv::Mat scene(200, 200, CV_8UC3, cv::Scalar(90, 170, 220));
    for (int k = 10; k < 200; k += 20) {
        cv::line(scene, {k, 0}, {k, 199}, cv::Scalar(40, 60, 80), 2);
        cv::line(scene, {0, k}, {199, k}, cv::Scalar(40, 60, 80), 2);
    }
    for (const cv::Point centre : {cv::Point(50, 50), cv::Point(150, 90)}) {
        cv::circle(scene, centre, 9, cv::Scalar(235, 235, 235), cv::FILLED);
    }
    return scene;
}

cv::Mat usualGrey(const cv::Mat& photo) {
    cv::Mat grey;
    cv::cvtColor(photo, grey, cv::COLOR_BGR2GRAY);
    return grey;
}

TEST(LightnessTest, AnUntintedPhotographKeepsTheUsualGrey) {
    const cv::Mat scene = woodWithLinesAndStones();
    EXPECT_EQ(cv::norm(lightnessOf(scene), usualGrey(scene), cv::NORM_INF), 0.0);
}

// Lamps that light one channel fully and the others half to two thirds as much: the white
// stones show each channel's gain, so the lightness comes out as under white light.
TEST(LightnessTest, UnderATintedLampTheLightnessIsAsUnderWhiteLight) {
    const cv::Mat scene = woodWithLinesAndStones();
    for (const cv::Scalar& lamp : {cv::Scalar(1.0, 0.65, 0.5), cv::Scalar(0.5, 1.0, 0.55), cv::Scalar(0.8, 0.5, 1.0),
                                   cv::Scalar(0.5, 0.65, 1.0)}) {
        cv::Mat tinted;
        cv::multiply(scene, lamp, tinted);
        EXPECT_LE(cv::norm(lightnessOf(tinted), usualGrey(scene), cv::NORM_INF), 2.0) << "lamp " << lamp;
    }
}

TEST(SpreadGreysTest, ADimPhotographIsSpreadAndABrightOneLeftAsItIs) {
    const cv::Mat grey = usualGrey(woodWithLinesAndStones());
    EXPECT_EQ(cv::norm(spreadGreys(grey), grey, cv::NORM_INF), 0.0);
    cv::Mat dim;
    grey.convertTo(dim, CV_8U, 0.3);
    double darkest = 0, brightest = 0;
    cv::minMaxLoc(spreadGreys(dim), &darkest, &brightest);
    EXPECT_LE(darkest, 5.0);
    EXPECT_GE(brightest, 200.0);
}

}  // namespace
}  // namespace kivo
