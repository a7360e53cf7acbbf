// Combs checked against the stones. On a crowded board the crevices between touching stones
// are dark lines midway between the grid's, and a comb at half the grid's spacing gathers
// both; its teeth also cover only half the board. The stones tell which lines are the grid's:
// they stand on its intersections only.
#pragma once

#include <utility>

#include <opencv2/core.hpp>

#include "detection/grid_comb.h"

namespace kivo {

// The columns and rows combs, each kept or taken at twice its spacing on every other tooth,
// whichever places the most stones on intersections; a comb taken at twice its spacing lies
// centred on the image. straight: 8-bit grey, the combs' image, the board centred on it.
std::pair<Comb, Comb> combsOnStones(const cv::Mat& straight, const Comb& columns, const Comb& rows);

}  // namespace kivo
