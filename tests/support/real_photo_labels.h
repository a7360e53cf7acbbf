// The hand-labelled corners and stones of the real photographs beside the repository.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

namespace kivo::testing_support {

struct LabelledPhoto {
    std::string fileName;
    std::array<cv::Point2f, 4> corners;  // bottom-left, top-left, top-right, bottom-right
    std::vector<std::string> rows;       // ". B W" per intersection, row 0 at the top

    // 'B', 'W' or '.' at intersection index (row * 19 + column).
    char stoneAt(int index) const { return rows[static_cast<size_t>(index / 19)][static_cast<size_t>(index % 19 * 2)]; }
};

// The labels of baseName in folder/test_images.textproto; throws when there are none.
LabelledPhoto readLabels(const std::string& baseName, const std::filesystem::path& folder);
LabelledPhoto readLabels(const std::string& baseName);  // in realPhotosDir()

}  // namespace kivo::testing_support
