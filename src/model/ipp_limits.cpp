#include "model/ipp_limits.h"

namespace kivo {

bool gridFits(const IppParams& ipp) {
    // In 64 bits: a project file may hold any int, and the sums must not overflow.
    using Wide = long long;
    const Wide left = Wide{ipp.gridLeft} + ipp.offsetX;
    const Wide right = Wide{ipp.gridRight} + ipp.addWidth + ipp.offsetX;
    const Wide top = Wide{ipp.gridTop} + ipp.offsetY;
    const Wide bottom = Wide{ipp.gridBottom} + ipp.addHeight + ipp.offsetY;
    const Wide width = Wide{ipp.gridRight} - ipp.gridLeft + ipp.addWidth;
    const Wide height = Wide{ipp.gridBottom} - ipp.gridTop + ipp.addHeight;
    return left >= 0 && right <= kBoardImageSize && top >= 0 && bottom <= kBoardImageSize &&
           width >= 18 * kMinCellSize && height >= 18 * kMinCellSize;
}

std::optional<std::string> shapeProblem(const std::array<cv::Point2f, 4>& corners) {
    // Going bottom-left, top-left, top-right, bottom-right turns the same way at every
    // corner (clockwise on the screen, y pointing down) only for a convex board in that order.
    for (size_t i = 0; i < 4; ++i) {
        const cv::Point2f a = corners[i], b = corners[(i + 1) % 4], c = corners[(i + 2) % 4];
        const double turn = double(b.x - a.x) * double(c.y - b.y) - double(b.y - a.y) * double(c.x - b.x);
        if (!(turn > 0)) {
            return std::string("四隅の点は左下・左上・右上・右下の順に、凸の四角形になるように指定してください");
        }
    }
    return std::nullopt;
}

std::optional<std::string> cornersProblem(const std::array<cv::Point2f, 4>& corners, cv::Size size) {
    for (const cv::Point2f& corner : corners) {
        if (!(corner.x >= 0 && corner.y >= 0 && corner.x < static_cast<float>(size.width) &&
              corner.y < static_cast<float>(size.height))) {
            return std::string("四隅の点が写真 (") + std::to_string(size.width) + " x " + std::to_string(size.height) +
                   ") の外にあります";
        }
    }
    return shapeProblem(corners);
}

}  // namespace kivo
