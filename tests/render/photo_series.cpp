#include "render/photo_series.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <future>
#include <thread>
#include <stdexcept>

#include <opencv2/imgcodecs.hpp>

namespace kivo::render {

namespace {

std::string frameName(const std::string& prefix, size_t index) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04zu.jpg", index + 1);
    return prefix + buffer;
}

void writeTruth(const std::vector<Frame>& frames, const SeriesOptions& options,
                const std::filesystem::path& folder) {
    std::ofstream out(folder / "truth.txt", std::ios::binary);
    out << "# kivo-render ground truth: photo FILE KIND MOVE_NUMBER COLOUR POINT POSITION\n";
    out << "size " << options.size.width << ' ' << options.size.height << '\n';
    out << "corners";
    for (const cv::Point2f& corner : defaultCorners(options.size)) {
        out << ' ' << corner.x << ',' << corner.y;
    }
    out << '\n';
    for (const Frame& frame : frames) {
        const bool hasMove = frame.kind == FrameKind::Move || frame.kind == FrameKind::Pass;
        out << "photo " << frame.fileName << ' ' << frameKindName(frame.kind) << ' '
            << frame.moveNumber << ' ' << (hasMove ? frame.move.colour : '-') << ' '
            << (hasMove && frame.move.index >= 0 ? pointName(frame.move.index) : "-") << ' '
            << std::string(frame.position.begin(), frame.position.end()) << '\n';
    }
    if (!out) {
        throw std::runtime_error("cannot write " + (folder / "truth.txt").string());
    }
}

}  // namespace

const char* frameKindName(FrameKind kind) {
    switch (kind) {
        case FrameKind::Start: return "start";
        case FrameKind::Move: return "move";
        case FrameKind::Pass: return "pass";
        case FrameKind::Repeat: return "repeat";
        case FrameKind::Hand: return "hand";
    }
    return "?";
}

std::vector<Frame> planSeries(const GameRecord& game, const SeriesOptions& options) {
    std::vector<Frame> frames;
    Frame current;
    current.position = game.setup;
    auto add = [&](FrameKind kind) {
        Frame frame = current;
        frame.kind = kind;
        frame.fileName = frameName(options.prefix, frames.size());
        frames.push_back(frame);
    };
    add(FrameKind::Start);
    const size_t limit = options.moveLimit < 0
                             ? game.moves.size()
                             : std::min(game.moves.size(), static_cast<size_t>(options.moveLimit));
    for (size_t i = 0; i < limit; ++i) {
        const SgfMove& move = game.moves[i];
        playMove(current.position, move.colour, move.index);
        current.moveNumber = static_cast<int>(i + 1);
        current.move = move;
        add(move.index < 0 ? FrameKind::Pass : FrameKind::Move);
        if (std::find(options.handsAfter.begin(), options.handsAfter.end(), current.moveNumber) !=
            options.handsAfter.end()) {
            add(FrameKind::Hand);
        }
        if (options.repeatEvery > 0 && current.moveNumber % options.repeatEvery == 0) {
            add(FrameKind::Repeat);
        }
    }
    return frames;
}

cv::Mat renderFrame(const Frame& frame, size_t frameIndex, size_t frameCount,
                    const SeriesOptions& options) {
    RenderOptions render = defaultOptions(options.size, options.seed * 1000003u + frameIndex);
    const double progress = frameCount > 1 ? double(frameIndex) / double(frameCount - 1) : 0.0;
    render.brightness = 1.0 - options.drift * std::sin(progress * 3.14159265);
    render.hand = frame.kind == FrameKind::Hand;
    return renderPhoto(frame.position, render);
}

std::vector<Frame> writeSeries(const GameRecord& game, const SeriesOptions& options,
                               const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    const std::vector<Frame> frames = planSeries(game, options);
    const std::vector<int> params = {cv::IMWRITE_JPEG_QUALITY, options.jpegQuality};
    // Frames are independent and seeded by their index: render them on every core.
    const size_t workers = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::future<void>> running;
    for (size_t worker = 0; worker < workers; ++worker) {
        running.push_back(std::async(std::launch::async, [&, worker] {
            for (size_t i = worker; i < frames.size(); i += workers) {
                const cv::Mat photo = renderFrame(frames[i], i, frames.size(), options);
                const std::filesystem::path path = folder / frames[i].fileName;
                if (!cv::imwrite(path.string(), photo, params)) {
                    throw std::runtime_error("cannot write " + path.string());
                }
            }
        }));
    }
    for (std::future<void>& done : running) done.get();
    writeTruth(frames, options, folder);
    return frames;
}

}  // namespace kivo::render
