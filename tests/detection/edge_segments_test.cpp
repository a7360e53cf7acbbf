// Straight edges on drawn images: a turned quadrilateral's sides, a thin line's two edges,
// and nothing long from a disc or from noise.
#include <gtest/gtest.h>

#include <cmath>

#include <opencv2/imgproc.hpp>

#include "detection/edge_segments.h"

namespace kivo {
namespace {

// Distance to the endless line through a and b, from the cross product over the length of a..b:
// for a (0,0), b (10,0), p (3,2) it is 20 / 10 = 2. A point past either end can still give 0, and
// a and b must differ.
double distanceToLine(const cv::Point2f& p, const cv::Point2f& a, const cv::Point2f& b) {
    const cv::Point2f along = b - a;
    return std::abs(along.cross(p - a)) / cv::norm(along);
}

double lengthOf(const cv::Vec4f& s) { return std::hypot(s[2] - s[0], s[3] - s[1]); }

// How much of the side a..b the segments lying on it cover, as a share of its length.
double coverage(const std::vector<cv::Vec4f>& segments, const cv::Point2f& a, const cv::Point2f& b, double within) {
    // Lengths are summed with no check for overlap, so two segments on the same stretch both count
    // and the share can pass 1.
    double covered = 0.0;
    for (const cv::Vec4f& s : segments) {
        if (distanceToLine({s[0], s[1]}, a, b) <= within && distanceToLine({s[2], s[3]}, a, b) <= within) covered += lengthOf(s);
    }
    return covered / cv::norm(b - a);
}

TEST(EdgeSegmentsTest, TheSidesOfATurnedQuadrilateralAreFoundOnThem) {
    cv::Mat image(480, 640, CV_8U, cv::Scalar(200));
    const std::vector<cv::Point> corners{{150, 100}, {480, 70}, {520, 390}, {120, 360}};
    cv::fillConvexPoly(image, corners, cv::Scalar(60), cv::LINE_AA);
    const std::vector<cv::Vec4f> segments = straightEdges(image);
    for (size_t k = 0; k < corners.size(); ++k) {
        const cv::Point2f a = corners[k], b = corners[(k + 1) % corners.size()];
        EXPECT_GT(coverage(segments, a, b, 1.5), 0.8) << "side " << k;
    }
    // Every long segment lies on one of the sides.
    for (const cv::Vec4f& s : segments) {
        // Short pieces are left out of this check, so only segments of 20 pixels or more must lie
        // on a side.
        if (lengthOf(s) < 20.0) continue;
        bool onASide = false;
        for (size_t k = 0; k < corners.size(); ++k) {
            const cv::Point2f a = corners[k], b = corners[(k + 1) % corners.size()];
            // Both ends must be near the same side; a segment cutting across a corner, with its
            // ends on two different sides, does not pass.
            onASide = onASide || (distanceToLine({s[0], s[1]}, a, b) <= 1.5 && distanceToLine({s[2], s[3]}, a, b) <= 1.5);
        }
        EXPECT_TRUE(onASide) << s;
    }
}

TEST(EdgeSegmentsTest, AThinDarkLineGivesItsTwoEdges) {
    cv::Mat image(300, 400, CV_8U, cv::Scalar(180));
    cv::line(image, {40, 60}, {360, 240}, cv::Scalar(50), 3, cv::LINE_AA);
    const std::vector<cv::Vec4f> segments = straightEdges(image);
    int alongIt = 0;
    for (const cv::Vec4f& s : segments) {
        // The line is about 367 pixels long and 3 wide, so its edges run about 1.5 pixels from the
        // centre line, well within the 3 allowed.
        if (lengthOf(s) > 100.0 && distanceToLine({s[0], s[1]}, {40, 60}, {360, 240}) <= 3.0 &&
            distanceToLine({s[2], s[3]}, {40, 60}, {360, 240}) <= 3.0) {
            ++alongIt;
        }
    }
    EXPECT_GE(alongIt, 2);
}

TEST(EdgeSegmentsTest, NothingLongComesFromADiscOrFromNoise) {
    cv::Mat disc(300, 300, CV_8U, cv::Scalar(170));
    cv::circle(disc, {150, 150}, 60, cv::Scalar(30), cv::FILLED, cv::LINE_AA);
    cv::Mat noise(300, 300, CV_8U);
    // The fixed seed gives the same noise on every run.
    cv::RNG(7).fill(noise, cv::RNG::NORMAL, 128, 25);
    for (const cv::Mat& image : {disc, noise}) {
        // On the disc of radius 60, a 40 pixel chord would leave the arc by about 3.4 pixels at
        // its middle.
        for (const cv::Vec4f& s : straightEdges(image)) EXPECT_LT(lengthOf(s), 40.0) << s;
    }
}

TEST(EdgeSegmentsTest, ImagesTooSmallOrFlatGiveNoSegments) {
    // A tiny or even image must give an empty list, not an error.
    EXPECT_TRUE(straightEdges(cv::Mat(2, 2, CV_8U, cv::Scalar(0))).empty());
    EXPECT_TRUE(straightEdges(cv::Mat(100, 100, CV_8U, cv::Scalar(128))).empty());
}

}  // namespace
}  // namespace kivo
