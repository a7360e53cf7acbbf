/*
 * Paints a wood-coloured board with one flat square per stone, writes it to a file, and supplies
 * the matching IPP for tests.
 */
#include "support/board_photos.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdio>

namespace kivo::testing_support {

cv::Mat flatBoardPhoto(const Stones& stones) {
    cv::Mat photo(kBoardImageSize, kBoardImageSize, CV_8UC3, cv::Scalar(120, 190, 225));
    const IppParams grid;
    for (const auto& [index, colour] : stones) {
        const CellRect& cell = grid.cells[static_cast<size_t>(index)];
        // The square starts 4 pixels inside the cell and is 26 wide: a cell at x 100 is painted
        // from 104 to 129, leaving wood showing before it.
        const cv::Rect inner(cell.x + 4, cell.y + 4, 26, 26);
        photo(inner).setTo(colour == 'B' ? cv::Scalar(30, 30, 30) : cv::Scalar(235, 235, 235));
    }
    return photo;
}

void writeFlatBoardPhoto(const std::filesystem::path& file, const Stones& stones) {
    std::vector<uchar> png;
    cv::imencode(".png", flatBoardPhoto(stones), png);
    FILE* out = std::fopen(file.c_str(), "wb");
    std::fwrite(png.data(), 1, png.size(), out);
    std::fclose(out);
}

IppParams identityIpp() {
    IppParams ipp;
    ipp.setCorners(targetCorners());
    return ipp;
}

}  // namespace kivo::testing_support
