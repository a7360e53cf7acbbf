/*
 * Turns a game record into a sequence of synthetic photographs with a text file saying what each
 * one shows. planSeries replays the moves once and takes a snapshot per photograph, adding hands,
 * fingers, repeats, stones lifted late and moves that go unphotographed. renderFrame then draws
 * one snapshot from its index and the series options alone, so writeSeries can spread the drawing
 * over threads and write truth.txt once all photographs are done. filmFrames follows the same plan
 * but returns images in memory. Random draws come from generators seeded by the options or the
 * frame index, so equal input gives an equal plan.
 */
#include "render/photo_series.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <future>
#include <thread>
#include <stdexcept>


namespace kivo::render {

namespace {

// File numbers start at 1 and are padded to four digits so that names sort in order: index 0 gives
// "0001.jpg", and index 9999 simply grows to "10000.jpg".
std::string frameName(const std::string& prefix, size_t index) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04zu.jpg", index + 1);
    return prefix + buffer;
}

void writeTruth(const std::vector<Frame>& frames, const SeriesOptions& options,
                const std::filesystem::path& folder) {
    // Binary mode keeps each line end a single byte on every platform.
    std::ofstream out(folder / "truth.txt", std::ios::binary);
    out << "# kivo-render ground truth: photo FILE KIND MOVE_NUMBER COLOUR POINT POSITION\n";
    out << "size " << options.size.width << ' ' << options.size.height << '\n';
    out << "corners";
    for (const cv::Point2f& corner : framedCorners(options.framing, options.size)) {
        out << ' ' << corner.x << ',' << corner.y;
    }
    out << '\n';
    if (options.cameraKnockAfter > 0) {
        out << "knocked-after " << options.cameraKnockAfter;
        // One past cameraKnockAfter is the first move number for which frameCorners returns the
        // knocked corners. The small shifts of cameraNudge are not part of what is written here.
        for (const cv::Point2f& corner : frameCorners(options, options.cameraKnockAfter + 1)) out << ' ' << corner.x << ',' << corner.y;
        out << '\n';
    }
    for (const Frame& frame : frames) {
        // Hand, finger and repeat frames carry a copy of the last move, but it is written as "-"
        // so that each move appears once. A pass keeps its colour and gets "-" for its point.
        const bool hasMove = frame.kind == FrameKind::Move || frame.kind == FrameKind::Pass;
        out << "photo " << frame.fileName << ' ' << frameKindName(frame.kind) << ' '
            << frame.moveNumber << ' ' << (hasMove ? frame.move.colour : '-') << ' '
            << (hasMove && frame.move.index >= 0 ? pointName(frame.move.index) : "-") << ' '
            << std::string(frame.position.begin(), frame.position.end()) << '\n';
    }
    // A stream's failure state stays set, so this one check also catches a file that could not be
    // opened.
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
        case FrameKind::Fingers: return "fingers";
    }
    return "?";
}

namespace {

bool listed(const std::vector<int>& list, int value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// The hard cases of SeriesOptions::hard, drawn from the seed for a game of moveCount moves.
SeriesOptions withHardCases(SeriesOptions options, size_t moveCount) {
    // One draw per move decides at most one case: below 0.095 a hand, up to 0.14 fingers, up to
    // 0.18 an unseen move. The last move is never made unseen here, so a photograph still shows
    // the final position.
    cv::RNG rng(options.seed * 7919u + 17u);
    for (int move = 2; move <= static_cast<int>(moveCount); ++move) {
        const double draw = rng.uniform(0.0, 1.0);
        if (draw < 0.095) options.handsAfter.push_back(move);
        else if (draw < 0.14) options.fingersAfter.push_back(move);
        // A missed photograph now and then, never two in a row: the order of three moves
        // between two photographs cannot be seen, only guessed (and the guess is reviewed).
        else if (draw < 0.18 && move < static_cast<int>(moveCount) &&
                 (options.unseenMoves.empty() || options.unseenMoves.back() != move - 1)) {
            options.unseenMoves.push_back(move);
        }
    }
    options.handStay = 2;
    options.lateRemoval = std::max(options.lateRemoval, 2);
    // A knock set by the caller is kept. Otherwise a game of 60 moves gets it after move 40, and
    // one of 40 moves or fewer gets none.
    if (options.knockAfter == 0 && moveCount > 40) options.knockAfter = static_cast<int>(moveCount) * 2 / 3;
    return options;
}

// The corners of photograph frameIndex from a camera on a loose stand: a shift, a turn and a
// zoom about the board's centre, each moving a corner by up to a third of reach.
std::array<cv::Point2f, 4> nudgedCorners(const std::array<cv::Point2f, 4>& corners, double reach,
                                          std::uint64_t seed, size_t frameIndex) {
    // The first photograph keeps the exact corners, so the series starts from the framing the
    // options ask for.
    if (reach <= 0.0 || frameIndex == 0) return corners;
    cv::RNG rng(seed * 15485863u + frameIndex);
    const cv::Point2f centre = (corners[0] + corners[1] + corners[2] + corners[3]) * 0.25f;
    // The top edge spans 18 gaps between 19 lines. With an edge of 900 pixels and a reach of 0.3,
    // the spacing is 50 and part is 5 pixels.
    const double spacing = cv::norm(corners[2] - corners[1]) / 18.0;
    const double part = reach * spacing / 3.0;
    const double radius = cv::norm(corners[0] - centre);
    // Dividing by the radius turns a distance in pixels into an angle in radians: 5 pixels at a
    // radius of 600 is about 0.008. The zoom is scaled likewise.
    const double angle = rng.uniform(-1.0, 1.0) * part / radius;
    const double zoom = 1.0 + rng.uniform(-1.0, 1.0) * part / radius;
    const cv::Point2d shift(rng.uniform(-1.0, 1.0) * part, rng.uniform(-1.0, 1.0) * part);
    std::array<cv::Point2f, 4> moved;
    for (size_t k = 0; k < 4; ++k) {
        const cv::Point2d from = cv::Point2d(corners[k] - centre);
        const cv::Point2d turned(from.x * std::cos(angle) - from.y * std::sin(angle),
                                 from.x * std::sin(angle) + from.y * std::cos(angle));
        moved[k] = cv::Point2f(cv::Point2d(centre) + turned * zoom + shift);
    }
    return moved;
}

}  // namespace

std::vector<Frame> planSeries(const GameRecord& game, const SeriesOptions& requested) {
    const size_t limit = requested.moveLimit < 0
                             ? game.moves.size()
                             : std::min(game.moves.size(), static_cast<size_t>(requested.moveLimit));
    // The hard cases are drawn for the limited move count, so they fall within the moves that are
    // played.
    const SeriesOptions options = requested.hard ? withHardCases(requested, limit) : requested;
    cv::RNG rng(options.seed * 104729u + 3u);
    std::vector<Frame> frames;
    Position position = game.setup;
    struct LateStones {
        std::vector<int> points;
        char colour;
        int photosLeft;
    };
    std::vector<LateStones> late;
    std::map<int, cv::Point2f> displaced;
    Frame current;
    // Takes a snapshot and also counts down the late stones, so every photograph of whatever kind
    // uses up one of their turns, while unseen moves use none. Late stones are drawn only on empty
    // points, so a stone played there meanwhile wins. With photosLeft at 2, the move's own
    // photograph and the next one still show the captured stones.
    auto add = [&](FrameKind kind) {
        Frame frame = current;
        frame.kind = kind;
        frame.fileName = frameName(options.prefix, frames.size());
        frame.position = position;
        for (LateStones& stones : late) {
            for (int p : stones.points) {
                if (frame.position[static_cast<size_t>(p)] == '.') frame.position[static_cast<size_t>(p)] = stones.colour;
            }
            --stones.photosLeft;
        }
        late.erase(std::remove_if(late.begin(), late.end(), [](const LateStones& s) { return s.photosLeft <= 0; }),
                   late.end());
        frame.displaced = displaced;
        frames.push_back(frame);
    };
    add(FrameKind::Start);
    int handStayLeft = 0;
    for (size_t i = 0; i < limit; ++i) {
        const SgfMove& move = game.moves[i];
        const Position before = position;
        playMove(position, move.colour, move.index);
        current.moveNumber = static_cast<int>(i + 1);
        current.move = move;
        std::vector<int> captured;
        for (int p = 0; p < kPoints; ++p) {
            if (before[static_cast<size_t>(p)] != '.' && position[static_cast<size_t>(p)] == '.') captured.push_back(p);
        }
        // A captured stone takes its displacement with it; otherwise a later stone on the same
        // point would appear pushed aside too.
        for (auto it = displaced.begin(); it != displaced.end();) {
            it = position[static_cast<size_t>(it->first)] == '.' ? displaced.erase(it) : std::next(it);
        }
        // In a hard series two captures in five are taken off late; players mostly clear at once.
        if (!captured.empty() && options.lateRemoval > 0 && (!options.hard || rng.uniform(0.0, 1.0) < 0.4)) {
            // The upper bound of an integer uniform is exclusive, so this gives 1 to lateRemoval
            // photographs.
            late.push_back({captured, move.colour == 'B' ? 'W' : 'B', rng.uniform(1, options.lateRemoval + 1)});
        }
        // The test on i keeps i - 3 in range. For knockAfter 40, i is 39 and the victim is move
        // 37, unless that was a pass or its point is now empty.
        if (current.moveNumber == options.knockAfter && i >= 3) {
            // The stone played three moves ago is pushed off its point by the hand.
            const int victim = game.moves[i - 3].index;
            if (victim >= 0 && position[static_cast<size_t>(victim)] != '.') displaced[victim] = cv::Point2f(0.36f, 0.14f);
        }
        // The board, late stones and displacement are already updated, so the next photograph
        // shows this move together with its own. Hands, fingers and repeats due after this move
        // are dropped with it.
        if (listed(options.unseenMoves, current.moveNumber)) continue;
        add(move.index < 0 ? FrameKind::Pass : FrameKind::Move);
        if (listed(options.handsAfter, current.moveNumber)) handStayLeft = options.handStay;
        for (; handStayLeft > 0; --handStayLeft) add(FrameKind::Hand);
        if (listed(options.fingersAfter, current.moveNumber)) add(FrameKind::Fingers);
        if (options.repeatEvery > 0 && current.moveNumber % options.repeatEvery == 0) {
            add(FrameKind::Repeat);
        }
    }
    return frames;
}

// The knock applies strictly after the given move: with cameraKnockAfter 50, photographs of move
// 50 keep the old corners and those of move 51 have the new ones.
std::array<cv::Point2f, 4> frameCorners(const SeriesOptions& options, int moveNumber) {
    const std::array<cv::Point2f, 4> corners = framedCorners(options.framing, options.size);
    const bool knocked = options.cameraKnockAfter > 0 && moveNumber > options.cameraKnockAfter;
    return knocked ? knockedCorners(corners, options.size, options.knock) : corners;
}

cv::Mat renderFrame(const Frame& frame, size_t frameIndex, size_t frameCount,
                    const SeriesOptions& options) {
    RenderOptions render = defaultOptions(options.size, options.seed * 1000003u + frameIndex);
    render.corners = nudgedCorners(frameCorners(options, frame.moveNumber), options.cameraNudge, options.seed, frameIndex);
    render.clutter = options.clutter;
    render.glare = options.glare;
    // The lamp stays where it is over the series.
    cv::RNG lamp(options.seed);
    // Drawn in its own statement because C++ does not fix the order in which arguments are
    // evaluated, and the two draws must not swap.
    const float u = static_cast<float>(lamp.uniform(0.2, 0.8));
    render.glarePlace = cv::Point2f(u, static_cast<float>(lamp.uniform(0.2, 0.8)));
    render.woodTable = options.woodTable;
    render.bowls = options.bowls;
    render.secondBoard = options.secondBoard;
    render.light = options.light;
    render.stoneLean = options.stoneLean;
    const double progress = frameCount > 1 ? double(frameIndex) / double(frameCount - 1) : 0.0;
    // Half a sine wave: full light at both ends and the deepest dip midway. With a drift of 0.2,
    // the middle frame has brightness 0.8.
    render.brightness = 1.0 - options.drift * std::sin(progress * 3.14159265);
    // The new light comes in evenly over relightOver moves: with relightAfter 100 and relightOver
    // 4, move 101 is a quarter changed and move 104 fully. The lower bound of 1 avoids dividing by
    // zero. Brightness is multiplied, so the drift carries on underneath.
    if (options.relightAfter > 0 && frame.moveNumber > options.relightAfter) {
        const double turned =
            std::min(1.0, double(frame.moveNumber - options.relightAfter) / double(std::max(options.relightOver, 1)));
        render.light = options.light * static_cast<float>(1.0 - turned) + options.relitLight * static_cast<float>(turned);
        render.brightness *= 1.0 + (options.relitBrightness - 1.0) * turned;
    }
    if (options.webcamBlur > 0.0) {
        // Seeded per frame, so exposure jumps from one photograph to the next instead of drifting.
        cv::RNG exposure(options.seed * 32452843u + frameIndex);
        render.blur = options.webcamBlur;
        render.noiseSigma = 5.0;
        render.brightness *= exposure.uniform(0.9, 1.1);
    }
    render.hand = frame.kind == FrameKind::Hand      ? HandKind::Full
                  : frame.kind == FrameKind::Fingers ? HandKind::Fingers
                                                     : HandKind::None;
    render.displaced = frame.displaced;
    return renderPhoto(frame.position, render);
}

std::vector<Frame> writeSeries(const GameRecord& game, const SeriesOptions& options,
                               const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    const std::vector<Frame> frames = planSeries(game, options);
    // Frames are independent and seeded by their index: render them on every core.
    const size_t workers = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::future<void>> running;
    for (size_t worker = 0; worker < workers; ++worker) {
        running.push_back(std::async(std::launch::async, [&, worker] {
            // Each worker takes every workers-th frame: with four workers, worker 1 draws frames
            // 1, 5, 9 and so on. No frame is shared, and the plan and options are only read, so no
            // lock is needed.
            for (size_t i = worker; i < frames.size(); i += workers) {
                const cv::Mat photo = renderFrame(frames[i], i, frames.size(), options);
                const std::filesystem::path path = folder / frames[i].fileName;
                writeJpeg(path, photo, options.jpeg);
            }
        }));
    }
    // get rethrows a worker's exception, in which case truth.txt is not written. Futures from
    // std::async wait in their destructors, so the captured references outlive the remaining
    // workers.
    for (std::future<void>& done : running) done.get();
    writeTruth(frames, options, folder);
    return frames;
}

// Each planned frame becomes handFrames images with a hand over the new position, then stillFrames
// without; the first has no hand images. Three positions with 2 and 5 give 19 images. From the
// options, only the size and what planSeries reads have an effect: framing, light and displaced
// stones are not passed on.
std::vector<cv::Mat> filmFrames(const GameRecord& game, const SeriesOptions& options, int handFrames, int stillFrames) {
    std::vector<cv::Mat> frames;
    std::uint64_t seed = 1;
    const std::vector<Frame> positions = planSeries(game, options);
    for (size_t p = 0; p < positions.size(); ++p) {
        RenderOptions render = defaultOptions(options.size, seed);
        for (int h = 0; p > 0 && h < handFrames; ++h) {
            // A new seed for each image gives neighbouring stills different noise, as in real
            // film.
            render.seed = ++seed;
            render.hand = HandKind::Full;
            frames.push_back(renderPhoto(positions[p].position, render));
        }
        render.hand = HandKind::None;
        for (int s = 0; s < stillFrames; ++s) {
            render.seed = ++seed;
            frames.push_back(renderPhoto(positions[p].position, render));
        }
    }
    return frames;
}

}  // namespace kivo::render
