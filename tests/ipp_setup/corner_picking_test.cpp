/*
 * Drives corner picking through mouse events and paints, and checks what the page is told and what
 * the working IPP becomes. Events reach the handler that is in place while picking runs, and the
 * helpers call handlePaint after each one. The fourth corner leads to a refusal of the shape or to
 * the question whether to adopt it, and both end the picking. The last tests check the limits of
 * the grid buttons, the thresholds and gamma.
 */
#include "ipp_setup/corner_picking.h"

#include <gtest/gtest.h>

#include "ipp_setup/ipp_pages.h"
#include "ipp_setup/zoom_view.h"
#include "support/session_fixture.h"

namespace kivo {
namespace {

using testing_support::SessionFixture;

// Keeps the latest value of each notice for the tests to read. requestRepaint just counts, so no
// paint follows unless a test calls handlePaint; pickState starts at -1, which differs from the
// states the tests expect.
class RecordingPage : public PickingPage {
public:
    void pickStateChanged(int state) override { pickState = state; }
    void cornerListChanged(const std::vector<std::string>& shown) override { lines = shown; }
    void zoomButtonText(const std::string& text) override { zoomText = text; }
    void zoomCheckChanged(bool ticked) override { zoomTicked = ticked; }
    void requestRepaint() override { ++repaints; }
    int pickState = -1;
    std::vector<std::string> lines;
    std::string zoomText;
    bool zoomTicked = false;
    int repaints = 0;
};

class PickingTest : public testing::Test {
protected:
    // The offset and gamma go in before picking starts, so that they belong to the state a No has
    // to bring back.
    void SetUp() override {
        f.session.ippEditing.photo = cv::Mat(3000, 4000, CV_8UC3, cv::Scalar(90, 160, 200));
        f.session.ippEditing.workIpp.offsetX = 3;
        f.session.ippEditing.workIpp.setGamma(140);
        picking = std::make_unique<CornerPicking>(f.session, page);
    }
    // A click as it arrives from the window, then the page's paint.
    void press(int x, int y) {
        f.windows.mouse(BoardWindow::Current, kMouseLeftDown, x, y);
        picking->handlePaint();
    }
    void event(int type, int x, int y) {
        f.windows.mouse(BoardWindow::Current, type, x, y);
        picking->handlePaint();
    }
    SessionFixture f;
    RecordingPage page;
    // Declared last, so it is destroyed before the page and the session it was given.
    std::unique_ptr<CornerPicking> picking;
};

TEST_F(PickingTest, FourClicksSetTheCornersInPickingOrder) {
    picking->startPicking();
    EXPECT_EQ(page.pickState, 1);
    EXPECT_EQ(page.lines, (std::vector<std::string>{"　＊＊＊　盤面４隅の指定中　＊＊＊",
                                                    "盤面左下隅から時計回りに4隅をクリック"}));
    press(100, 900);
    press(120, 100);
    press(1500, 110);
    EXPECT_EQ(page.lines.back(), "[第3隅] : x=1500, y=110");
    press(1480, 880);
    EXPECT_EQ(f.prompter.texts(), std::vector<std::string>{"このパース変換を採用しますか？"});
    EXPECT_TRUE(page.lines.empty());
    EXPECT_EQ(page.pickState, 0);
    const IppParams& ipp = f.session.ippEditing.workIpp;
    EXPECT_EQ(ipp.corners[0], cv::Point2f(100, 900));
    EXPECT_EQ(ipp.corners[3], cv::Point2f(1480, 880));
    EXPECT_FALSE(ipp.transform.empty());
    EXPECT_FALSE(f.windows.hasMouseHandler(BoardWindow::Current));
    EXPECT_EQ(f.windows.title(BoardWindow::Current), "現局面(設定中) ");
}

TEST_F(PickingTest, NoRestoresTheIppAsTheDialogOpened) {
    // With no answer queued the question counts as accepted, so No has to be queued before the
    // fourth click asks it.
    f.prompter.queue(PromptAnswer::No);
    picking->startPicking();
    f.session.ippEditing.workIpp.offsetX = 9;  // a grid change made on another page
    for (const auto& [x, y] : {std::pair{100, 900}, {120, 100}, {1500, 110}, {1480, 880}}) press(x, y);
    EXPECT_TRUE(f.session.ippEditing.workIpp.isUnset());
    // The 9 set after picking began is gone too: No brings back the whole IPP, not just the
    // corners.
    EXPECT_EQ(f.session.ippEditing.workIpp.offsetX, 3);
    EXPECT_EQ(f.session.ippEditing.workIpp.gamma, 140);
    EXPECT_TRUE(page.lines.empty());
}

// Corners that straighten no board are refused with the reason before the question.
TEST_F(PickingTest, CornersThatFormNoBoardAreRefused) {
    struct Case {
        const char* name;
        std::array<cv::Point, 4> clicks;
    };
    // Image y grows downwards, so (100, 900) is the lower left. The first case is convex but runs
    // the wrong way round, the second has crossing sides, the third keeps x at 100, and the fourth
    // has three distinct points.
    const Case cases[] = {
        {"counter-clockwise", {cv::Point(100, 900), cv::Point(1480, 880), cv::Point(1500, 110), cv::Point(120, 100)}},
        {"crossing", {cv::Point(100, 900), cv::Point(1500, 110), cv::Point(120, 100), cv::Point(1480, 880)}},
        {"on one line", {cv::Point(100, 900), cv::Point(100, 600), cv::Point(100, 300), cv::Point(100, 100)}},
        {"one point twice", {cv::Point(100, 900), cv::Point(120, 100), cv::Point(120, 100), cv::Point(1480, 880)}},
    };
    for (const Case& c : cases) {
        SessionFixture g;
        g.session.ippEditing.photo = f.session.ippEditing.photo;
        RecordingPage casePage;
        CornerPicking casePicking(g.session, casePage);
        casePicking.startPicking();
        for (const cv::Point& click : c.clicks) {
            g.windows.mouse(BoardWindow::Current, kMouseLeftDown, click.x, click.y);
            casePicking.handlePaint();
        }
        EXPECT_EQ(g.prompter.texts(),
                  std::vector<std::string>{"四隅の点は左下・左上・右上・右下の順に、凸の四角形になるように指定してください"})
            << c.name;
        EXPECT_TRUE(g.session.ippEditing.workIpp.isUnset()) << c.name;
        EXPECT_TRUE(casePage.lines.empty()) << c.name;
        EXPECT_FALSE(g.windows.hasMouseHandler(BoardWindow::Current)) << c.name;
    }
}

TEST_F(PickingTest, CancelDiscardsAndZoomToggleKeepsTheCorners) {
    picking->startPicking();
    press(100, 900);
    press(120, 100);
    picking->cancelPicking();
    picking->startPicking();
    // Cancelling dropped both earlier corners, so this click counts as the first again.
    press(10, 10);
    EXPECT_EQ(page.lines.back(), "[第1隅] : x=10, y=10");
    press(20, 20);
    // Switching the zoom on and off keeps the two corners, so the next click is the third.
    picking->setZoomCheck(true);
    picking->setZoomCheck(false);
    press(30, 30);
    EXPECT_EQ(page.lines.back(), "[第3隅] : x=30, y=30");
}

TEST_F(PickingTest, ZoomFramePositions) {
    picking->startPicking();
    picking->setZoomCheck(true);
    EXPECT_EQ(page.pickState, 2);
    EXPECT_EQ(f.session.ippEditing.zoom.origin, cv::Point(1000, 750));
    EXPECT_EQ(zoomFrameSize({4000, 3000}, 2.0f), cv::Size(2000, 1500));
    picking->chooseZoom(4.0f);
    EXPECT_EQ(f.session.ippEditing.zoom.origin, cv::Point(1000, 750));
    f.session.ippEditing.zoom.origin.x = 2500;
    picking->chooseZoom(2.0f);
    // The frame is 2000 wide and has to end inside the photograph: 4000 - 2000 - 1 = 1999.
    EXPECT_EQ(f.session.ippEditing.zoom.origin.x, 1999);
    EXPECT_EQ(zoomFrameSize({4000, 3000}, 3.0f), cv::Size(1333, 1000));
    // The placed origin is the photograph less the frame, divided by the zoom, with fractions
    // dropped: (4000 - 1333) / 3 = 889 and (3000 - 1000) / 3 = 666. At zoom 2 the same sum gives
    // the centred (1000, 750).
    for (const auto& [zoom, origin] : {std::pair{3.0f, cv::Point(889, 666)}, {4.0f, cv::Point(750, 562)}}) {
        showZoomFrame(f.session, 0, 0, zoom, ZoomAction::PlaceFrame, 0, nullptr);
        EXPECT_EQ(f.session.ippEditing.zoom.origin, origin) << zoom;
    }
}

TEST_F(PickingTest, ClickWithoutDraggingZoomsInAndMapsBack) {
    picking->startPicking();
    picking->setZoomCheck(true);
    event(kMouseLeftDown, 1000, 900);  // on the frame's left edge: no grab
    event(kMouseLeftUp, 1000, 900);
    EXPECT_FALSE(picking->zoomedIn());
    event(kMouseLeftDown, 1500, 1000);
    event(kMouseLeftUp, 1500, 1000);
    EXPECT_TRUE(picking->zoomedIn());
    EXPECT_EQ(page.pickState, 3);
    EXPECT_EQ(page.zoomText, "拡大解除");
    // At zoom 2 the frame starts at (1000, 750), so the click maps to 1000 + 400 / 2 = 1200 and
    // 750 + 300 / 2 = 900.
    press(400, 300);
    EXPECT_EQ(page.lines.back(), "[第1隅] : x=1200, y=900");
    EXPECT_FALSE(picking->zoomedIn());
    EXPECT_EQ(page.pickState, 2);
    // The frame follows the pointer until the button is released.
    event(kMouseMove, 1600, 1100);
    // The pointer moved since the press, so this release ends a drag and does not zoom in, unlike
    // the one at (1500, 1000).
    event(kMouseLeftUp, 1600, 1100);
    EXPECT_FALSE(picking->zoomedIn());
}

TEST(PickingWithoutPhotographTest, ZoomingWithNothingToShowIsHarmless) {
    SessionFixture f;
    RecordingPage page;
    CornerPicking picking(f.session, page);
    picking.startPicking();
    picking.setZoomCheck(true);
    // Without a photograph there is nothing to enlarge, so the click below is taken unscaled.
    picking.toggleZoomedIn();
    f.windows.mouse(BoardWindow::Current, kMouseLeftDown, 40, 30);
    picking.handlePaint();
    EXPECT_EQ(page.lines.back(), "[第1隅] : x=40, y=30");
}

TEST(GridButtonsTest, Limits) {
    IppParams ipp;
    int accepted = 0;
    while (pressGridButton(ipp, GridButton::Up)) ++accepted;
    EXPECT_EQ(accepted, 36);
    EXPECT_EQ(ipp.offsetY, -36);
    IppParams down;
    accepted = 0;
    while (pressGridButton(down, GridButton::Down)) ++accepted;
    EXPECT_EQ(accepted, 36);
    IppParams wide;
    // A press adds 1 to addWidth, which is shared by 18 cells: 18 presses widen a cell by 18 / 18
    // = 1, to 35.
    for (int i = 0; i < 18; ++i) pressGridButton(wide, GridButton::WiderWidth);
    EXPECT_FLOAT_EQ(wide.cells[0].width, 35.0f);
    accepted = 18;
    while (pressGridButton(wide, GridButton::WiderWidth)) ++accepted;
    EXPECT_EQ(wide.addWidth, 36);
    EXPECT_EQ(accepted, 36);
    IppParams narrow;
    while (pressGridButton(narrow, GridButton::NarrowerHeight)) {
    }
    EXPECT_GE(narrow.cells[0].height, 2.0f);
    // This is -576, which over 18 cells takes 32 off a height of 34 and leaves the lowest allowed,
    // 2.
    EXPECT_EQ(narrow.addHeight, 36 - 612);
    resetGrid(narrow, IppParams());
    EXPECT_EQ(narrow.addHeight, 0);
}

TEST(ThresholdRangesTest, OutOfRangeValuesGoBackToTheSavedOnes) {
    IppParams saved;
    saved.blackLevel = 140;
    ThresholdValues values{12, 25, 40, 0};
    EXPECT_FALSE(checkThresholdRanges(values, saved));
    // d comes back as the saved black level, and the false result tells the caller that the values
    // were not all accepted.
    EXPECT_EQ(values.d, 140);
    ThresholdValues fine{200, 255, 1, 150};
    EXPECT_TRUE(checkThresholdRanges(fine, saved));
    EXPECT_EQ(clampGamma(0), 1);
    EXPECT_EQ(clampGamma(500), 300);
}

}  // namespace
}  // namespace kivo
