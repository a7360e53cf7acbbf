// The tuning of the automatic recording, in one place. Ratios are to the board's own wood
// next to the intersection, so they hold under any light and on any board colour.
#pragma once

#include "detection/board_motion.h"

namespace kivo {

struct RecordingOptions {
    // Sampling, in grid spacings.
    float pointPatch = 0.22f;  // half-side of the square read at an intersection
    float woodPatch = 0.14f;   // half-side of the square read at the centre of a grid square

    // Reading: where the clusters start before the photographs calibrate them.
    float blackPrior = 0.3f;       // lightness ratio of a black stone to the wood
    float emptyPrior = 1.0f;       // lightness and saturation ratio of an empty intersection
    float whitePrior = 0.2f;       // saturation ratio of a white stone to the wood
    float whiteLightPrior = 1.35f;  // lightness ratio of a white stone to the wood
    // The least a cluster of white stones learnt without the prior stands out of the empty points by.
    float leastWhiteLead = 0.08f;
    float whiteOutlier = 4.0f;      // spreads of the empty intersections a white stone stands out by
    // Of the way from the empty points to the white stones, at least, where the cut for a white
    // stone that hides its lines lies.
    float innerCutShare = 0.25f;
    int minClusterPoints = 12;     // fewer samples than this leave a cluster at its prior
    int calibrationPhotos = 40;    // photographs of a stretch the calibration looks at
    // A change of colour (saturation, 0..1) over the board or of the open wood that holds:
    // another lamp, whose photographs are calibrated apart.
    float lightChange = 0.05f;
    float doubtMargin = 0.12f;     // closer to a cut than this share of the gap is doubtful
    // A grid-square centre that a stone beside it hides: lighter or darker than the wood
    // around it by this share. A point this much lighter than its wood may be a white stone.
    float hiddenWoodChange = 0.1f;
    float whiteSuspect = 0.06f;
    float hiddenWoodTint = 0.2f;  // a centre beside a white stone this share off the open wood's colour is hidden
    // The wood a black stone is read against is this share darker, at most, than the open
    // wood around it: amid a crowd its own centres may all lie under stones.
    float woodBelowOpen = 0.3f;
    // The grid lines through a point, sought this many spacings around the grid's place. A
    // point whose lines cross this share as deep as around it shows them; under this share,
    // a stone hides them.
    float lineSlack = 0.07f;
    float crossShown = 0.6f;
    float crossHidden = 0.3f;
    // On an outer line, where a point's light tells nothing, a stone hides its T below this
    // share of the T's depth along the line.
    float outerCrossHidden = 0.15f;

    // Something over the board: the wood between the intersections never holds a stone.
    float woodLightTolerance = 0.14f;   // relative change of a wood sample's lightness
    float woodSaturationTolerance = 0.12f;  // absolute change of its saturation
    float persistTolerance = 0.06f;  // a deviation that holds this well over the next photographs stays

    // Following the game.
    int maxMovesBetweenPhotos = 6;  // larger changes are not explained, only reported
    int lateRemovalPhotos = 3;      // accepted photographs a captured stone may still be seen
    int confirmAhead = 2;           // photographs that must show a new stone before it counts

    // A knocked camera.
    bool followCamera = true;       // notice the board moving in the photographs and find it again
    CameraWatchOptions camera;      // when the board counts as moved
    double minCameraMove = 0.15;    // grid spacings a corner must have moved for a new IPP
};

}  // namespace kivo
