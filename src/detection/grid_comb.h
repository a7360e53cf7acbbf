// The 19 equally spaced lines of one direction of the grid, found among the positions of
// many edges along one axis: the comb of 19 teeth that the most edges support evenly.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "detection/detection_options.h"

namespace kivo {

constexpr int kGridLines = 19;

struct WeightedPosition {
    double position = 0.0;
    double weight = 0.0;
};

struct Comb {
    double first = 0.0;    // the position of the first tooth
    double spacing = 0.0;  // between neighbouring teeth
    double score = 0.0;    // how evenly and strongly the teeth are supported
    double contrast = 0.0; // the share of what the teeth gather that stands out from between them, up to 1
};

// The positions below which the low and the high shares of the weight lie; 0 for no positions.
std::pair<double, double> weightedQuantiles(std::vector<WeightedPosition> positions, double low, double high);

std::optional<Comb> fitComb(const std::vector<WeightedPosition>& positions, const DetectionOptions& options);

}  // namespace kivo
