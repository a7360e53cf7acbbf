// The zoom of corner picking: a frame of a half, a third or a quarter of the photograph
// that can be dragged over it, and the framed part enlarged to the whole window.
#pragma once

#include "session/session.h"

namespace kivo {

enum class ZoomAction { PlainPhoto = 0, PlaceFrame = 1, GrabFrame = 2, MoveFrame = 3, RefitFrame = 4 };

// The frame's size for a photograph and zoom: truncated in single precision.
cv::Size zoomFrameSize(cv::Size photo, float zoom);

// Draws the photograph with the picking marks and, except for GrabFrame and PlainPhoto,
// the frame. GrabFrame and MoveFrame answer false (and show nothing) when the point is not
// inside the frame or the frame would leave the picture.
bool showZoomFrame(Session& session, int x, int y, float zoom, ZoomAction action, int count,
                   const cv::Point2f* points);

// The framed part enlarged to the photograph's size, with the picked corners that fall in it.
void showZoomedView(Session& session, float zoom, int count, const cv::Point2f* points);

// A point of the zoomed view back in photograph pixels.
cv::Point2f unzoom(const Session& session, cv::Point2f zoomed);

}  // namespace kivo
