// Speed of taking photographs from a video, as a ratio to decoding the same video alone in
// the same run: a 1080p H.264 film of a game, 30 frames a second, positions held for a few
// seconds and hands moving over the board between them. The ratio is the same per minute
// of video.
//
//   video_bench [SECONDS]   (default 40 seconds of video)
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include <opencv2/videoio.hpp>

#include "bench_measures.h"
#include "render/board_renderer.h"
#include "video/frame_extraction.h"

namespace {

using namespace kivo;
using bench::secondsOf;

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 40;
    const cv::Size size(1920, 1080);
    const double rate = 30.0;
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "kivo_video_bench";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::filesystem::path video = folder / "game.mp4";
    {
        cv::VideoWriter writer(video.string(), cv::VideoWriter::fourcc('a', 'v', 'c', '1'), rate, size);
        if (!writer.isOpened()) {
            std::fprintf(stderr, "video_bench: no H.264 writer here\n");
            return 1;
        }
        std::printf("writing %d s of %dx%d video ...\n", seconds, size.width, size.height);
        render::Position position = render::emptyPosition();
        const int frames = static_cast<int>(seconds * rate);
        // Every 4 s a move: 1 s of a hand (a new hand every 6 frames), 3 s of the board alone.
        cv::Mat still, hand;
        for (int i = 0; i < frames; ++i) {
            const int second = i / static_cast<int>(rate);
            const bool handTime = second % 4 == 0 && second > 0;
            if (i % static_cast<int>(4 * rate) == static_cast<int>(rate)) {
                position[static_cast<size_t>((second * 37) % 361)] = (second / 4) % 2 ? 'B' : 'W';
                still.release();
            }
            render::RenderOptions options = render::defaultOptions(size, static_cast<std::uint64_t>(i / 6 + 1));
            if (handTime) {
                if (i % 6 == 0 || hand.empty()) {
                    options.hand = render::HandKind::Full;
                    hand = render::renderPhoto(position, options);
                }
                writer.write(hand);
            } else {
                if (still.empty()) still = render::renderPhoto(position, options);
                writer.write(still);
            }
        }
    }
    const double decodeOnly = secondsOf([&] {
        cv::VideoCapture capture(video.string(), cv::CAP_FFMPEG);
        cv::Mat frame;
        while (capture.read(frame)) {
        }
    });
    FrameExtractionOptions every;
    const double sampled = secondsOf([&] { extractFrames(video, folder / "every", every, nullptr); });
    FrameExtractionOptions still;
    still.stillOnly = true;
    FrameExtraction stillResult;
    const double stillTime = secondsOf([&] { stillResult = extractFrames(video, folder / "still", still, nullptr); });
    const double perMinute = 60.0 / seconds;
    std::printf("\ndecoding the video alone: %.2f s per minute of video\n", decodeOnly * perMinute);
    std::printf("%-34s %8s %7s\n", "extraction", "s/min", "ratio");
    std::printf("%-34s %8.2f %7.2f\n", "one frame every 2 s", sampled * perMinute, sampled / decodeOnly);
    std::printf("%-34s %8.2f %7.2f  (%d photographs)\n", "still frames only", stillTime * perMinute,
                stillTime / decodeOnly, stillResult.written);
    std::filesystem::remove_all(folder);
    return 0;
}
