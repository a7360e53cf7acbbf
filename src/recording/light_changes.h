// Where the lamp over the board changes during a stretch of photographs: another lamp switched
// on, daylight giving way to a lamp. A change of brightness alone cancels out against the wood;
// one of the light's colour does not, and the photographs on either side are calibrated apart.
#pragma once

#include <vector>

#include "recording/board_reading.h"

namespace kivo {

// The places in photos (in order) where a new light begins: where the colour over the board
// jumps against the photographs before, or the open wood's colour has drifted from the light's
// first photographs, by more than the options allow, and holds so.
std::vector<size_t> lightChangesAmong(const std::vector<const BoardFeatures*>& photos,
                                      const RecordingOptions& options);

}  // namespace kivo
