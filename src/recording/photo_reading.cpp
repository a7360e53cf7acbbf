/*
 * Straightens one photograph by its four corners, measures the board, and uses those same
 * measurements both to calibrate and to read the stones; a separate formatter turns such an array
 * into text.
 */
#include "recording/photo_reading.h"

#include "analysis/board_image.h"
#include "model/ipp_limits.h"
#include "recording/board_reading.h"

namespace kivo {

std::optional<std::array<Stone, kIntersections>> readPhotoPosition(const cv::Mat& photo,
                                                                   const std::array<cv::Point2f, 4>& corners,
                                                                   const RecordingOptions& options) {
    // The empty test comes first, so corners are only checked against the size of a real image.
    if (photo.empty() || cornersProblem(corners, photo.size())) return std::nullopt;
    IppParams ipp;
    try {
        ipp.setCorners(corners);
    } catch (const cv::Exception&) {
        // An OpenCV error while setting the corners ends as the same empty result as corners
        // refused above.
        return std::nullopt;
    }
    ipp.computeCells();
    const BoardFeatures features = measureBoard(warpBoard(photo, ipp, OutsidePhoto::NearestEdge), ipp, options);
    return readBoard(features, calibrateReading({&features}, options), options).stones;
}

std::string formatPosition(const std::array<Stone, kIntersections>& stones) {
    std::string text;
    for (int row = 0; row < kBoardLines; ++row) {
        for (int column = 0; column < kBoardLines; ++column) {
            const Stone stone = stones[static_cast<size_t>(row * kBoardLines + column)];
            text += stone == Stone::Black ? 'X' : stone == Stone::White ? 'O' : '.';
        }
        // The last row gets one too: 19 rows of 20 characters make 380.
        text += '\n';
    }
    return text;
}

}  // namespace kivo
