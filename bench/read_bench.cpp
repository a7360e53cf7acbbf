// How well one photograph is read on its own, as kivo-cli read reads it: every real frame of
// the shared material that has a position file (NAME.txt beside NAME.jpg, 19 lines of
// '.', 'B', 'W'), the board found by itself, compared in the best of the 8 board symmetries
// (the truth is in each photograph's own orientation). Prints the share of intersections
// right per folder and in all, and the frames with a miss.
//
//   read_bench [FOLDER ...]   (default: the shared real-games and real-boards folders)
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "analysis/board_image.h"
#include "detection/board_detection.h"
#include "recording/photo_reading.h"

namespace {

using namespace kivo;
namespace fs = std::filesystem;

std::string truthOf(const fs::path& file) {
    std::ifstream in(file);
    std::string letters, line;
    while (std::getline(in, line)) {
        for (char c : line) {
            if (c == '.') letters += '.';
            else if (c == 'B' || c == 'X') letters += 'X';
            else if (c == 'W' || c == 'O') letters += 'O';
        }
    }
    return letters;
}

// The most intersections right under one of the 8 symmetries of the board.
int bestMatch(const std::string& read, const std::string& truth) {
    int best = 0;
    for (int symmetry = 0; symmetry < 8; ++symmetry) {
        int right = 0;
        for (int row = 0; row < kBoardLines; ++row) {
            for (int col = 0; col < kBoardLines; ++col) {
                int r = row, c = col;
                if (symmetry & 1) c = kBoardLines - 1 - c;
                if (symmetry & 2) r = kBoardLines - 1 - r;
                if (symmetry & 4) std::swap(r, c);
                right += read[static_cast<size_t>(row * kBoardLines + col)] == truth[static_cast<size_t>(r * kBoardLines + c)];
            }
        }
        best = std::max(best, right);
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<fs::path> folders;
    for (int i = 1; i < argc; ++i) folders.emplace_back(argv[i]);
    if (folders.empty()) {
        const fs::path shared = fs::path(KIVO_SHARED_DIR) / "photos";
        for (const char* group : {"real-games", "real-boards"}) {
            for (const auto& item : fs::recursive_directory_iterator(shared / group)) {
                if (item.is_directory()) folders.push_back(item.path());
            }
        }
        std::sort(folders.begin(), folders.end());
    }
    long allRight = 0, allPoints = 0;
    for (const fs::path& folder : folders) {
        std::vector<fs::path> photos;
        for (const auto& item : fs::directory_iterator(folder)) {
            if (item.path().extension() == ".jpg" && fs::exists(fs::path(item.path()).replace_extension(".txt"))) {
                photos.push_back(item.path());
            }
        }
        if (photos.empty()) continue;
        std::sort(photos.begin(), photos.end());
        long right = 0, points = 0;
        std::string misses;
        for (const fs::path& photo : photos) {
            const std::string truth = truthOf(fs::path(photo).replace_extension(".txt"));
            if (truth.size() != static_cast<size_t>(kIntersections)) continue;
            const cv::Mat picture = loadPhoto(photo.parent_path(), photo.filename().string());
            const std::optional<DetectedBoard> board = picture.empty() ? std::nullopt : detectBoardCorners(picture);
            int found = 0;
            if (board) {
                if (const auto position = readPhotoPosition(picture, board->corners)) {
                    std::string read = formatPosition(*position);
                    read.erase(std::remove(read.begin(), read.end(), '\n'), read.end());
                    found = bestMatch(read, truth);
                }
            }
            right += found;
            points += kIntersections;
            if (found < kIntersections) {
                misses += " " + photo.filename().string() + (board ? ":" + std::to_string(kIntersections - found) : ":no board");
            }
        }
        std::printf("%-60s %3zu frames  %6.2f%% right%s\n", folder.lexically_relative(folder.parent_path().parent_path()).c_str(),
                    photos.size(), 100.0 * double(right) / double(std::max(points, 1L)), misses.c_str());
        allRight += right;
        allPoints += points;
    }
    std::printf("all: %ld of %ld intersections right (%.2f%%)\n", allRight, allPoints,
                100.0 * double(allRight) / double(std::max(allPoints, 1L)));
    return 0;
}
