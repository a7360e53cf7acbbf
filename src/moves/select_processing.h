// Select processing: from the current photograph to the end of the list, each photograph is
// compared with the last one accepted and becomes SEL (a new position) or USL, counted as
// the same position (SM) or as an intrusion (IN, a hand over the board).
#pragma once

#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "document/document.h"
#include "platform/run_host.h"

namespace kivo {

enum class SelectDecision { Sel, Sm, In };

struct SelectCounts {
    int compared = 0;
    int sel = 0;
    int sm = 0;
    int in = 0;
    int span = 0;  // lines from the start line to the end, the start line included
    // Photographs that could not be read: set USL, and the run went on without them.
    std::vector<std::string> unreadable;
    bool stopped = false;  // ended early: cancelled, or a line or an IPP could not be used
};

// Compares a photograph's grey board with the reference using its own IPP's thresholds: more
// than A intersections changed at level B is an intrusion; otherwise any intersection
// changed at level C makes it a new position. Both tests count with the cell test at D.
SelectDecision classifyPhotograph(const cv::Mat& reference, const cv::Mat& grey, const IppParams& ipp);

// The run. Rewrites only the selected flag of the lines it decides. A photograph that cannot
// be read becomes USL and is named at the end; the first readable one of the run is the
// reference. Stops with a message naming the photograph when its IPP number names no set IPP.
// The next photograph is decoded on a second thread while the current one is compared.
SelectCounts runSelectProcessing(Document& document, Prompter& prompter, RunHost& host);

}  // namespace kivo
