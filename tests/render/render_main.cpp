// kivo-render: synthetic photographs of a board for tests, demos and benchmarks.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>


#include "render/photo_series.h"

namespace {

using namespace kivo::render;

// Turns a command line into a SeriesOptions and a GameRecord, then either writes a whole series of
// photographs or renders one position to a JPEG. Arguments are read once from left to right into
// the options, and rendering starts only after they have all been accepted. Both modes share the
// game source and the plan of frames; the position mode keeps only the last planned frame. Bad
// usage ends the process with status 2 from wherever it is found, while a failure in reading or
// rendering ends it with status 1.
constexpr const char* kUsage =
    "usage:\n"
    "  kivo-render game OUT_FOLDER (--sgf FILE | --moves \"pd dp ...\") [--limit N]\n"
    "              [--size WxH] [--seed N] [--repeat-every N] [--hands N,N,...]\n"
    "              [--drift X] [--quality Q] [--prefix TEXT] [--fingers N,N,...]\n"
    "              [--hand-stay N] [--unseen N,N,...] [--late-removal N] [--knock N] [--hard]\n"
    "              [--camera-knock N] [--knock-turn DEGREES] [--knock-scale S] [--knock-shift X,Y]\n"
    "              [--camera-nudge SPACINGS] [--stone-lean SPACINGS]\n"
    "              [--webcam BLUR] [--relight N --relight-light COLOUR --relight-brightness B\n"
    "              [--relight-over MOVES]]\n"
    "  kivo-render position OUT_FILE.jpg [--sgf FILE | --moves \"pd dp ...\"] [--limit N]\n"
    "              [--size WxH] [--seed N] [--hand]\n"
    "Both take the framing, the table and the JPEG layout: [--framing centred|corner|filling|beside]\n"
    "  [--clutter] [--glare] [--wood-table] [--bowls] [--second-board]\n"
    "  [--light white|blue|green|pink|orange]\n"
    "  [--sampling 420|422|444] [--restart ROWS] [--progressive] [--arithmetic] [--grey]\n"
    "  [--orientation 1|3|6|8] (the pixels are stored turned; the tag turns them back)\n"
    "Corners (bottom-left, top-left, top-right, bottom-right) go to OUT_FOLDER/truth.txt\n"
    "or, for one position, to standard output.\n";

// Exits the process instead of throwing, so the try block in main does not see it. Callers rely on
// it not returning: they dereference an optional or use a parsed value right after the check,
// without an else branch.
[[noreturn]] void usageError(const std::string& message) {
    std::cerr << "kivo-render: " << message << "\n" << kUsage;
    std::exit(2);
}

// The option name is passed only for the message. A sign and leading blanks are accepted, as
// strtol does, so "-1" can be given to --limit for every move.
long parseNumber(const std::string& text, const std::string& option) {
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // The end pointer must have reached the terminator, so "12a" is refused because it stops at
    // the "a". Empty text needs its own test: strtol consumes nothing there and end already points
    // at the terminator.
    if (text.empty() || *end != '\0') {
        usageError(option + " wants a whole number, not \"" + text + "\"");
    }
    return value;
}

// Splits at commas and hands each piece to parseNumber, so "4,8" gives 4 and 8. An empty piece in
// the middle, as in "4,,8", is a usage error, while a comma at the very end adds no piece. Order
// and duplicates are kept as typed.
std::vector<int> parseList(const std::string& text, const std::string& option) {
    std::vector<int> values;
    std::stringstream list(text);
    std::string item;
    while (std::getline(list, item, ',')) values.push_back(static_cast<int>(parseNumber(item, option)));
    return values;
}

cv::Size parseSize(const std::string& text) {
    int width = 0, height = 0;
    char x = 0;
    std::istringstream in(text);
    // The extraction is tested first, so the range checks see only numbers that were really read.
    // For "1600x1200" the first number stops at the "x", which lands in the char, and the rest is
    // the height. Both limits are inclusive.
    if (!(in >> width >> x >> height) || x != 'x' || width < 200 || height < 150 || width > 4000 ||
        height > 3000) {
        usageError("--size wants WxH from 200x150 to 4000x3000, not \"" + text + "\"");
    }
    return {width, height};
}

cv::Point2f parseShift(const std::string& text) {
    float x = 0, y = 0;
    char comma = 0;
    std::istringstream in(text);
    // Each share is limited in size on its own, with the sign kept: "0.1,-0.05" passes and "0.6,0"
    // does not.
    if (!(in >> x >> comma >> y) || comma != ',' || std::abs(x) > 0.5f || std::abs(y) > 0.5f) {
        usageError("--knock-shift wants X,Y as shares of the photograph's sides, -0.5 to 0.5, not \"" + text + "\"");
    }
    return {x, y};
}

// Reads the bytes unchanged, without line-end translation. A file that cannot be opened ends the
// program here with status 1, because the command line itself was well formed.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::cerr << "kivo-render: cannot read " << path << "\n";
        std::exit(1);
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    // Help that was asked for is a success, but a call without arguments gets the same text with
    // status 2, so a script notices it.
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        std::cout << kUsage;
        return args.empty() ? 2 : 0;
    }
    // From here on args[0] is the mode and args[1] the output path, which is why the option loop
    // starts at 2.
    if (args.size() < 2 || (args[0] != "game" && args[0] != "position")) {
        usageError("expected \"game\" or \"position\" and an output path");
    }
    const bool series = args[0] == "game";
    SeriesOptions options;
    std::string sgfPath, moveList;
    bool hand = false;
    for (size_t i = 2; i < args.size(); ++i) {
        // A reference to this element, not to whatever i points at later: value() moves i on, and
        // the messages built afterwards must still name the option.
        const std::string& option = args[i];
        // Takes the next argument and advances i, so the loop's own increment then steps past the
        // value. Call it exactly once per option; a second call would swallow the following
        // argument. The value is not inspected, so one that begins with dashes is taken too.
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) usageError(option + " needs a value");
            return args[++i];
        };
        // An option tied to one mode tests series in its own condition. In the other mode it falls
        // through the whole chain to the unknown option error, before its value is consumed. A
        // repeated option overwrites the earlier setting.
        if (option == "--sgf") sgfPath = value();
        else if (option == "--moves") moveList = value();
        else if (option == "--limit") options.moveLimit = static_cast<int>(parseNumber(value(), option));
        else if (option == "--size") options.size = parseSize(value());
        else if (option == "--seed") options.seed = static_cast<std::uint64_t>(parseNumber(value(), option));
        else if (option == "--repeat-every" && series) options.repeatEvery = static_cast<int>(parseNumber(value(), option));
        else if (option == "--hands" && series) options.handsAfter = parseList(value(), option);
        else if (option == "--fingers" && series) options.fingersAfter = parseList(value(), option);
        else if (option == "--unseen" && series) options.unseenMoves = parseList(value(), option);
        else if (option == "--hand-stay" && series) options.handStay = static_cast<int>(parseNumber(value(), option));
        else if (option == "--late-removal" && series) options.lateRemoval = static_cast<int>(parseNumber(value(), option));
        else if (option == "--knock" && series) options.knockAfter = static_cast<int>(parseNumber(value(), option));
        else if (option == "--camera-knock" && series) options.cameraKnockAfter = static_cast<int>(parseNumber(value(), option));
        else if (option == "--hard" && series) options.hard = true;
        else if (option == "--drift" && series) options.drift = std::atof(value().c_str());
        else if (option == "--camera-nudge" && series) options.cameraNudge = std::atof(value().c_str());
        else if (option == "--knock-turn" && series) options.knock.turn = std::atof(value().c_str());
        else if (option == "--knock-scale" && series) options.knock.scale = std::atof(value().c_str());
        else if (option == "--knock-shift" && series) options.knock.shift = parseShift(value());
        else if (option == "--stone-lean") options.stoneLean = std::atof(value().c_str());
        else if (option == "--webcam") options.webcamBlur = std::atof(value().c_str());
        else if (option == "--clutter") options.clutter = true;
        else if (option == "--glare") options.glare = true;
        else if (option == "--wood-table") options.woodTable = true;
        else if (option == "--bowls") options.bowls = true;
        else if (option == "--second-board") options.secondBoard = true;
        else if (option == "--light") {
            const std::optional<cv::Vec3f> light = lightNamed(value());
            if (!light) usageError("--light wants white, blue, green, pink or orange");
            options.light = *light;
        }
        else if (option == "--relight" && series) options.relightAfter = static_cast<int>(parseNumber(value(), option));
        else if (option == "--relight-light" && series) {
            // Only the colour is stored here. Without --relight, relightAfter stays 0, which
            // SeriesOptions defines as never changing the lamp.
            const std::optional<cv::Vec3f> light = lightNamed(value());
            if (!light) usageError("--relight-light wants white, blue, green, pink or orange");
            options.relitLight = *light;
        }
        else if (option == "--relight-brightness" && series) options.relitBrightness = std::atof(value().c_str());
        else if (option == "--relight-over" && series) options.relightOver = static_cast<int>(parseNumber(value(), option));
        else if (option == "--quality") options.jpeg.quality = static_cast<int>(parseNumber(value(), option));
        else if (option == "--sampling") {
            if (!setSampling(options.jpeg, value())) usageError("--sampling wants 420, 422 or 444");
        } else if (option == "--restart") options.jpeg.restartRows = static_cast<int>(parseNumber(value(), option));
        else if (option == "--progressive") options.jpeg.progressive = true;
        else if (option == "--arithmetic") options.jpeg.arithmetic = true;
        else if (option == "--grey") options.jpeg.grey = true;
        else if (option == "--orientation") {
            options.jpeg.orientation = static_cast<int>(parseNumber(value(), option));
            // These are the four orientation tags without mirroring; the mirrored ones, 2, 4, 5
            // and 7, are refused along with everything outside 1 to 8.
            if (options.jpeg.orientation != 1 && options.jpeg.orientation != 3 && options.jpeg.orientation != 6 &&
                options.jpeg.orientation != 8) {
                usageError("--orientation wants 1, 3, 6 or 8");
            }
        } else if (option == "--framing") {
            const std::optional<Framing> framing = framingNamed(value());
            if (!framing) usageError("--framing wants centred, corner, filling or beside");
            options.framing = *framing;
        }
        else if (option == "--prefix" && series) options.prefix = value();
        else if (option == "--hand" && !series) hand = true;
        else usageError("unknown option " + option);
    }
    // Checked after the loop because the two options may come in either order.
    if (!sgfPath.empty() && !moveList.empty()) {
        usageError("give either --sgf or --moves");
    }
    // SgfError is a runtime_error, so a bad record arrives in the same handler as other standard
    // exceptions from planning, rendering and writing.
    try {
        const GameRecord game = !sgfPath.empty() ? readSgfMainLine(readFile(sgfPath))
                                                 : movesFromList(moveList);
        if (series) {
            const std::vector<Frame> frames = writeSeries(game, options, args[1]);
            std::cout << frames.size() << " photographs in " << args[1] << "\n";
            return 0;
        }
        // Planning the game gives the position after the last move wanted, with --limit applied,
        // without rendering the photographs before it.
        const std::vector<Frame> frames = planSeries(game, options);
        Frame last = frames.back();
        // Replaces the planned kind, so that --hand alone decides whether a hand is drawn,
        // whatever the last frame was.
        last.kind = hand ? FrameKind::Hand : FrameKind::Move;
        // Presented as the only frame of a series of one, not with its index in the plan.
        const cv::Mat photo = renderFrame(last, 0, 1, options);
        writeJpeg(args[1], photo, options.jpeg);
        std::cout << "corners";
        // The corners follow from framing and size alone. That is enough here, since the options
        // that knock or nudge the camera are accepted only for a series.
        for (const cv::Point2f& corner : framedCorners(options.framing, options.size)) {
            std::cout << ' ' << corner.x << ',' << corner.y;
        }
        std::cout << "\n";
        return 0;
    } catch (const std::exception& error) {
        std::cerr << "kivo-render: " << error.what() << "\n";
        return 1;
    }
}
