// Synthetic photographs of a Go board: a wooden board with grid, star points and shaded
// stones, seen through a perspective on a table, with a lighting gradient, sensor noise
// and, optionally, a hand and arm over the board. Deterministic for a given seed.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include <opencv2/core.hpp>

#include "render/go_rules.h"

namespace kivo::render {

enum class HandKind {
    None,
    Full,     // a hand and arm reaching over the board from the bottom of the photograph
    Fingers,  // two or three fingertips over a few intersections
};

struct RenderOptions {
    cv::Size size{1600, 1200};  // photograph size, up to 4000 x 3000
    // Outer grid intersections in the photograph: bottom-left, top-left, top-right,
    // bottom-right, the order in which the user picks them.
    std::array<cv::Point2f, 4> corners;
    std::uint64_t seed = 1;
    double brightness = 1.0;  // overall light; a series drifts it slowly
    double noiseSigma = 2.0;  // sensor noise, grey levels
    HandKind hand = HandKind::None;
    // Stones knocked off their points: index -> offset in grid spacings (column, row).
    std::map<int, cv::Point2f> displaced;
    bool clutter = false;  // a busy table: a ruled sheet, pens and books around the board
    bool glare = false;    // a bright reflection of a lamp over part of the board
    // Where the reflection lies, as shares of the board's width and height; none: anywhere. A
    // lamp over a fixed camera casts it in the same place on every photograph.
    std::optional<cv::Point2f> glarePlace;
    // A camera beside the table sees each stone's top beyond its base by this many spacings,
    // away from the camera, over the wood (and the stones) behind it.
    double stoneLean = 0.0;
    double blur = 0.0;  // a webcam's soft focus: the blur's sigma in photograph pixels
    bool woodTable = false;  // the table is wood of the board's own colour, its grain running across
    bool bowls = false;        // two bowls of stones on the table beside the board, their lids upturned
    // Another game on the next table, in the same plane and a little turned, on the side with
    // more room: its grid, as sharp as this one's, partly or wholly in the photograph.
    bool secondBoard = false;
    // The light's colour: a gain on each channel (blue, green, red); white light is 1, 1, 1.
    cv::Vec3f light{1.0f, 1.0f, 1.0f};
};

// The gains of a coloured lamp named "blue", "green", "pink", "orange" or "white"; nothing
// for anything else.
std::optional<cv::Vec3f> lightNamed(const std::string& name);

// Corners with a mild perspective that keep the board well inside a photograph of size.
std::array<cv::Point2f, 4> defaultCorners(cv::Size size);

// Where the board sits in the photograph, as tripods place it.
enum class Framing {
    Centred,  // the default corners
    Corner,   // small and tilted, near the top-left corner
    Filling,  // the grid almost at the photograph's edges, the wood beyond them cut off
    Beside,   // from beside the table, about 50 degrees up: the far edge short and near the top
};

// Parses "centred", "corner", "filling" or "beside"; nothing for anything else.
std::optional<Framing> framingNamed(const std::string& name);

std::array<cv::Point2f, 4> framedCorners(Framing framing, cv::Size size);

RenderOptions defaultOptions(cv::Size size, std::uint64_t seed);

// How a knock leaves the camera: turned about the photograph's centre, brought nearer (scale
// over 1) or further, and moved by shares of the photograph's width and height.
struct CameraKnock {
    double turn = 2.5;  // degrees, anticlockwise on the screen
    double scale = 0.96;
    cv::Point2f shift{0.03f, -0.02f};
};

// The corners after the camera was knocked.
std::array<cv::Point2f, 4> knockedCorners(const std::array<cv::Point2f, 4>& corners, cv::Size size,
                                          const CameraKnock& knock = {});

// The photograph as 8-bit BGR, before JPEG compression.
cv::Mat renderPhoto(const Position& position, const RenderOptions& options);

}  // namespace kivo::render
