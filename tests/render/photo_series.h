// A folder of photographs of a game as a fixed camera would take them: one photograph per
// move, with optional repeated photographs, photographs with a hand over the board and a
// slow drift of the light, plus a ground-truth file describing every photograph.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "render/board_renderer.h"
#include "render/jpeg_writer.h"
#include "render/sgf_main_line.h"

namespace kivo::render {

enum class FrameKind { Start, Move, Pass, Repeat, Hand, Fingers };

struct Frame {
    std::string fileName;
    FrameKind kind = FrameKind::Start;
    int moveNumber = 0;  // moves played up to this photograph
    SgfMove move;        // the move this photograph shows, for Move and Pass
    Position position = emptyPosition();  // what the board shows: captured stones not yet taken off included
    std::map<int, cv::Point2f> displaced;  // stones knocked off their points, offsets in spacings
};

struct SeriesOptions {
    cv::Size size{1600, 1200};
    std::uint64_t seed = 1;
    int moveLimit = -1;     // -1: every move of the record
    int repeatEvery = 0;    // a second photograph of the same position after every n-th move
    std::vector<int> handsAfter;  // a hand photograph after these move numbers
    std::vector<int> fingersAfter;  // a photograph with fingertips over a few intersections after these
    int handStay = 1;             // photographs in a row for each hand, the hand moving between them
    std::vector<int> unseenMoves;  // moves that get no photograph of their own
    int lateRemoval = 0;          // captured stones stay on the board for this many photographs
    int knockAfter = 0;           // after this move a stone is knocked off its point (0: none)
    int cameraKnockAfter = 0;     // after this move the camera is knocked and the board sits elsewhere (0: never)
    CameraKnock knock;            // where it leaves the board
    // A camera on a loose stand: from the second photograph on each one is shifted, turned and
    // zoomed at random, its corners moving by up to this many grid spacings (0: fixed).
    double cameraNudge = 0.0;
    double stoneLean = 0.0;  // spacings a stone's top lies beyond its base (a camera beside the table)
    // A webcam: soft focus of this sigma in pixels, and noise and light that change with
    // every frame (auto exposure).
    double webcamBlur = 0.0;
    bool clutter = false;         // a busy table around the board
    bool glare = false;           // a lamp's reflection over the board
    bool woodTable = false;       // the table the same wood as the board
    bool bowls = false;           // bowls and lids beside the board
    bool secondBoard = false;     // another game on the next table, partly in view
    cv::Vec3f light{1.0f, 1.0f, 1.0f};  // the lamp's colour, a gain per channel (blue, green, red)
    // Another lamp from after this move on (0: never): its colour, and its strength against the
    // first's; the light turns to it over this many moves (0: at once), as daylight fades.
    int relightAfter = 0;
    cv::Vec3f relitLight{1.0f, 1.0f, 1.0f};
    double relitBrightness = 1.0;
    int relightOver = 0;
    // Every hard case at once, placed by the seed: a hand after about one move in seven (a
    // third of them fingertips, some staying for three photographs), a move in 25 without a
    // photograph, two captures in five taken off one or two photographs late, one knocked stone.
    bool hard = false;
    double drift = 0.0;     // the light changes by up to this fraction over the series
    Framing framing = Framing::Centred;
    JpegLayout jpeg;
    std::string prefix = "IMG_";
};

// The frames of a series, without rendering them.
std::vector<Frame> planSeries(const GameRecord& game, const SeriesOptions& options);

// Renders every frame into folder as JPEG and writes folder/truth.txt. Returns the frames.
std::vector<Frame> writeSeries(const GameRecord& game, const SeriesOptions& options,
                               const std::filesystem::path& folder);

// Where the outer intersections lie in a frame showing moveNumber moves.
std::array<cv::Point2f, 4> frameCorners(const SeriesOptions& options, int moveNumber);

// The frames of the game as a camera films it: each position alone for stillFrames frames,
// a hand moving over the board for handFrames frames before every position but the first.
// Every frame has its own noise.
std::vector<cv::Mat> filmFrames(const GameRecord& game, const SeriesOptions& options, int handFrames, int stillFrames);

// Renders one frame of a series as an 8-bit BGR photograph.
cv::Mat renderFrame(const Frame& frame, size_t frameIndex, size_t frameCount,
                    const SeriesOptions& options);

const char* frameKindName(FrameKind kind);

}  // namespace kivo::render
