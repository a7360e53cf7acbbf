/*
 * Cuts the block of one photograph out of the label text and reads its corner points and board
 * rows with regular expressions.
 */
#include "support/real_photo_labels.h"

#include <regex>
#include <stdexcept>

#include "support/test_paths.h"

namespace kivo::testing_support {

namespace {

cv::Point2f labelledPoint(const std::string& block, const std::string& name) {
    const std::regex pattern(name + R"(\s*\{\s*row:\s*(\d+),\s*column:\s*(\d+))");
    std::smatch match;
    if (!std::regex_search(block, match, pattern)) {
        throw std::runtime_error("no " + name);
    }
    // The label gives row before column, while a point is x then y, so the groups are swapped.
    return {std::stof(match[2]), std::stof(match[1])};
}

}  // namespace

LabelledPhoto readLabels(const std::string& baseName, const std::filesystem::path& folder) {
    const std::string text = readText(folder / "test_images.textproto");
    // The closing quote keeps "IMG_1" from matching "IMG_12".
    const size_t start = text.find(baseName + "\"");
    if (start == std::string::npos) {
        throw std::runtime_error("no labels for " + baseName);
    }
    // For the last entry find gives npos; the huge length that results is clipped by substr to the
    // end of the text.
    const std::string block = text.substr(start, text.find("test_images", start) - start);
    LabelledPhoto photo;
    photo.fileName = baseName;
    photo.corners = {labelledPoint(block, "bottom_left"), labelledPoint(block, "top_left"),
                     labelledPoint(block, "top_right"), labelledPoint(block, "bottom_right")};
    // Eighteen pairs and a final character make 37 characters, so column c is at 2 * c, as stoneAt
    // expects.
    const std::regex row(R"re("((?:[.BW] ){18}[.BW])")re");
    for (std::sregex_iterator it(block.begin(), block.end(), row), end; it != end; ++it) {
        photo.rows.push_back((*it)[1]);
    }
    return photo;
}

LabelledPhoto readLabels(const std::string& baseName) { return readLabels(baseName, realPhotosDir()); }

}  // namespace kivo::testing_support
