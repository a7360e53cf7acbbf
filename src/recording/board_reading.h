// Reading a straightened board as empty, black or white at every intersection. Each
// intersection is measured against the wood right beside it (the centres of the four grid
// squares around it, which no stone ever covers), so the light across the board and its
// drift over the game cancel out; the cuts between the three readings are then calibrated
// from the photographs of each IPP stretch.
#pragma once

#include <array>
#include <vector>

#include <opencv2/core.hpp>

#include "model/ipp_params.h"
#include "recording/go_board.h"
#include "recording/recording_options.h"

namespace kivo {

constexpr int kWoodSamples = (kBoardLines + 1) * (kBoardLines + 1);
// A wood sample darker than this is off the photograph or in deep shadow: it says nothing.
constexpr float kDarkWood = 8.0f;

// One wood sample: lightness 0..255 and saturation 0..1.
struct WoodSample {
    float lightness = 0.0f;
    float saturation = 0.0f;
};

// What one photograph shows, reduced to what the recording needs.
struct BoardFeatures {
    std::array<float, kIntersections> lightRatio{};       // intersection lightness / local wood's
    std::array<float, kIntersections> saturationRatio{};  // intersection saturation / local wood's
    std::array<float, kIntersections> pointLight{};       // intersection lightness itself, 0..255
    std::array<WoodSample, kWoodSamples> wood{};  // grid-square centres, row-major, half a spacing outside the grid included
    // How much darker the grid lines through the point are than the wood between them, 0..1;
    // a stone hides them.
    std::array<float, kIntersections> crossDepth{};
    // Where a stone's top leans, seen from beside: the offset of its middle as seen from its
    // point, in grid spacings along the columns (x) and rows (y); none from straight above.
    std::array<cv::Point2f, kIntersections> lean{};
    // The colour, saturation 0..1, of the wood where no stone is near, which the lamp's colour
    // changes and the stones played do not, and of the square centres over the board, white
    // stones' tops among them, which take a lamp's colour more.
    float woodColour = 0.0f;
    float boardColour = 0.0f;
};

// The middle one of values (not empty), which it reorders.
float median(std::vector<float>& values);

// Measures a 684 x 684 BGR board straightened with ipp (its grid and offsets apply).
BoardFeatures measureBoard(const cv::Mat& board, const IppParams& ipp, const RecordingOptions& options);

// The cuts between the readings, learnt from one stretch's photographs.
struct ReadingCalibration {
    float blackCentre = 0.3f;  // lightness ratio
    float lightCentre = 1.0f;  // lightness ratio of everything that is not black
    float whiteCentre = 0.2f;  // saturation ratio
    float emptyCentre = 1.0f;  // saturation ratio
    // A white stone stands out from the wood by lightness (it is brighter) or by colour (it
    // is greyer); on a pale, grey board only the first holds, under glare only the second.
    float whiteLightCentre = 1.35f;  // lightness ratio
    float emptyLightCentre = 1.0f;   // lightness ratio
    // How far empty intersections scatter (robust standard deviations): a camera's noise
    // and a board's grain; a white stone must stand out of that, not only pass a cut.
    float lightSpread = 0.0f;
    float saturationSpread = 0.0f;
    // How far the inner empty intersections scatter above their middle: a stone's shadow, seen
    // from beside the table, makes wood darker, never lighter, so their upper side is tighter.
    float innerLightAbove = 0.0f;
    bool saturationTellsWhite = true;  // false on grey wood, or where white stones are no greyer than it
    float blackCut() const { return (blackCentre + lightCentre) / 2; }
    float whiteCut() const { return (whiteCentre + emptyCentre) / 2; }
    float whiteLightCut() const { return (emptyLightCentre + whiteLightCentre) / 2; }
};

ReadingCalibration calibrateReading(const std::vector<const BoardFeatures*>& photos,
                                    const RecordingOptions& options);

struct BoardReading {
    std::array<Stone, kIntersections> stones{};
    std::array<bool, kIntersections> doubtful{};  // too close to a cut to trust
};

BoardReading readBoard(const BoardFeatures& features, const ReadingCalibration& calibration,
                       const RecordingOptions& options);

}  // namespace kivo
