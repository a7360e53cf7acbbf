// Speed and accuracy of finding the board, as ratios to decoding the same photograph in the
// same run: rendered photographs of three camera sizes (a hand, stones on the edges, a busy
// table), the real photographs beside the repository and, for the record, their older ones.
//
//   detection_bench [REPEATS]   (default 5 of each photograph)
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "analysis/board_image.h"
#include "bench_measures.h"
#include "detection/board_detection.h"
#include "detection/corner_error.h"
#include "render/board_renderer.h"
#include "render/jpeg_writer.h"
#include "support/real_photo_labels.h"
#include "support/test_paths.h"

namespace {

using namespace kivo;
using bench::secondsOf;

// Both fields are in seconds. They hold running sums while timeBoth loops and become means per
// round before it returns; report turns them into milliseconds.
struct Timing {
    double decode = 0.0;
    double detect = 0.0;
};

// The same photograph decoded and searched repeats times each, alternating.
Timing timeBoth(const std::filesystem::path& folder, const std::string& name, int repeats,
                std::optional<DetectedBoard>& found) {
    Timing timing;
    // Decoding and detection take turns, so a slow spell of the machine tends to fall on both and
    // disturbs their ratio less than two separate loops would.
    for (int k = 0; k < repeats; ++k) {
        cv::Mat photo;
        timing.decode += secondsOf([&] { photo = loadPhoto(folder, name); });
        // Each round overwrites found, so the caller gets the result of the last round only.
        timing.detect += secondsOf([&] { found = detectBoardCorners(photo); });
    }
    // Needs repeats of at least 1, which main ensures; with 0 both means would be 0.0 / 0, not a
    // number.
    timing.decode /= repeats;
    timing.detect /= repeats;
    return timing;
}

void report(const std::string& name, const Timing& timing, const std::optional<DetectedBoard>& found,
            const std::array<cv::Point2f, 4>& truth) {
    // The error is made into text first, so that one %s can show either a number or the note that
    // no board was found.
    const std::string error = found ? std::to_string(testing_support::worstCornerError(found->corners, truth)) : "none found";
    std::printf("%-34s decode %7.1f ms  detect %7.1f ms  ratio %5.2f  worst corner %s spacings\n", name.c_str(),
                timing.decode * 1e3, timing.detect * 1e3, timing.detect / timing.decode, error.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    // atoi gives 0 for text that is no number, so "0" and "abc" both end up as 1 round; no
    // argument at all means 5.
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "kivo_detection_bench";
    std::filesystem::create_directories(folder);

    std::printf("rendered (a hand over the board, stones on the edges, a busy table)\n");
    render::Position position = render::emptyPosition();
    // In SGF letters a is the first line and s the nineteenth, so the first four stones cover the
    // four corner points and jj is the centre.
    for (const char* point : {"aa", "ss", "as", "sa", "pd", "dp", "jj", "qq"}) render::playMove(position, 'B', render::pointIndex(point));
    for (const cv::Size size : {cv::Size(1600, 1200), cv::Size(3000, 2250), cv::Size(4000, 3000)}) {
        render::RenderOptions options = render::defaultOptions(size, 3);
        options.hand = render::HandKind::Full;
        options.clutter = true;
        const std::string name = "rendered_" + std::to_string(size.width) + ".jpg";
        render::writeJpeg(folder / name, render::renderPhoto(position, options), {});
        std::optional<DetectedBoard> found;
        // The order in which arguments are evaluated does not matter here: report takes found by
        // reference and reads it in its body, after timeBoth has filled it. Passing it by value
        // could copy the empty optional.
        report(name, timeBoth(folder, name, repeats, found), found, options.corners);
    }

    const std::filesystem::path real = testing_support::realPhotosDir();
    // Without the real photographs the rendered figures still count as a complete run, hence exit
    // code 0.
    if (!std::filesystem::exists(real)) return 0;
    std::printf("real photographs\n");
    for (const char* name : {"empty_angled.jpeg", "empty_overhead.jpeg", "few_stones_glare.jpg", "few_stones_overhead.jpeg",
                             "laser_empty_board.jpg", "laser_empty_board_2.jpg", "stones_overhead.jpg"}) {
        std::optional<DetectedBoard> found;
        const Timing timing = timeBoth(real, name, repeats, found);
        report(name, timing, found, testing_support::readLabels(name, real).corners);
    }
    std::printf("older real photographs (dim, blurred, obstructed)\n");
    for (const char* name : {"empty_rotated_dim_obstructed_board.jpeg", "large_sheer_glare_with_stones.jpeg",
                             "sheer_blurry_empty.jpeg", "small_dim_with_stones.jpeg", "small_overhead_with_stones.jpeg"}) {
        std::optional<DetectedBoard> found;
        const Timing timing = timeBoth(real / "older", name, repeats, found);
        report(name, timing, found, testing_support::readLabels(name, real / "older").corners);
    }
    return 0;
}
