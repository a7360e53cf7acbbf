// The tuning of the board finder, in one place.
#pragma once

namespace kivo {

struct DetectionOptions {
    int workingSize = 800;           // edges are sought in the photograph scaled to this long side
    double minSegmentShare = 0.008;  // shortest edge segment kept, as a share of the working diagonal
    double segmentTolerance = 1.0;   // how far (px) a segment's end may lie off its line to a vanishing point
    int vanishingTrials = 500;       // random segment pairs tried per vanishing point
    int vanishingCandidates = 5;     // line families looked for; the grid is sought among their pairs
    double minFamilyAngle = 25.0;    // degrees between the two families of grid lines, at least
    double minSpacingShare = 1.0 / 40;  // grid spacing range, as shares of a family's spread
    double maxSpacingShare = 1.0 / 10;
    int detailSize = 1600;           // the grid lines are found in the photograph scaled down to this long side
    int roughSize = 768;             // side of the straightened image the first grid is fitted in
    int refineSpacing = 24;          // pixels per spacing where the grid lines are found again
    int refinements = 3;             // rounds of fitting the grid to its lines, at least
    double minConfidence = 0.7;      // below this a grid is not reported as a board
    double clearConfidence = 0.7;    // a grid this sure ends the search among line families
    double clearCombs = 0.7;         // a pair of families whose combs stand out less waits until the clearer ones are tried
};

}  // namespace kivo
