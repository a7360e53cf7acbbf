/*
 * Paints an artificial photograph of a Go board from a position and a set of options. The wood,
 * grid and stones are drawn flat on a square canvas, and one perspective transform, fixed by where
 * the four outer grid corners must land, carries that canvas into the photograph. The table and
 * the things on it are painted before the board and hands and glare after it; light, blur and
 * noise then change the finished pixels. Corners run bottom left, top left, top right, bottom
 * right throughout, and colours are blue, green, red. One random generator, seeded from the
 * options, passes through the steps in turn, so adding, dropping or reordering a draw changes what
 * later steps paint for the same seed.
 */
#include "render/board_renderer.h"

#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>

namespace kivo::render {

namespace {

// Colours as (blue, green, red). The wood is bright enough that an empty intersection,
// grid lines included, reads well above the black-stone level.
const cv::Vec3f kWood(118.0f, 188.0f, 228.0f);
const cv::Scalar kGridLine(55, 70, 85);
const cv::Scalar kTable(52, 60, 70);
const cv::Scalar kSkin(98, 128, 188);
const cv::Scalar kSleeve(120, 62, 42);
constexpr std::array<int, 3> kStarLines = {3, 9, 15};

// Measures the top edge and the left edge of the grid and takes the longer, since 19 lines leave
// 18 gaps. With the corners for Framing::Beside in a 1000 by 1000 photograph the top is 500 pixels
// and the left about 696, which gives about 38.7 pixels. Under perspective this is one typical
// size for the things drawn on the photograph, not the spacing at each point.
double spacingInPhoto(const std::array<cv::Point2f, 4>& corners) {
    const double width = cv::norm(corners[2] - corners[1]);
    const double height = cv::norm(corners[0] - corners[1]);
    return std::max(width, height) / 18.0;
}

// The board as seen from straight above, grid line 0 at margin pixels from the edge.
struct Canvas {
    // Square, 8 bits a channel. Copying a Canvas shares these pixels, because cv::Mat copies only
    // its header; a separate drawing needs clone().
    cv::Mat image;
    double spacing;
    double margin;
    // Takes the column first, then the row, and gives x, y in canvas pixels.
    cv::Point2f point(int col, int row) const {
        return {static_cast<float>(margin + col * spacing), static_cast<float>(margin + row * spacing)};
    }
};

// Leaves a margin of 0.9 spacings outside the outer lines. At a spacing of 40 the margin is 36 and
// the side 18 * 40 + 72 = 792, so the last line lies at 756, again 36 from the edge.
Canvas drawWood(double spacing, cv::RNG& rng) {
    Canvas canvas;
    canvas.spacing = spacing;
    canvas.margin = spacing * 0.9;
    const int side = static_cast<int>(std::lround(18 * spacing + 2 * canvas.margin));
    canvas.image.create(side, side, CV_8UC3);
    const double phase = rng.uniform(0.0, 6.28);
    // Dividing by the spacing keeps the number of grain bands across the board independent of the
    // canvas resolution: at a spacing of 80 the frequency is half that at 40, over twice as many
    // pixels.
    const double frequency = rng.uniform(0.02, 0.04) * 40.0 / spacing;
    for (int y = 0; y < side; ++y) {
        cv::Vec3b* row = canvas.image.ptr<cv::Vec3b>(y);
        for (int x = 0; x < side; ++x) {
            // The value changes mostly with y, so the grain runs along the rows, and the slow sine
            // of x bends it. The two waves add at most 7 levels either way, which keeps the wood's
            // channels within 111 to 235, clear of clipping.
            const double grain = 5.0 * std::sin(y * frequency + phase + 0.8 * std::sin(x * 0.004)) +
                                 2.0 * std::sin(y * frequency * 3.1 + x * 0.002);
            for (int c = 0; c < 3; ++c) {
                row[x][c] = cv::saturate_cast<uchar>(kWood[c] + grain);
            }
        }
    }
    return canvas;
}

void drawGrid(Canvas& canvas) {
    // OpenCV reads coordinates as sixteenths of a pixel with this shift, so each must be
    // multiplied by 16 first: 36.5 becomes 584. Without it, lines would snap to whole pixels and
    // their spacing would be uneven.
    const int shift = 4;  // sub-pixel precision for anti-aliased drawing
    const double scale = 1 << shift;
    // Thickness stays in whole pixels, unlike the coordinates: a spacing of 40 gives 1 and a
    // spacing of 60 gives 2. The lower bound matters because cv::line refuses a thickness of 0.
    const int thickness = std::max(1, static_cast<int>(std::lround(canvas.spacing / 30.0)));
    for (int i = 0; i < kSize; ++i) {
        // a to b is the vertical line of column i, c to d the horizontal line of row i.
        const cv::Point2f a = canvas.point(i, 0), b = canvas.point(i, kSize - 1);
        const cv::Point2f c = canvas.point(0, i), d = canvas.point(kSize - 1, i);
        cv::line(canvas.image, cv::Point(a * scale), cv::Point(b * scale), kGridLine, thickness,
                 cv::LINE_AA, shift);
        cv::line(canvas.image, cv::Point(c * scale), cv::Point(d * scale), kGridLine, thickness,
                 cv::LINE_AA, shift);
    }
    for (int row : kStarLines) {
        for (int col : kStarLines) {
            // The shift applies to a circle's radius too, so the radius is scaled like the centre:
            // at a spacing of 40 it is 4 pixels, passed as 64.
            cv::circle(canvas.image, cv::Point(canvas.point(col, row) * scale),
                       static_cast<int>(canvas.spacing * 0.1 * scale), kGridLine, cv::FILLED,
                       cv::LINE_AA, shift);
        }
    }
}

// The unit direction on the board, at a point of the canvas, away from the camera: seen from
// beside the table the board is foreshortened along it, most where the camera looks along
// the board, and its scale in the photograph falls along it.
cv::Point2f awayFromCamera(const cv::Mat& toPhoto, cv::Point2f at, double spacing) {
    // Measures how the transform stretches the canvas near p. The points one pixel either side of
    // p are mapped, and half their differences form the columns of the local 2 by 2 derivative.
    // Its singular value decomposition gives the largest stretch, which is returned, and the
    // canvas directions of largest and smallest stretch as the rows of directions.
    auto stretch = [&](cv::Point2f p, cv::Matx22d& directions) {
        std::vector<cv::Point2f> around = {p - cv::Point2f(1, 0), p + cv::Point2f(1, 0), p - cv::Point2f(0, 1), p + cv::Point2f(0, 1)};
        cv::perspectiveTransform(around, around, toPhoto);
        const cv::Point2f dx = (around[1] - around[0]) * 0.5f, dy = (around[3] - around[2]) * 0.5f;
        cv::Matx21d scales;
        cv::Matx22d left;
        cv::SVD::compute(cv::Matx22d(dx.x, dy.x, dx.y, dy.y), scales, left, directions);
        return scales(0);
    };
    cv::Matx22d directions, unused;
    stretch(at, directions);
    // Row 1 belongs to the smaller singular value, so it is the direction in which the board is
    // most foreshortened. A singular vector's sign is arbitrary, so it may still point towards the
    // camera.
    cv::Point2f away(static_cast<float>(directions(1, 0)), static_cast<float>(directions(1, 1)));
    const float step = static_cast<float>(spacing);
    // Things farther away appear smaller, so the scale one spacing ahead should be less than one
    // spacing behind. If it is greater, the vector points at the camera and is turned round.
    if (stretch(at + away * step, unused) > stretch(at - away * step, unused)) away = -away;
    return away;
}

// A stone lit from the upper left: a base disc, then lighter discs shifted toward the
// light, then a soft shadow on the board below it. Seen from beside the table its top lies
// beyond its base by lean (in spacings), its side between them.
void drawStone(Canvas& canvas, int index, char colour, cv::Point2f offset, cv::Point2f lean) {
    // The index counts along rows: on 19 lines, index 60 is column 3, row 3. The offset is in
    // spacings, so it means the same at any canvas resolution.
    const cv::Point2f centre = canvas.point(index % kSize, index / kSize) + offset * static_cast<float>(canvas.spacing);
    const cv::Point2f top = centre + lean * static_cast<float>(canvas.spacing);
    // Just under half a spacing, so neighbouring stones that are not displaced leave a narrow gap
    // of wood: at a spacing of 40 each is 37.6 pixels wide.
    const double radius = canvas.spacing * 0.47;
    const int shift = 4;
    const double scale = 1 << shift;
    auto disc = [&](cv::Point2f at, double r, const cv::Scalar& c) {
        cv::circle(canvas.image, cv::Point(at * scale), static_cast<int>(r * scale), c,
                   cv::FILLED, cv::LINE_AA, shift);
    };
    // Image y grows downward, so both parts are negative for light from the upper left.
    const cv::Point2f towardLight(static_cast<float>(-radius * 0.25), static_cast<float>(-radius * 0.25));
    const bool black = colour == 'B';
    const cv::Scalar edge = black ? cv::Scalar(22, 22, 24) : cv::Scalar(200, 204, 207);
    const cv::Scalar body = black ? cv::Scalar(34, 34, 37) : cv::Scalar(226, 230, 232);
    const cv::Scalar light = black ? cv::Scalar(62, 62, 66) : cv::Scalar(244, 246, 247);
    // The shadow goes down first and the base disc covers most of it, which leaves a thin crescent
    // at the lower right.
    disc(centre + cv::Point2f(static_cast<float>(radius * 0.07), static_cast<float>(radius * 0.09)),
         radius, cv::Scalar(70, 110, 140));
    disc(centre, radius, edge);
    // With no lean the top and base coincide and there is no side to draw; the test also keeps the
    // division by the length of lean from dividing by zero.
    if (lean != cv::Point2f()) {
        // Perpendicular to the lean and one radius long, so the four corners are the ends of the
        // two discs' diameters. They are listed in order round the shape, as a convex fill needs,
        // and the strip joins base and top without a step.
        const cv::Point2f across = cv::Point2f(-lean.y, lean.x) * static_cast<float>(radius / cv::norm(lean));
        const cv::Point corners[] = {cv::Point((centre - across) * scale), cv::Point((top - across) * scale),
                                     cv::Point((top + across) * scale), cv::Point((centre + across) * scale)};
        cv::fillConvexPoly(canvas.image, corners, 4, edge, cv::LINE_AA, shift);
        disc(top, radius, edge);
    }
    // The face is shifted by 0.075 of the radius on each axis, about 0.106 in all. With its own
    // 0.88 it reaches 0.986 of the radius, so a rim in the edge colour remains all round.
    disc(top + towardLight * 0.3f, radius * 0.88, body);
    disc(top + towardLight, radius * 0.35, light);
}

// The wooden table takes nothing from rng while the plain one fills a texture from it, so
// switching between them also changes the later random choices for the same seed.
cv::Mat makeTable(cv::Size size, bool wood, cv::RNG& rng) {
    cv::Mat table(size, CV_8UC3, kTable);
    if (wood) {
        // The board's wood a shade darker, its grain across the board's.
        for (int y = 0; y < size.height; ++y) {
            cv::Vec3b* row = table.ptr<cv::Vec3b>(y);
            for (int x = 0; x < size.width; ++x) {
                // Here the bands change mainly with x, so they run down the photograph.
                const double grain = 6.0 * std::sin(x * 0.05 + 0.7 * std::sin(y * 0.01)) + 2.0 * std::sin(x * 0.17);
                for (int c = 0; c < 3; ++c) row[x][c] = cv::saturate_cast<uchar>(kWood[c] * 0.92 + grain);
            }
        }
        return table;
    }
    // Noise is made at an eighth of the size and enlarged, which gives soft blotches, not
    // single-pixel specks. The extra pixel each way keeps the texture from being empty for a
    // photograph under 8 pixels. Negative draws become 0 in unsigned bytes, so the texture only
    // brightens the table.
    cv::Mat texture(size / 8 + cv::Size(1, 1), CV_8UC3);
    rng.fill(texture, cv::RNG::NORMAL, cv::Scalar::all(0), cv::Scalar::all(6));
    cv::Mat large;
    cv::resize(texture, large, size, 0, 0, cv::INTER_LINEAR);
    cv::add(table, large, table);
    return table;
}

// Multiplies each channel by its own gain and clips at 255. A light of (1, 0.55, 1.2) takes the
// plain wood colour from green 188 to 103, and its red of 228 to 273.6, stored as 255. White light
// changes nothing and returns early.
void applyColouredLight(cv::Mat& photo, const cv::Vec3f& light) {
    if (light == cv::Vec3f(1.0f, 1.0f, 1.0f)) return;
    photo.forEach<cv::Vec3b>([&](cv::Vec3b& pixel, const int*) {
        for (int c = 0; c < 3; ++c) pixel[c] = cv::saturate_cast<uchar>(pixel[c] * light[c]);
    });
}

// Fills the board's outline moved right and down by part of a spacing. It must be painted before
// the board, which then covers all but the strip along the right and bottom.
void drawBoardShadow(cv::Mat& photo, const std::array<cv::Point2f, 4>& outline, double spacing) {
    std::vector<cv::Point> shadow;
    const cv::Point2f offset(static_cast<float>(spacing * 0.25), static_cast<float>(spacing * 0.35));
    for (const cv::Point2f& p : outline) {
        shadow.emplace_back(p + offset);
    }
    cv::fillConvexPoly(photo, shadow, cv::Scalar(25, 28, 32), cv::LINE_AA);
}

// The photograph point at (u, v) of the way across and down the grid, 0 .. 1 each.
cv::Point2f pointOnBoard(const std::array<cv::Point2f, 4>& corners, float u, float v) {
    // Interpolates in a straight line along the top and bottom edges, then between them, without
    // perspective. In a slanted view (0.5, 0.5) is therefore not the middle intersection: with the
    // corners for Framing::Beside it lies at 0.58 of the height, while the grid's centre appears
    // near 0.50.
    const cv::Point2f top = corners[1] + (corners[2] - corners[1]) * u;
    const cv::Point2f bottom = corners[0] + (corners[3] - corners[0]) * u;
    return top + (bottom - top) * v;
}

void drawHand(cv::Mat& photo, const std::array<cv::Point2f, 4>& corners, double spacing,
              cv::RNG& rng) {
    // The hand reaches to a point well inside the board from the bottom edge of the photo.
    const float u = static_cast<float>(rng.uniform(0.3, 0.7));
    const float v = static_cast<float>(rng.uniform(0.3, 0.6));
    const cv::Point2f fingertip = pointOnBoard(corners, u, v);
    // The elbow lies one spacing below the last row, so the sleeve runs out of the photograph and
    // does not end inside it.
    const cv::Point2f elbow(fingertip.x + static_cast<float>(rng.uniform(-2.0, 2.0) * spacing),
                            static_cast<float>(photo.rows + spacing));
    const int armWidth = static_cast<int>(spacing * 3.2);
    cv::line(photo, elbow, fingertip + cv::Point2f(0, static_cast<float>(spacing * 3)), kSleeve,
             armWidth, cv::LINE_AA);
    // The palm is centred 1.6 spacings below the fingertip and reaches 2.1 farther down, to 3.7.
    // The sleeve's line ends at 3.0, so the two overlap and no gap shows between them.
    const cv::Point2f palm = fingertip + cv::Point2f(0, static_cast<float>(spacing * 1.6));
    const cv::Size palmAxes(static_cast<int>(spacing * 1.7), static_cast<int>(spacing * 2.1));
    cv::ellipse(photo, palm, palmAxes, 0, 0, 360, kSkin, cv::FILLED, cv::LINE_AA);
    // Four fingers, at -1.15, -0.4, 0.35 and 1.1 spacings across from the palm's centre. Number 0
    // is the longest and ends a full spacing above the chosen point; number -2 ends 0.4 above it.
    for (int finger = -2; finger <= 1; ++finger) {
        const cv::Point2f base = palm + cv::Point2f(static_cast<float>(finger * spacing * 0.75 + spacing * 0.35), 0);
        const cv::Point2f tip = base + cv::Point2f(0, static_cast<float>(-spacing * (2.6 - 0.3 * std::abs(finger))));
        cv::line(photo, base, tip, kSkin, static_cast<int>(spacing * 0.55), cv::LINE_AA);
    }
    // Fold shading: a darker band down the palm's shadow side.
    cv::ellipse(photo, palm + cv::Point2f(static_cast<float>(spacing * 0.9), 0),
                cv::Size(static_cast<int>(spacing * 0.6), static_cast<int>(spacing * 1.6)), 0, 0,
                360, kSkin * 0.8, cv::FILLED, cv::LINE_AA);
}

// Fingertips resting over two or three intersections somewhere on the board: the
// smallest thing over the board a series holds.
void drawFingers(cv::Mat& photo, const std::array<cv::Point2f, 4>& corners, double spacing, cv::RNG& rng) {
    const float u = static_cast<float>(rng.uniform(0.1, 0.9));
    const float v = static_cast<float>(rng.uniform(0.1, 0.9));
    const cv::Point2f tip = pointOnBoard(corners, u, v);
    // The upper bound of an integer draw is excluded, so this gives 2 or 3.
    const int fingers = rng.uniform(2, 4);
    for (int finger = 0; finger < fingers; ++finger) {
        const cv::Point2f base = tip + cv::Point2f(static_cast<float>(finger * spacing * 0.6),
                                                   static_cast<float>(spacing * (1.2 + 0.2 * finger)));
        const cv::Point2f end = tip + cv::Point2f(static_cast<float>(finger * spacing * 0.6), static_cast<float>(finger * spacing * 0.15));
        cv::line(photo, base, end, kSkin, static_cast<int>(spacing * 0.5), cv::LINE_AA);
    }
}

// Things on the table around the board, drawn before it: a sheet of squared paper, whose
// ruling looks like a grid of another spacing, pens and books with straight edges.
void drawClutter(cv::Mat& photo, double spacing, cv::RNG& rng) {
    const cv::Point2f size(static_cast<float>(photo.cols), static_cast<float>(photo.rows));
    auto somewhere = [&]() {
        return cv::Point2f(static_cast<float>(rng.uniform(0.0, 1.0)) * size.x, static_cast<float>(rng.uniform(0.0, 1.0)) * size.y);
    };
    // Books, sheet and pens may land anywhere, also where the board will be; the board is painted
    // later and hides those parts.
    for (int book = 0; book < 3; ++book) {
        const cv::RotatedRect outline(somewhere(), cv::Size2f(static_cast<float>(spacing * rng.uniform(5.0, 9.0)),
                                                              static_cast<float>(spacing * rng.uniform(7.0, 11.0))),
                                      static_cast<float>(rng.uniform(0.0, 90.0)));
        cv::Point2f points[4];
        outline.points(points);
        std::vector<cv::Point> polygon(points, points + 4);
        cv::fillConvexPoly(photo, polygon, cv::Scalar(rng.uniform(20, 200), rng.uniform(20, 200), rng.uniform(20, 200)), cv::LINE_AA);
    }
    const cv::Point2f sheetCentre = somewhere();
    const double sheetSide = spacing * 8;
    const double angle = rng.uniform(0.0, 3.14159);
    const cv::Point2f along(static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle)));
    const cv::Point2f across(-along.y, along.x);
    const float half = static_cast<float>(sheetSide / 2);
    std::vector<cv::Point> sheet = {sheetCentre - along * half - across * half, sheetCentre + along * half - across * half,
                                    sheetCentre + along * half + across * half, sheetCentre - along * half + across * half};
    cv::fillConvexPoly(photo, sheet, cv::Scalar(235, 238, 240), cv::LINE_AA);
    const double ruling = spacing * 0.55;
    // Starts half a gap inside the edge and rules both ways in one pass. At a spacing of 40 the
    // sheet is 320 wide and the ruling 22, so offsets run from -149 to 159, which makes 15 lines
    // each way.
    for (double offset = -half + ruling / 2; offset < half; offset += ruling) {
        const float at = static_cast<float>(offset);
        cv::line(photo, sheetCentre - along * half + across * at, sheetCentre + along * half + across * at, cv::Scalar(170, 150, 120), 1, cv::LINE_AA);
        cv::line(photo, sheetCentre + along * at - across * half, sheetCentre + along * at + across * half, cv::Scalar(170, 150, 120), 1, cv::LINE_AA);
    }
    for (int pen = 0; pen < 4; ++pen) {
        const cv::Point2f from = somewhere();
        const double direction = rng.uniform(0.0, 6.28);
        const cv::Point2f to = from + cv::Point2f(static_cast<float>(std::cos(direction)), static_cast<float>(std::sin(direction))) *
                                          static_cast<float>(spacing * 6);
        cv::line(photo, from, to, cv::Scalar(30, 30, 30), std::max(2, static_cast<int>(spacing * 0.35)), cv::LINE_AA);
    }
}

// A lamp's reflection: light added around a point of the board, fading over a few spacings.
void drawGlare(cv::Mat& photo, const std::array<cv::Point2f, 4>& corners, double spacing, std::optional<cv::Point2f> place,
               cv::RNG& rng) {
    // Drawn even where the place is given, so that what follows is drawn the same.
    const float u = static_cast<float>(rng.uniform(0.2, 0.8));
    const float v = static_cast<float>(rng.uniform(0.2, 0.8));
    // A given place uses the same fractions across and down the grid as u and v.
    const cv::Point2f at = place.value_or(cv::Point2f(u, v));
    const cv::Point2f centre = pointOnBoard(corners, at.x, at.y);
    const double radius = spacing * 3.5;
    // Beyond three radii the added light is at most 200 * exp(-9), about 0.02, which rounds away,
    // so only this box is visited. The max and min keep it inside the photograph when the centre
    // is near an edge.
    for (int y = std::max(0, static_cast<int>(centre.y - 3 * radius)); y < std::min(photo.rows, static_cast<int>(centre.y + 3 * radius)); ++y) {
        cv::Vec3b* row = photo.ptr<cv::Vec3b>(y);
        for (int x = std::max(0, static_cast<int>(centre.x - 3 * radius)); x < std::min(photo.cols, static_cast<int>(centre.x + 3 * radius)); ++x) {
            // Weighting the vertical distance by 2.5 makes the patch wider than it is tall: one
            // radius to the side adds about 74 levels, one radius below only about 16.
            const double d2 = ((x - centre.x) * (x - centre.x) + (y - centre.y) * (y - centre.y) * 2.5) / (radius * radius);
            const double light = 200.0 * std::exp(-d2);
            for (int ch = 0; ch < 3; ++ch) row[x][ch] = cv::saturate_cast<uchar>(row[x][ch] + light);
        }
    }
}

// Brightness falling off from the upper left, plus the overall light of this photograph.
void applyLighting(cv::Mat& photo, double brightness) {
    // The column gains do not depend on the row, so they are worked out once. At a brightness of 1
    // the gain is 1.04 * 1.02, about 1.06, at the upper left and falls to about 0.93 at the lower
    // right.
    std::vector<float> gainX(static_cast<size_t>(photo.cols));
    for (int x = 0; x < photo.cols; ++x) {
        gainX[static_cast<size_t>(x)] = static_cast<float>(1.04 - 0.08 * x / photo.cols);
    }
    for (int y = 0; y < photo.rows; ++y) {
        const float gainY = static_cast<float>(brightness * (1.02 - 0.05 * y / photo.rows));
        cv::Vec3b* row = photo.ptr<cv::Vec3b>(y);
        for (int x = 0; x < photo.cols; ++x) {
            const float gain = gainX[static_cast<size_t>(x)] * gainY;
            for (int c = 0; c < 3; ++c) {
                row[x][c] = cv::saturate_cast<uchar>(row[x][c] * gain);
            }
        }
    }
}

void addNoise(cv::Mat& photo, double sigma, cv::RNG& rng) {
    if (sigma <= 0) {
        return;
    }
    // Signed 16-bit values hold negative noise and sums outside 0 to 255; clipping happens once,
    // on the way back to bytes. Bytes alone would lose the darkening half of the noise.
    cv::Mat noise(photo.size(), CV_16SC3);
    rng.fill(noise, cv::RNG::NORMAL, cv::Scalar::all(0), cv::Scalar::all(sigma));
    cv::Mat widened;
    photo.convertTo(widened, CV_16SC3);
    widened += noise;
    widened.convertTo(photo, CV_8UC3);
}

}  // namespace

// A slightly irregular four-sided shape about the centre, sized by the shorter side. For 1000 by
// 800, g is 288 and the bottom left corner falls at (197.6, 688).
std::array<cv::Point2f, 4> defaultCorners(cv::Size size) {
    const float cx = size.width * 0.5f;
    const float cy = size.height * 0.5f;
    const float g = std::min(size.width, size.height) * 0.36f;
    return {cv::Point2f(cx - g * 1.05f, cy + g * 1.0f), cv::Point2f(cx - g * 0.95f, cy - g * 0.97f),
            cv::Point2f(cx + g * 0.97f, cy - g * 0.99f), cv::Point2f(cx + g * 1.04f, cy + g * 1.01f)};
}

// Gains are in blue, green, red order, as applyColouredLight uses them. Names must match exactly;
// an unknown one gives no value, so the caller can tell it from white.
std::optional<cv::Vec3f> lightNamed(const std::string& name) {
    if (name == "white") return cv::Vec3f(1.0f, 1.0f, 1.0f);
    if (name == "blue") return cv::Vec3f(1.25f, 0.8f, 0.45f);
    if (name == "green") return cv::Vec3f(0.55f, 1.15f, 0.5f);
    if (name == "pink") return cv::Vec3f(1.0f, 0.55f, 1.2f);
    if (name == "orange") return cv::Vec3f(0.35f, 0.8f, 1.25f);
    return std::nullopt;
}

std::optional<Framing> framingNamed(const std::string& name) {
    if (name == "centred") return Framing::Centred;
    if (name == "corner") return Framing::Corner;
    if (name == "filling") return Framing::Filling;
    if (name == "beside") return Framing::Beside;
    return std::nullopt;
}

// Corners are fractions of the photograph, so a framing keeps its look at any size as long as the
// proportions stay the same.
std::array<cv::Point2f, 4> framedCorners(Framing framing, cv::Size size) {
    const float w = static_cast<float>(size.width), h = static_cast<float>(size.height);
    switch (framing) {
        case Framing::Corner:
            return {cv::Point2f(0.06f * w, 0.55f * h), cv::Point2f(0.09f * w, 0.05f * h),
                    cv::Point2f(0.48f * w, 0.08f * h), cv::Point2f(0.50f * w, 0.57f * h)};
        // The outer lines lie so near the photograph's edges that the wood's margin falls outside:
        // 0.95 of the width over 18 gaps, times 0.9, is about 0.048, more than the 0.03 left
        // beside them.
        case Framing::Filling:
            return {cv::Point2f(0.02f * w, 0.985f * h), cv::Point2f(0.03f * w, 0.02f * h),
                    cv::Point2f(0.97f * w, 0.015f * h), cv::Point2f(0.985f * w, 0.98f * h)};
        // The far edge spans half the width and the near edge 0.8 of it, as when the camera looks
        // across the table.
        case Framing::Beside:
            return {cv::Point2f(0.10f * w, 0.92f * h), cv::Point2f(0.25f * w, 0.24f * h),
                    cv::Point2f(0.75f * w, 0.24f * h), cv::Point2f(0.90f * w, 0.92f * h)};
        case Framing::Centred: break;
    }
    return defaultCorners(size);
}

std::array<cv::Point2f, 4> knockedCorners(const std::array<cv::Point2f, 4>& corners, cv::Size size,
                                          const CameraKnock& knock) {
    const cv::Point2f centre(size.width * 0.5f, size.height * 0.5f);
    // The turn is in degrees, counterclockwise when positive, about the photograph's centre. The
    // result is a 2 by 3 matrix of doubles, hence at<double> below.
    const cv::Mat turn = cv::getRotationMatrix2D(centre, knock.turn, knock.scale);
    std::array<cv::Point2f, 4> knocked;
    for (size_t k = 0; k < 4; ++k) {
        const cv::Point2f p = corners[k];
        // The shift is a fraction of the photograph's size and is added after turning and scaling,
        // so neither affects it: 0.01 across a width of 1000 is always 10 pixels.
        knocked[k] = cv::Point2f(static_cast<float>(turn.at<double>(0, 0) * p.x + turn.at<double>(0, 1) * p.y + turn.at<double>(0, 2)),
                                 static_cast<float>(turn.at<double>(1, 0) * p.x + turn.at<double>(1, 1) * p.y + turn.at<double>(1, 2))) +
                     cv::Point2f(size.width * knock.shift.x, size.height * knock.shift.y);
    }
    return knocked;
}

// The corners are worked out for this size; a caller who changes the size afterwards must set the
// corners again too.
RenderOptions defaultOptions(cv::Size size, std::uint64_t seed) {
    RenderOptions options;
    options.size = size;
    options.corners = defaultCorners(size);
    options.seed = seed;
    return options;
}

// A bowl seen from above: a dark wooden rim around the stones heaped in it, and its lid
// upturned beside it holding a few captured ones.
void drawBowl(cv::Mat& photo, cv::Point2f centre, double spacing, char colour, cv::RNG& rng) {
    const double radius = spacing * 3.2;
    cv::circle(photo, centre + cv::Point2f(static_cast<float>(spacing * 0.4), static_cast<float>(spacing * 0.5)),
               static_cast<int>(radius), cv::Scalar(25, 28, 32), cv::FILLED, cv::LINE_AA);
    cv::circle(photo, centre, static_cast<int>(radius), cv::Scalar(30, 52, 92), cv::FILLED, cv::LINE_AA);
    cv::circle(photo, centre, static_cast<int>(radius * 0.8), cv::Scalar(22, 38, 70), cv::FILLED, cv::LINE_AA);
    const cv::Scalar stone = colour == 'B' ? cv::Scalar(34, 34, 37) : cv::Scalar(226, 230, 232);
    const cv::Scalar rim = colour == 'B' ? cv::Scalar(62, 62, 66) : cv::Scalar(180, 184, 188);
    auto stonesWithin = [&](cv::Point2f middle, double reach, int count) {
        for (int k = 0; k < count; ++k) {
            // The square root spreads the stones evenly over the disc. A plain uniform distance
            // would crowd them in the middle.
            const double angle = rng.uniform(0.0, 6.28), distance = reach * std::sqrt(rng.uniform(0.0, 1.0));
            const cv::Point2f at = middle + cv::Point2f(static_cast<float>(std::cos(angle) * distance), static_cast<float>(std::sin(angle) * distance));
            cv::circle(photo, at, static_cast<int>(spacing * 0.47), rim, cv::FILLED, cv::LINE_AA);
            cv::circle(photo, at, static_cast<int>(spacing * 0.4), stone, cv::FILLED, cv::LINE_AA);
        }
    };
    // Centres stay within 1.92 spacings and a stone adds 0.47, about 2.39 in all, so the heap
    // stays inside the bowl's inner circle of 2.56.
    stonesWithin(centre, radius * 0.6, 40);
    const cv::Point2f lid = centre + cv::Point2f(0.0f, static_cast<float>(radius * 2.2));
    cv::circle(photo, lid, static_cast<int>(radius * 0.9), cv::Scalar(30, 52, 92), cv::FILLED, cv::LINE_AA);
    cv::circle(photo, lid, static_cast<int>(radius * 0.8), cv::Scalar(40, 66, 110), cv::FILLED, cv::LINE_AA);
    stonesWithin(lid, radius * 0.5, 6);
}

// The bowls left and right of the board, where the players sit.
void drawBowls(cv::Mat& photo, const std::vector<cv::Point2f>& outline, double spacing, cv::RNG& rng) {
    // The box surrounds the wood's edge, not the grid. Centres lie 4 spacings beyond it and a
    // bowl's radius is 3.2, which leaves a gap of 0.8. In a tight framing a bowl may be partly or
    // wholly outside the photograph, where drawing is clipped.
    const cv::Rect box = cv::boundingRect(outline);
    const float middle = static_cast<float>(box.y + box.height * 0.3);
    const float reach = static_cast<float>(spacing * 4.0);
    drawBowl(photo, {static_cast<float>(box.x) - reach, middle}, spacing, 'B', rng);
    drawBowl(photo, {static_cast<float>(box.br().x) + reach, middle}, spacing, 'W', rng);
}

// The board on the next table: the same board moved in the table's plane by more than its
// width towards the side of the photograph with more room, turned a little, with a game of
// its own on it.
void drawSecondBoard(cv::Mat& photo, const Canvas& board, const cv::Mat& toPhoto, cv::RNG& rng) {
    // The clone keeps this game's grid and stones out of the caller's canvas.
    Canvas other{board.image.clone(), board.spacing, board.margin};
    drawGrid(other);
    // Points may repeat; a later stone then covers the earlier one, so fewer than 60 may show.
    for (int k = 0; k < 60; ++k) drawStone(other, rng.uniform(0, kPoints), k % 2 == 0 ? 'B' : 'W', {}, {});
    const double side = board.image.cols;
    std::vector<cv::Point2f> middle = {{static_cast<float>(side / 2), static_cast<float>(side / 2)}};
    cv::perspectiveTransform(middle, middle, toPhoto);
    // A board centred left of the middle sends its neighbour to the right, otherwise to the left.
    const double towards = middle[0].x < photo.cols / 2.0 ? 1.0 : -1.0;
    const double turn = rng.uniform(0.08, 0.2) * towards;
    const cv::Matx33d about(1, 0, side / 2, 0, 1, side / 2, 0, 0, 1), back(1, 0, -side / 2, 0, 1, -side / 2, 0, 0, 1);
    const cv::Matx33d turned(std::cos(turn), -std::sin(turn), 0, std::sin(turn), std::cos(turn), 0, 0, 0, 1);
    // The shift is 1.15 sides, measured on the canvas. Even at the largest turn, 0.2 radians, the
    // turned square reaches 0.59 of a side from its centre, so with the first board's 0.5 the two
    // do not meet.
    const cv::Matx33d moved(1, 0, towards * side * 1.15, 0, 1, side * rng.uniform(-0.2, 0.2), 0, 0, 1);
    // Read from right to left: centre to the origin, turn, move back, shift along the table, then
    // into the photograph. Moving before the perspective gives the second board the right size and
    // slant for its place.
    const cv::Mat place = toPhoto * cv::Mat(moved * about * turned * back);
    cv::warpPerspective(other.image, photo, place, photo.size(), cv::INTER_LINEAR, cv::BORDER_TRANSPARENT);
}

cv::Mat renderPhoto(const Position& position, const RenderOptions& options) {
    cv::RNG rng(options.seed);
    const double photoSpacing = spacingInPhoto(options.corners);
    // The canvas is a fifth finer than the photograph, so the warp mostly shrinks and lines stay
    // sharp. The limits bound the detail and the memory: a photograph spacing of 40 gives 48, one
    // of 15 gives 24 where 18 would be too coarse.
    const double canvasSpacing = std::clamp(photoSpacing * 1.2, 24.0, 200.0);

    Canvas canvas = drawWood(canvasSpacing, rng);
    // Taken before drawGrid paints on the canvas, and copied only when the second board needs it.
    const Canvas bareWood{options.secondBoard ? canvas.image.clone() : cv::Mat(), canvas.spacing, canvas.margin};
    drawGrid(canvas);
    const std::array<cv::Point2f, 4> gridCorners = {
        canvas.point(0, kSize - 1), canvas.point(0, 0), canvas.point(kSize - 1, 0),
        canvas.point(kSize - 1, kSize - 1)};
    // Both lists must name the corners in the same order, or the board would come out mirrored or
    // twisted. The transform is built from the outer grid lines, so the wood's margin extends past
    // options.corners.
    const cv::Mat toPhoto = cv::getPerspectiveTransform(gridCorners.data(), options.corners.data());
    // Stones go down row by row from row 0. Where they lean and overlap, those in lower rows cover
    // those above, as seen by a camera beyond the bottom edge.
    for (int k = 0; k < kPoints; ++k) {
        const char stone = position[static_cast<size_t>(k)];
        if (stone == 'B' || stone == 'W') {
            const auto moved = options.displaced.find(k);
            const cv::Point2f lean = options.stoneLean > 0.0 ? awayFromCamera(toPhoto, canvas.point(k % kSize, k / kSize), canvas.spacing) *
                                                                   static_cast<float>(options.stoneLean)
                                                             : cv::Point2f();
            drawStone(canvas, k, stone, moved == options.displaced.end() ? cv::Point2f() : moved->second, lean);
        }
    }

    // The last pixel's index, so the outline follows the outermost pixels of the wood.
    const float side = static_cast<float>(canvas.image.cols - 1);
    const std::vector<cv::Point2f> canvasOutline = {{0, side}, {0, 0}, {side, 0}, {side, side}};
    std::vector<cv::Point2f> outline;
    cv::perspectiveTransform(canvasOutline, outline, toPhoto);

    cv::Mat photo = makeTable(options.size, options.woodTable, rng);
    if (options.clutter) drawClutter(photo, photoSpacing, rng);
    if (options.secondBoard) drawSecondBoard(photo, bareWood, toPhoto, rng);
    if (options.bowls) drawBowls(photo, outline, photoSpacing, rng);
    drawBoardShadow(photo, {outline[0], outline[1], outline[2], outline[3]}, photoSpacing);
    // The transparent border leaves photo pixels outside the canvas untouched, so the board lands
    // on the scene already painted.
    cv::warpPerspective(canvas.image, photo, toPhoto, options.size, cv::INTER_LINEAR,
                        cv::BORDER_TRANSPARENT);
    if (options.hand == HandKind::Full) {
        drawHand(photo, options.corners, photoSpacing, rng);
    } else if (options.hand == HandKind::Fingers) {
        drawFingers(photo, options.corners, photoSpacing, rng);
    }
    // Comes after the hand, so the light falls over it as well.
    if (options.glare) drawGlare(photo, options.corners, photoSpacing, options.glarePlace, rng);
    applyLighting(photo, options.brightness);
    applyColouredLight(photo, options.light);
    // An empty kernel size lets OpenCV choose it from the blur's sigma.
    if (options.blur > 0.0) cv::GaussianBlur(photo, photo, cv::Size(), options.blur);
    // Noise is added after the blur, which would otherwise smooth it away.
    addNoise(photo, options.noiseSigma, rng);
    return photo;
}

}  // namespace kivo::render
