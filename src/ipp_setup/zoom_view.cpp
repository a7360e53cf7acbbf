/*
 * Draws the two zoom pictures of corner picking: the photograph with a movable frame, and the part
 * inside the frame enlarged to the size of the photograph. Both share session.ippEditing.zoom:
 * showZoomFrame keeps the frame's origin there, showZoomedView turns that origin into a transform,
 * and unzoom uses the transform to bring a point back to the photograph. unzoom therefore belongs
 * to the view drawn last, and returns the point unchanged if there has been none.
 */
#include "ipp_setup/zoom_view.h"

#include <opencv2/imgproc.hpp>

#include "analysis/board_image.h"
#include "ipp_setup/ipp_preview.h"

namespace kivo {

namespace {

const cv::Scalar kFrameColour(0, 255, 0);

void show(Session& session, const cv::Mat& picture) {
    session.windows.show(BoardWindow::Current, picture);
    session.windows.setTitle(BoardWindow::Current, session.view.currentWindowName + "(設定中) ");
}

}  // namespace

// Fractions are cut off: a photograph of 1000 by 750 at zoom 4 has a frame of 250 by 187. The zoom
// must not be 0.
cv::Size zoomFrameSize(cv::Size photo, float zoom) {
    return {static_cast<int>(static_cast<float>(photo.width) / zoom),
            static_cast<int>(static_cast<float>(photo.height) / zoom)};
}

// Returns false, with the window and the zoom state untouched, if there is no photograph, if a
// grab misses the frame or if a move would take it out of the photograph.
bool showZoomFrame(Session& session, int x, int y, float zoom, ZoomAction action, int count,
                   const cv::Point2f* points) {
    if (session.ippEditing.photo.empty()) return false;
    const int width = session.ippEditing.photo.cols;
    const int height = session.ippEditing.photo.rows;
    const cv::Size frame = zoomFrameSize(session.ippEditing.photo.size(), zoom);
    cv::Mat picture = applyGamma(session.ippEditing.photo, session.ippEditing.workIpp);
    drawPickingMarks(picture, count, points);
    ZoomState& state = session.ippEditing.zoom;
    auto drawFrame = [&] {
        cv::rectangle(picture, state.origin, state.origin + cv::Point(frame.width, frame.height),
                      kFrameColour, 2, cv::LINE_8);
    };
    switch (action) {
        case ZoomAction::PlaceFrame:
            // At zoom 2 a photograph 1000 wide has a frame 500 wide, and 500 - 250 = 250 puts it
            // in the middle.
            state.origin = {static_cast<int>(static_cast<float>(width) / zoom - static_cast<float>(frame.width) / zoom),
                            static_cast<int>(static_cast<float>(height) / zoom - static_cast<float>(frame.height) / zoom)};
            drawFrame();
            break;
        case ZoomAction::GrabFrame: {
            const cv::Point d(x - state.origin.x, y - state.origin.y);
            if (!(0 < d.x && d.x < frame.width && 0 < d.y && d.y < frame.height)) return false;
            // Remembers where inside the frame it was grabbed, so that MoveFrame does not make it
            // jump to the mouse.
            state.grabOffset = d;
            break;
        }
        case ZoomAction::MoveFrame: {
            // A frame at (250, 200) grabbed at (300, 260) has the offset (50, 60); with the mouse
            // at (320, 270) its origin becomes (270, 210).
            const cv::Point n(x - state.grabOffset.x, y - state.grabOffset.y);
            if (!(0 < n.x && n.x < width - frame.width && 0 < n.y && n.y < height - frame.height)) return false;
            state.origin = n;
            drawFrame();
            break;
        }
        case ZoomAction::RefitFrame:
            // A smaller zoom makes the frame larger, so it may stick out. At width 1000 and origin
            // 700, going from zoom 4 to 2 gives 700 + 500 > 1000, and the origin becomes 499. The
            // extra 1 keeps it within the strict limit that MoveFrame tests.
            if (state.origin.x + frame.width > width) state.origin.x = width - frame.width - 1;
            if (state.origin.y + frame.height > height) state.origin.y = height - frame.height - 1;
            drawFrame();
            break;
        case ZoomAction::PlainPhoto:
            break;
    }
    show(session, picture);
    return true;
}

void showZoomedView(Session& session, float zoom, int count, const cv::Point2f* points) {
    if (session.ippEditing.photo.empty()) return;
    const float width = static_cast<float>(session.ippEditing.photo.cols);
    const float height = static_cast<float>(session.ippEditing.photo.rows);
    const cv::Size frame = zoomFrameSize(session.ippEditing.photo.size(), zoom);
    const float ox = static_cast<float>(session.ippEditing.zoom.origin.x);
    const float oy = static_cast<float>(session.ippEditing.zoom.origin.y);
    const float w = static_cast<float>(frame.width);
    const float h = static_cast<float>(frame.height);
    // Both arrays list top left, top right, bottom left and bottom right; the pairing by index is
    // what defines the transform.
    const cv::Point2f from[4] = {{ox, oy}, {ox + w, oy}, {ox, oy + h}, {ox + w, oy + h}};
    const cv::Point2f to[4] = {{0, 0}, {width, 0}, {0, height}, {width, height}};
    session.ippEditing.zoom.transform = cv::getPerspectiveTransform(from, to);
    cv::Mat zoomed;
    cv::warpPerspective(session.ippEditing.photo, zoomed, session.ippEditing.zoom.transform, session.ippEditing.photo.size(),
                        cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar::all(0));
    // The corners are in photograph coordinates and have to go through the same transform. With a
    // 1000 by 750 photograph, zoom 2 and the frame at (250, 200), the corner (300, 260) appears at
    // (100, 120). Corners outside the view get no cross.
    for (int i = 0; i < count; ++i) {
        const cv::Matx33d t = session.ippEditing.zoom.transform;
        const cv::Vec3d p = t * cv::Vec3d(points[i].x, points[i].y, 1.0);
        const double u = p[0] / p[2];
        const double v = p[1] / p[2];
        if (0 < u && u < width && 0 < v && v < height) {
            drawCross(zoomed, cv::Point2f(static_cast<float>(u), static_cast<float>(v)));
        }
    }
    cv::rectangle(zoomed, cv::Point(0, 0), cv::Point(zoomed.cols - 1, zoomed.rows - 1),
                  cv::Scalar(50, 50, 250), 6, cv::LINE_8);
    cv::rectangle(zoomed, cv::Point(2, 2), cv::Point(zoomed.cols - 3, zoomed.rows - 3),
                  cv::Scalar(100, 100, 120), 2, cv::LINE_8);
    show(session, zoomed);
}

// The reverse of the mapping in showZoomedView: in the same example (100, 120) gives (300, 260)
// again. It relies on the stored transform, so moving the frame has no effect here until the
// zoomed view is drawn anew.
cv::Point2f unzoom(const Session& session, cv::Point2f zoomed) {
    if (session.ippEditing.zoom.transform.empty()) {
        return zoomed;  // nothing was zoomed: there was no photograph to show
    }
    const cv::Matx33d inverse = cv::Matx33d(session.ippEditing.zoom.transform).inv(cv::DECOMP_LU);
    const cv::Vec3d p = inverse * cv::Vec3d(zoomed.x, zoomed.y, 1.0);
    return {static_cast<float>(p[0] / p[2]), static_cast<float>(p[1] / p[2])};
}

}  // namespace kivo
