// The preview that the IPP dialog draws into "現局面" while it is open.
#pragma once

#include "session/session.h"

namespace kivo {

enum class PreviewMode { Normal = 0, Picking = 1 };

// Reads the current line's photograph into ippPhoto and shows the background in "前局面".
// False, with ippPhoto emptied, when there is no current line or the photograph cannot be
// read; the latter is said in a message naming the file.
bool loadIppPhoto(Session& session);

// Draws the preview from ippPhoto and workIpp: the straightened, gamma-corrected board
// (with the 361 cells on the grid page) once the corners are set; otherwise the
// gamma-corrected photograph, with the picked corners and the picking frame while
// picking. Shows the background when there is no photograph.
void showIppPreview(Session& session, PreviewMode mode, int count, const cv::Point2f* points);

// The marks of corner picking on a photograph: a cross on each of the first count corners
// (only while fewer than four are picked) and the frame that says picking is on.
void drawPickingMarks(cv::Mat& picture, int count, const cv::Point2f* points);
void drawCross(cv::Mat& picture, cv::Point2f at);

}  // namespace kivo
