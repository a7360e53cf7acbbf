/*
 * Displays lines of a small project and checks the pixels and titles of the two board windows, the
 * line text and the slider. The drawn photographs differ by known stones, so an expected move
 * follows from the stones one photograph has and the one before lacks. Analysis needs the base
 * IPP, so tests that expect a grid, marks or derived moves set it before the display call. The
 * last two tests check the background picture and the state a new project starts from.
 */
#include "display/position_display.h"

#include <gtest/gtest.h>

#include "project/project_commands.h"
#include "support/session_fixture.h"

namespace kivo {
namespace {

using testing_support::SessionFixture;

cv::Vec3b pixel(const cv::Mat& image, cv::Point at) { return image.at<cv::Vec3b>(at); }
cv::Vec3b bgr(const cv::Scalar& colour) {
    return cv::Vec3b(static_cast<uchar>(colour[0]), static_cast<uchar>(colour[1]),
                     static_cast<uchar>(colour[2]));
}

class PositionDisplayTest : public testing::Test {
protected:
    // Points count from 0 along lines of 19, so 72 is 3 * 19 + 15. Against a.jpg, b.jpg adds one
    // stone, d.jpg two of different colours and c.jpg three.
    void SetUp() override {
        f.photo("a.jpg", {{72, 'B'}});
        f.photo("b.jpg", {{72, 'B'}, {40, 'W'}});
        f.photo("c.jpg", {{72, 'B'}, {40, 'W'}, {41, 'B'}, {42, 'W'}});
        f.photo("d.jpg", {{72, 'B'}, {40, 'W'}, {41, 'B'}});
    }
    // previousIndex has to be set before the display call, which compares with that line; -1
    // leaves nothing to compare with. With derive at 0 the selected line keeps its text.
    void showLine(int index, int previous, int derive = 1) {
        f.list.select(index);
        f.session.view.previousIndex = previous;
        displayPosition(f.session, derive);
    }
    const cv::Mat& current() { return f.windows.image(BoardWindow::Current); }
    SessionFixture f;
};

TEST_F(PositionDisplayTest, WithoutBaseIppShowsRawPhotographsAndWritesNothing) {
    f.lines({"     a.jpg;-1; 0,;", "     b.jpg;-1; 0,;"});
    showLine(1, 0);
    EXPECT_EQ(f.line(1), "     b.jpg;-1; 0,;");
    EXPECT_EQ(f.windows.title(BoardWindow::Current), "現局面 b.jpg");
    EXPECT_EQ(f.windows.title(BoardWindow::Previous), "前局面 a.jpg");
    // NORM_INF is the largest difference in a single channel, so 0 means that nothing at all was
    // drawn over the photograph.
    EXPECT_EQ(cv::norm(current(), testing_support::flatBoardPhoto({{72, 'B'}, {40, 'W'}}), cv::NORM_INF), 0);
}

TEST_F(PositionDisplayTest, FirstPhotographComparesWithNothing) {
    f.setBaseIpp();
    f.lines({"     a.jpg; 0; 0,;"});
    showLine(0, -1);
    EXPECT_EQ(f.windows.title(BoardWindow::Previous), "前局面 ");
    EXPECT_EQ(cv::norm(f.windows.image(BoardWindow::Previous), f.session.view.background, cv::NORM_INF), 0);
    EXPECT_EQ(f.line(0), "     a.jpg; 0; 0,;");
    // The grid is drawn; no change rectangle.
    EXPECT_EQ(pixel(current(), {19, 19}), bgr(kGridColour));
}

TEST_F(PositionDisplayTest, OneChangeDerivesOneMoveIntoAnEmptyLine) {
    f.setBaseIpp();
    f.lines({"     a.jpg; 0; 1,  72,;", "     b.jpg; 0; 0,;"});
    showLine(1, 0);
    EXPECT_EQ(f.line(1), "     b.jpg; 0; 1,  40,;");
    EXPECT_EQ(f.list.current(), 1);
    EXPECT_EQ(f.surface.sliderPosition, 500);
    // The derived move is written to the line, yet showing it leaves the document unmodified,
    // unlike a direct call of deriveLineMoves.
    EXPECT_FALSE(f.session.document.modified());
    // Change rectangle over the grid at the changed cell; played stone 72 is the filled
    // last move of the line above.
    const cv::Rect cell = cellOnScreen(f.session.document.ippTable.at(0), 40);
    EXPECT_EQ(pixel(current(), cell.tl()), bgr(kChangeColour));
    EXPECT_EQ(pixel(current(), cellCentre(f.session.document.ippTable.at(0), 72)), bgr(kPlayedColour));
}

TEST_F(PositionDisplayTest, DerivationRulesTable) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        int derive;
        std::string expected;
    };
    // Both stones e.jpg adds to a.jpg are black, so no alternating pair of moves explains them.
    f.photo("e.jpg", {{72, 'B'}, {40, 'B'}, {41, 'B'}});
    const Case cases[] = {
        {"line with moves is left alone", {"     a.jpg; 0; 1,  72,;", "     b.jpg; 0; 1, 100,;"}, 1,
         "     b.jpg; 0; 1, 100,;"},
        {"derive off", {"     a.jpg; 0; 1,  72,;", "     b.jpg; 0; 0,;"}, 0, "     b.jpg; 0; 0,;"},
        {"three changes", {"     a.jpg; 0; 1,  72,;", "     c.jpg; 0; 0,;"}, 1, "     c.jpg; 0; 0,;"},
        {"two changes without a previous move", {"     a.jpg; 0; 0,;", " x   d.jpg; 0; 0,;"}, 1,
         " x   d.jpg; 0; 0,;"},
        {"two changes of one colour", {"     a.jpg; 0; 1,  72,;", "     e.jpg; 0; 0,;"}, 1,
         "     e.jpg; 0; 0,;"},
    };
    f.setBaseIpp();
    for (const Case& c : cases) {
        f.lines(c.lines);
        showLine(1, 0, c.derive);
        EXPECT_EQ(f.line(1), c.expected) << c.name;
    }
}

TEST_F(PositionDisplayTest, TwoChangesOfDifferentColoursAlternateAfterThePreviousMove) {
    f.setBaseIpp();
    f.lines({"     a.jpg; 0; 1,  72,;", "     d.jpg; 0; 0,;"});
    showLine(1, 0);
    // Previous last move 72 is black: white 40 comes first.
    EXPECT_EQ(f.line(1), "     d.jpg; 0; 2,  40,  41,;");
}

TEST_F(PositionDisplayTest, MoveNumbersAndHandicapSquares) {
    f.setBaseIpp();
    f.session.document.gameInfo.handicap = 3;
    f.lines({"     c.jpg; 0; 2,  41,  40,;"});
    showLine(0, -1);
    const IppParams& ipp = f.session.document.ippTable.at(0);
    // A handicap of 3 marks 60, 72 and 288 and leaves out the fourth corner star point, 300 = 15 *
    // 19 + 15.
    for (int point : {60, 72, 288}) {
        EXPECT_EQ(pixel(current(), cellCentre(ipp, point)), bgr(kHandicapColour)) << point;
    }
    EXPECT_NE(pixel(current(), cellCentre(ipp, 300)), bgr(kHandicapColour));
    // Number 1 on the black stone at 41 is green, number 2 on the white one at 40 blue;
    // both start 8 pixels right of the cell.
    auto countColour = [&](int k, const cv::Scalar& colour) {
        const cv::Rect cell = cellOnScreen(ipp, k);
        cv::Mat mask;
        // Equal bounds count exact matches, so a pixel blended with the stone would not count.
        cv::inRange(current()(cell), colour, colour, mask);
        return cv::countNonZero(mask);
    };
    EXPECT_GT(countColour(41, kDarkNumberColour), 20);
    EXPECT_GT(countColour(40, kBrightNumberColour), 20);
    EXPECT_EQ(countColour(40, kDarkNumberColour), 0);

    f.session.document.gameInfo.handicap = 12;  // only an edited project file holds this
    showLine(0, -1);
    EXPECT_NE(pixel(current(), cellCentre(ipp, 72)), bgr(kHandicapColour));
}

// Play starts at the line marked "{", so 100 before it is not drawn, nor is 200 on the " x " line.
// Of the rest, the last move before the selected line is filled and the earlier one is outlined.
TEST_F(PositionDisplayTest, PlayedStonesStartAtTheStartLine) {
    f.setBaseIpp();
    f.lines({"     a.jpg; 0; 1, 100,;", "{    a.jpg; 0; 1,  72,;", " x   b.jpg; 0; 1, 200,;",
             "     b.jpg; 0; 1,  40,;", "     c.jpg; 0; 0,;"});
    // With derive at 0 the selected line stays empty, although c.jpg adds 41 and 42 to b.jpg.
    showLine(4, 3, 0);
    const IppParams& ipp = f.session.document.ippTable.at(0);
    EXPECT_NE(pixel(current(), cellCentre(ipp, 100)), bgr(kPlayedColour));  // before "{"
    EXPECT_NE(pixel(current(), cellCentre(ipp, 200)), bgr(kPlayedColour));  // USL line
    EXPECT_NE(pixel(current(), cellCentre(ipp, 72)), bgr(kPlayedColour));   // outline only
    EXPECT_EQ(pixel(current(), cellCentre(ipp, 72) + cv::Point(5, 0)), bgr(kPlayedColour));
    EXPECT_EQ(pixel(current(), cellCentre(ipp, 40)), bgr(kPlayedColour));  // filled last move
}

TEST_F(PositionDisplayTest, RecoveryFromTheFolderCopyIsSaidOnce) {
    f.setBaseIpp();
    f.lines({"     a.jpg; 0; 1,  72,;", "     b.jpg; 0; 1,  40,;"});
    // The photographs are not in this folder, so they are found through the folder copy; the
    // second display must not repeat the message.
    f.session.document.photoFolder = f.folder.path() / "moved";
    showLine(1, 0);
    showLine(1, 0);
    EXPECT_EQ(f.prompter.texts(),
              std::vector<std::string>{"Img1 以降リカバー\n" + f.session.document.photoFolder.string()});
    f.session.document.clearForProject();
    resetView(f.session);
    EXPECT_EQ(f.session.view.recoveryShown, 0);
}

// The lines fail in different ways: a file that is not there, an IPP slot that is not set, and -1
// in place of a slot. None gets a move, although b.jpg shows one stone more than a.jpg.
TEST_F(PositionDisplayTest, UnusablePhotographsAreShownAndNamedNotAnalysed) {
    f.setBaseIpp();
    f.lines({"     a.jpg; 0; 1,  72,;", "     gone.jpg; 0; 0,;", "     b.jpg; 7; 0,;",
             "     b.jpg;-1; 0,;"});
    showLine(1, 0);
    EXPECT_EQ(f.windows.title(BoardWindow::Current), "現局面 gone.jpg (画像を読み込めません)");
    EXPECT_EQ(cv::norm(current(), f.session.view.background, cv::NORM_INF), 0);
    showLine(2, 0);
    EXPECT_EQ(f.windows.title(BoardWindow::Current), "現局面 b.jpg (IPP番号 7 は未設定)");
    EXPECT_EQ(f.line(2), "     b.jpg; 7; 0,;");
    showLine(3, 0);
    EXPECT_EQ(f.line(3), "     b.jpg;-1; 0,;");
    showLine(0, 1);
    EXPECT_EQ(f.windows.title(BoardWindow::Previous), "前局面 gone.jpg (画像を読み込めません)");
}

// After the first row the checked rows share a colour in pairs. Rows 51 and 52 are step 26, with
// blue and green at 150 + 26 = 176 and red at 150 + 2 * 26 = 202; rows 105 and 106 are one step
// below the start, at 149 and 148.
TEST(BackgroundImageTest, GradientRows) {
    const cv::Mat image = makeBackgroundImage();
    ASSERT_EQ(image.size(), cv::Size(500, 500));
    EXPECT_EQ(image.at<cv::Vec3b>(0, 10), cv::Vec3b(150, 150, 150));
    EXPECT_EQ(image.at<cv::Vec3b>(1, 0), cv::Vec3b(151, 151, 152));
    EXPECT_EQ(image.at<cv::Vec3b>(2, 499), cv::Vec3b(151, 151, 152));
    EXPECT_EQ(image.at<cv::Vec3b>(51, 7), cv::Vec3b(176, 176, 202));
    EXPECT_EQ(image.at<cv::Vec3b>(52, 7), cv::Vec3b(176, 176, 202));
    EXPECT_EQ(image.at<cv::Vec3b>(105, 7), cv::Vec3b(149, 149, 148));
    EXPECT_EQ(image.at<cv::Vec3b>(106, 7), cv::Vec3b(149, 149, 148));
}

TEST(ResetForProjectTest, NewEmptiesTheProjectAndKeepsThresholds) {
    SessionFixture f;
    f.setBaseIpp();
    f.session.document.ippTable.at(0).blackLevel = 120;
    f.lines({"     a.jpg; 0; 0,;"});
    f.session.view.previousIndex = 0;
    f.session.clicks.handlerSet = 1;
    f.surface.sliderPosition = 700;
    newProject(f.session, "/elsewhere", {});
    EXPECT_TRUE(f.list.empty());
    // The slot counts as unset although it keeps its black level of 120, so isUnset says nothing
    // about the thresholds.
    EXPECT_TRUE(f.session.document.ippTable.at(0).isUnset());
    EXPECT_EQ(f.session.document.ippTable.at(0).blackLevel, 120);
    EXPECT_EQ(f.session.view.previousIndex, -1);
    EXPECT_EQ(f.session.clicks.handlerSet, 0);
    EXPECT_EQ(f.surface.sliderPosition, 0);
    EXPECT_EQ(f.session.document.photoFolderCopy, "/elsewhere");
    EXPECT_EQ(f.surface.status.allCounts, "画像数(全) SL[   0], RJ[   0] / ALL[   0] / 現[  -1]");
}

}  // namespace
}  // namespace kivo
