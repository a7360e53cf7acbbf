// Corners, photograph sizes and grids of any values: corners that pass the check give a
// usable transform whose footprint lies in the photograph, and a grid that fits gives cells
// inside the board image; nothing overflows (the sanitizers watch the arithmetic).
#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cmath>
#include <cstdint>

#include "analysis/partial_photo.h"
#include "model/ipp_limits.h"
#include "model/ipp_params.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const cv::Size photo(input.ConsumeIntegralInRange(1, 12000), input.ConsumeIntegralInRange(1, 9000));
    std::array<cv::Point2f, 4> corners;
    for (cv::Point2f& corner : corners) {
        corner = cv::Point2f(input.ConsumeFloatingPoint<float>(), input.ConsumeFloatingPoint<float>());
    }
    kivo::IppParams ipp;
    ipp.offsetX = input.ConsumeIntegral<int>();
    ipp.offsetY = input.ConsumeIntegral<int>();
    ipp.addWidth = input.ConsumeIntegral<int>();
    ipp.addHeight = input.ConsumeIntegral<int>();
    if (kivo::gridFits(ipp)) {
        ipp.computeCells();
        static const cv::Mat board(kivo::kBoardImageSize, kivo::kBoardImageSize, CV_8UC1, cv::Scalar(100));
        for (int k = 0; k < kivo::kIntersections; ++k) {
            // A uniform board is "at most" its own level in every cell that lies inside it.
            const cv::Rect2f cell = kivo::cellScreenRect(ipp, k);
            const bool inside = cell.x >= 0 && cell.y >= 0 && cell.br().x <= kivo::kBoardImageSize &&
                                cell.br().y <= kivo::kBoardImageSize && cell.width >= 1 && cell.height >= 1;
            if (inside && !ipp.cellMeanAtMost(board, k, 101)) __builtin_trap();
        }
    }
    if (kivo::cornersProblem(corners, photo)) return 0;
    ipp.setCorners(corners);
    if (ipp.transform.empty() || !cv::checkRange(ipp.transform)) __builtin_trap();
    if (const std::optional<cv::Rect> footprint = kivo::boardFootprint(ipp.transform, photo)) {
        if ((*footprint & cv::Rect(cv::Point(), photo)) != *footprint || footprint->empty()) __builtin_trap();
    }
    return 0;
}
