// kivo-cli read: the position one photograph shows, as the reading sees it.
#include <gtest/gtest.h>

#include <fstream>

#include <opencv2/imgcodecs.hpp>

#include "model/image_entry.h"
#include "render/board_renderer.h"
#include "render/photo_series.h"
#include "support/cli_run.h"
#include "support/test_paths.h"

namespace kivo {
namespace {

namespace fs = std::filesystem;
using testing_support::CliRun;
using testing_support::kivoCli;
using testing_support::readText;
using testing_support::TempFolder;

// The truth files' letters ('B', 'W', '.', blanks between) as read prints them.
std::string asPrinted(const std::string& truth) {
    // "B . W" becomes "X.O": blanks and any other characters are dropped, while line breaks stay.
    std::string printed;
    for (char c : truth) {
        if (c == 'B') printed += 'X';
        else if (c == 'W') printed += 'O';
        else if (c == '.' || c == '\n') printed += c;
    }
    // A truth file may lack its last line break, but the printed board ends every row with one.
    // Empty input stays empty.
    if (!printed.empty() && printed.back() != '\n') printed += '\n';
    return printed;
}

TEST(ReadTest, APhotographIsReadAsItsBoardShows) {
    const TempFolder scratch("read");
    const render::GameRecord game = render::movesFromList("pd dp pp dd qf nc fq cn jj jd");
    render::SeriesOptions options;
    options.size = cv::Size(1000, 750);
    const std::vector<render::Frame> frames = render::writeSeries(game, options, scratch.path() / "g");
    const render::Frame& last = frames.back();
    std::string expected;
    for (int row = 0; row < kBoardLines; ++row) {
        for (int col = 0; col < kBoardLines; ++col) {
            // The position is stored row by row: on 19 lines, row 3 and column 15 are at index 3 *
            // 19 + 15 = 72.
            const char stone = last.position[static_cast<size_t>(row * kBoardLines + col)];
            expected += stone == 'B' ? 'X' : stone == 'W' ? 'O' : '.';
        }
        expected += '\n';
    }
    const std::string photo = (scratch.path() / "g" / last.fileName).string();
    // The photograph is read twice, first with the board found by the program and then with the
    // corners given. Both must print the same position.
    const CliRun found = kivoCli("read " + photo, scratch);
    ASSERT_EQ(found.status, 0) << found.err;
    EXPECT_EQ(found.out, expected);
    EXPECT_EQ(kivoCli("read " + photo + " " + testing_support::cornersArgument(options.size), scratch).out, expected);

    // A real webcam frame of a pale board, seen at an angle, with its author's corners.
    const fs::path real = testing_support::sharedDir() / "photos" / "real-games" / "gomrade-seq";
    // The corners are pixels with y growing downwards, here in the order bottom left, top left,
    // top right, bottom right.
    const CliRun webcam = kivoCli("read " + (real / "frame_09.jpg").string() + " --corners 329,621 407,45 939,55 991,643",
                                  scratch);
    ASSERT_EQ(webcam.status, 0) << webcam.err;
    EXPECT_EQ(webcam.out, asPrinted(readText(real / "frame_09.txt")));

    // No board, no photograph: exit 1 and say why.
    cv::Mat table(300, 400, CV_8UC3);
    // Grey noise around 90 makes a valid image without any lines, so the refusal comes from the
    // missing board and not from the decoding.
    cv::randn(table, cv::Scalar::all(90), cv::Scalar::all(30));
    cv::imwrite((scratch.path() / "table.jpg").string(), table);
    // This file exists but cannot be decoded, while missing.jpg is never created, so the loop
    // covers three different failures.
    std::ofstream(scratch.path() / "broken.jpg") << "no photograph";
    for (const char* name : {"table.jpg", "broken.jpg", "missing.jpg"}) {
        const CliRun refused = kivoCli(std::string("read ") + (scratch.path() / name).string(), scratch);
        EXPECT_EQ(refused.status, 1) << name;
        // Standard output stays empty on a refusal, so a caller that reads positions from it gets
        // no partial board.
        EXPECT_EQ(refused.out, "") << name;
    }
}

}  // namespace
}  // namespace kivo
