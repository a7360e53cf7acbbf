/*
 * Runs the selection pass over photo lists and checks which lines it marks, what it counts and
 * what it reports. The photograph on the current line becomes the reference, and later ones are
 * compared with it in list order. A new position is marked SEL and becomes the next reference,
 * while a repeat or an intrusion is marked USL and leaves the reference alone. A fixture supplies
 * the folder, list, IPP table and prompter, and a recording host collects progress lines and can
 * ask for a stop. The IPP of the start line must be in place before a run, because an unset one
 * ends it.
 */
#include "moves/select_processing.h"

#include <gtest/gtest.h>

#include <fstream>

#include <opencv2/imgcodecs.hpp>

#include "model/image_entry.h"
#include "render/photo_series.h"
#include "support/session_fixture.h"

namespace kivo {
namespace {

using testing_support::SessionFixture;

// Records progress lines; asks to stop once a given number of pumps has happened.
class RecordingHost : public RunHost {
public:
    void appendProgress(const std::string& line) override { lines.push_back(line); }
    void pumpMessages() override {
        // Compares for equality, so the default of -1 never matches a counter that climbs from 0.
        // Once set, abort stays true for the rest of the run.
        if (++pumps == stopAfterPumps) abort = true;
    }
    bool abortRequested() const override { return abort; }

    std::vector<std::string> lines;
    int pumps = 0;
    int stopAfterPumps = -1;
    bool abort = false;
};

// Reduces each line to its mark, so an expectation covers the whole list in order without
// repeating names and moves.
std::vector<std::string> selectionMarks(const LineList& list) {
    std::vector<std::string> marks;
    for (const std::string& line : list.lines()) marks.push_back(isSelLine(line) ? "SEL" : "USL");
    return marks;
}

TEST(SelectProcessingTest, RenderedSeriesWithRepeatsAndHands) {
    SessionFixture f;
    render::SeriesOptions options;
    options.size = cv::Size(1000, 750);
    options.moveLimit = 8;
    options.repeatEvery = 3;
    options.handsAfter = {2, 5};
    // With 8 moves, a repeat every 3 gives 2 repeats, and the two entries in handsAfter give 2
    // hands. These are the numbers the counts below rest on.
    options.drift = 0.04;
    const std::vector<render::Frame> frames = render::writeSeries(
        render::movesFromList("pd dp pp dd qf nc fq cn"), options, f.folder.path());
    std::vector<std::string> expected;
    for (const render::Frame& frame : frames) {
        f.list.append(" x   " + frame.fileName + "; 0; 0,;");
        expected.push_back(frame.kind == render::FrameKind::Repeat ||
                                   frame.kind == render::FrameKind::Hand
                               ? "USL"
                               : "SEL");
    }
    // The run begins at the current line, so this choice decides which photograph is the first
    // reference.
    f.list.select(0);
    f.session.document.ippTable.at(0).setCorners(render::defaultCorners(options.size));
    RecordingHost host;
    const SelectCounts counts = runSelectProcessing(f.document, f.prompter, host);
    EXPECT_EQ(selectionMarks(f.list), expected);
    // The start photograph is marked SEL but is not compared or counted. The counts 8 + 2 + 2
    // therefore add up to 12, which is also the total in the last progress line.
    EXPECT_EQ(counts.compared, static_cast<int>(frames.size()) - 1);
    EXPECT_EQ(counts.sel, 8);
    EXPECT_EQ(counts.sm, 2);
    EXPECT_EQ(counts.in, 2);
    EXPECT_EQ(host.lines, (std::vector<std::string>{"SEL画像 8", "USL画像 4", "  (同一局面(SM) 2)",
                                                     "  (写り込み(IN) 2)", "全画像数 12"}));
    EXPECT_TRUE(f.session.document.modified());
    EXPECT_EQ(f.list.current(), 0);
}

class FlatSelectTest : public testing::Test {
protected:
    void SetUp() override {
        // These three pictures give fixed distances: move.jpg differs from same.jpg at one
        // intersection, hand.jpg at twenty.
        f.photo("same.jpg", {{72, 'B'}});
        f.photo("move.jpg", {{72, 'B'}, {40, 'W'}});
        testing_support::Stones many;
        for (int k = 100; k < 120; ++k) many[k] = 'B';
        // Keeps the stone of same.jpg, so that hand.jpg differs from it by the twenty added stones
        // and nothing else.
        many[72] = 'B';
        f.photo("hand.jpg", many);
        f.setBaseIpp();
    }
    SessionFixture f;
    RecordingHost host;
};

TEST_F(FlatSelectTest, ProgressLinesEveryFiftyPhotographs) {
    std::vector<std::string> lines(120, "{    same.jpg; 0; 1,  72,;");
    lines[1] = " x   same.jpg; 0; 0,;";
    f.lines(lines);
    const SelectCounts counts = runSelectProcessing(f.document, f.prompter, host);
    EXPECT_EQ(counts.compared, 119);
    // Two progress lines, at 50 and 100 compared photographs, and five summary lines. The
    // remaining 19 photographs get no progress line of their own.
    ASSERT_EQ(host.lines.size(), 7u);
    EXPECT_EQ(host.lines[0], "処理50/全画像120: SEL0 USL50(SM50 IN0)");
    EXPECT_EQ(host.lines[1], "処理100/全画像120: SEL0 USL100(SM100 IN0)");
    // The progress lines give the length of the list, 120, but the summary gives the number
    // compared, which leaves out the start photograph.
    EXPECT_EQ(host.lines[6], "全画像数 119");
    // Markers and moves stay; only the second character changes, in canonical form.
    EXPECT_EQ(f.line(0), "{    same.jpg; 0; 1,  72,;");
    EXPECT_EQ(f.line(5), "{x   same.jpg; 0; 1,  72,;");
}

TEST_F(FlatSelectTest, IntrusionKeepsTheReferenceAndThresholdsComeFromEachLine) {
    f.lines({" x   same.jpg; 0; 0,;", " x   hand.jpg; 0; 0,;", " x   same.jpg; 0; 0,;",
             " x   move.jpg; 0; 0,;", " x   hand.jpg; 1; 0,;"});
    // IPP 1 tolerates up to 30 changed intersections: the same picture is a new position.
    f.session.document.ippTable.at(1) = testing_support::identityIpp();
    f.session.document.ippTable.at(1).intrusionCount = 30;
    const SelectCounts counts = runSelectProcessing(f.document, f.prompter, host);
    EXPECT_EQ(selectionMarks(f.list), (std::vector<std::string>{"SEL", "USL", "USL", "SEL", "SEL"}));
    EXPECT_EQ(counts.in, 1);
    EXPECT_EQ(counts.sm, 1);
    EXPECT_EQ(counts.sel, 2);
}

TEST_F(FlatSelectTest, IntrusionCountBoundary) {
    IppParams ipp = testing_support::identityIpp();
    // A flat grey board makes the number of painted squares the only difference, with no
    // photograph or JPEG loss involved.
    const cv::Mat reference = cv::Mat(kBoardImageSize, kBoardImageSize, CV_8UC1, cv::Scalar(180));
    // The limit is inclusive: 12 changed intersections are still a new position, and 13 are an
    // intrusion.
    for (int changed : {12, 13}) {
        cv::Mat grey = reference.clone();
        for (int k = 0; k < changed; ++k) {
            // Taking every second cell keeps the painted squares apart; with 13 changes the last
            // index is 24.
            const cv::Rect cell = cv::Rect(ipp.cells[static_cast<size_t>(k * 2)].x, ipp.cells[static_cast<size_t>(k * 2)].y, 34, 34);
            grey(cell).setTo(30);
        }
        EXPECT_EQ(classifyPhotograph(reference, grey, ipp),
                  changed == 12 ? SelectDecision::Sel : SelectDecision::In)
            << changed;
    }
    // No change at all is a repeat, the lower end of the same scale.
    EXPECT_EQ(classifyPhotograph(reference, reference, ipp), SelectDecision::Sm);
}

TEST_F(FlatSelectTest, StartingOnTheLastLineComparesNothing) {
    f.lines({" x   same.jpg; 0; 0,;", " x   same.jpg; 0; 0,;"});
    // Nothing follows the last line, so its own mark is the only thing the run can change.
    f.list.select(1);
    const SelectCounts counts = runSelectProcessing(f.document, f.prompter, host);
    EXPECT_EQ(counts.compared, 0);
    // The start line loses its x even without a comparison. That edit is why the document counts
    // as modified below, while the line before the start keeps its mark.
    EXPECT_EQ(f.line(1), "     same.jpg; 0; 0,;");
    EXPECT_EQ(f.line(0), " x   same.jpg; 0; 0,;");
    EXPECT_EQ(host.lines.back(), "全画像数 0");
    EXPECT_TRUE(f.session.document.modified());
}

TEST_F(FlatSelectTest, OneLineIsRefused) {
    f.lines({" x   same.jpg; 0; 0,;"});
    runSelectProcessing(f.document, f.prompter, host);
    // One photograph has nothing to be compared with, so the user is told and the x on the line
    // stays, unlike a start on the last of several lines.
    EXPECT_EQ(f.prompter.texts(), std::vector<std::string>{"画像が1枚だけ"});
    EXPECT_EQ(f.line(0), " x   same.jpg; 0; 0,;");
}

TEST_F(FlatSelectTest, AbortStopsAfterThePhotographInProgress) {
    f.lines({" x   same.jpg; 0; 0,;", " x   move.jpg; 0; 0,;", " x   same.jpg; 0; 0,;",
             " x   move.jpg; 0; 0,;"});
    // The second pump raises the stop request. The photograph at index 2 still gets its SEL, and
    // index 3 keeps the x it came with.
    host.stopAfterPumps = 2;
    const SelectCounts counts = runSelectProcessing(f.document, f.prompter, host);
    EXPECT_TRUE(counts.stopped);
    // A stopped run writes no summary, but the marks made so far are not rolled back.
    EXPECT_TRUE(host.lines.empty());
    EXPECT_EQ(selectionMarks(f.list), (std::vector<std::string>{"SEL", "SEL", "SEL", "USL"}));
}

// Every kind of photograph that cannot be read becomes USL, is named at the end, and the
// run goes on with the next; one at the start hands the reference on.
TEST_F(FlatSelectTest, UnreadablePhotographsAreLeftOutAndNamed) {
    // Uses a fixture of its own, so the folder holds just the pictures this test makes.
    SessionFixture g;
    g.photo("same.jpg", {{72, 'B'}});
    g.photo("move.jpg", {{72, 'B'}, {40, 'W'}});
    const std::filesystem::path folder = g.folder.path();
    std::ofstream(folder / "empty.jpg");
    const std::string good = testing_support::readText(folder / "move.jpg");
    // Forty bytes keep the start of a real JPEG but not its picture, so looking at the first bytes
    // alone would not show the damage.
    std::ofstream(folder / "cut.jpg", std::ios::binary) << good.substr(0, 40);
    std::ofstream(folder / "text.jpg") << "not a photograph\n";
    // A JPEG header claiming 60000 x 60000: refused before any decoding.
    const unsigned char huge[] = {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x11, 0x08, 0xEA, 0x60, 0xEA, 0x60, 0x03,
                                  0x01, 0x22, 0x00, 0x02, 0x11, 0x01, 0x03, 0x11, 0x01, 0xFF, 0xD9};
    std::ofstream(folder / "huge.jpg", std::ios::binary).write(reinterpret_cast<const char*>(huge), sizeof huge);
    std::filesystem::create_directory(folder / "a-folder");
    // The name ends in .jpg but leads to a folder, so the entry exists and still cannot be read as
    // a picture.
    std::filesystem::create_symlink(folder / "a-folder", folder / "link.jpg");
    g.setBaseIpp();
    // The reference passes from empty.jpg to same.jpg, then to move.jpg at index 3. The four
    // failures after it leave it there, so the same.jpg at index 8 differs from it and is SEL.
    g.lines({" x   empty.jpg; 0; 0,;", " x   same.jpg; 0; 0,;", " x   cut.jpg; 0; 0,;", " x   move.jpg; 0; 0,;",
             " x   text.jpg; 0; 0,;", " x   huge.jpg; 0; 0,;", " x   link.jpg; 0; 0,;", " x   gone.jpg; 0; 0,;",
             " x   same.jpg; 0; 0,;", "x"});
    RecordingHost quiet;
    const SelectCounts counts = runSelectProcessing(g.document, g.prompter, quiet);
    EXPECT_FALSE(counts.stopped);
    EXPECT_TRUE(g.prompter.texts().empty());
    std::vector<std::string> marks = selectionMarks(g.list);
    // Drops the tenth entry, because a mark read from an unparsable line says nothing; that line
    // is checked by its text instead.
    marks.resize(9);
    EXPECT_EQ(marks, (std::vector<std::string>{"USL", "SEL", "USL", "SEL", "USL", "USL", "USL", "USL", "SEL"}));
    // A line that cannot be parsed is named by its number and left as it is.
    EXPECT_EQ(g.line(9), "x");
    EXPECT_EQ(counts.unreadable, (std::vector<std::string>{"empty.jpg", "cut.jpg", "text.jpg", "huge.jpg", "link.jpg",
                                                           "gone.jpg", "10 行目"}));
    const std::vector<std::string> expectedEnd = {
        "SEL画像 2", "USL画像 7", "  (同一局面(SM) 0)", "  (写り込み(IN) 0)", "全画像数 9",
        "読み込めない画像 7 枚: empty.jpg, cut.jpg, text.jpg, huge.jpg, link.jpg ..."};
    // Guards the iterator arithmetic below, which would step before the beginning if fewer lines
    // had been written.
    ASSERT_GE(quiet.lines.size(), expectedEnd.size());
    EXPECT_EQ(std::vector<std::string>(quiet.lines.end() - static_cast<long>(expectedEnd.size()), quiet.lines.end()),
              expectedEnd);
    EXPECT_TRUE(g.session.document.modified());

    // Nothing readable at all: the run stops and says which.
    SessionFixture none;
    none.setBaseIpp();
    none.lines({" x   gone.jpg; 0; 0,;", " x   lost.jpg; 0; 0,;"});
    RecordingHost noneHost;
    EXPECT_TRUE(runSelectProcessing(none.document, none.prompter, noneHost).stopped);
    // Each failure hands the start on to the next line, so the message names the last photograph
    // tried, not the first.
    EXPECT_EQ(none.prompter.texts(), std::vector<std::string>{"lost.jpg を読み込めないため、セレクト処理を中止しました"});
}

TEST_F(FlatSelectTest, UnusableIppStopsTheRunNamingIt) {
    struct Case {
        const char* bad;
        const char* message;
    };
    // Number 9 lies inside the table but has no settings, and -1 lies outside it. Both get the
    // same message.
    const Case cases[] = {
        {" x   move.jpg; 9; 0,;", "move.jpg のIPP番号 9 は設定されていないため、セレクト処理を中止しました"},
        {" x   move.jpg;-1; 0,;", "move.jpg のIPP番号 -1 は設定されていないため、セレクト処理を中止しました"},
    };
    for (const Case& c : cases) {
        SessionFixture g;
        g.photo("same.jpg", {{72, 'B'}});
        g.photo("move.jpg", {{72, 'B'}, {40, 'W'}});
        g.setBaseIpp();
        // The bad line comes third, so one comparison succeeds before the stop and one line is
        // left that must not be reached.
        g.lines({" x   same.jpg; 0; 0,;", " x   move.jpg; 0; 0,;", c.bad, " x   move.jpg; 0; 0,;"});
        RecordingHost quiet;
        const SelectCounts counts = runSelectProcessing(g.document, g.prompter, quiet);
        EXPECT_TRUE(counts.stopped);
        EXPECT_EQ(g.prompter.texts(), std::vector<std::string>{c.message});
        // An unreadable photograph is passed over, but an unusable IPP ends the run. The SEL at
        // index 1 stays, and the last two lines keep their x.
        EXPECT_EQ(selectionMarks(g.list), (std::vector<std::string>{"SEL", "SEL", "USL", "USL"}));
        EXPECT_EQ(g.line(2), c.bad);
    }
}

TEST_F(FlatSelectTest, AStartLineThatCannotBeParsedIsLeftAsItIs) {
    SessionFixture g;
    g.photo("same.jpg", {{72, 'B'}});
    g.setBaseIpp();
    g.lines({"x", " x   same.jpg; 0; 0,;"});
    g.list.select(0);
    RecordingHost quiet;
    // An unparsable line later in the list is passed over, but on the start line it ends the run
    // before any line is changed, even though the next line is readable.
    EXPECT_TRUE(runSelectProcessing(g.document, g.prompter, quiet).stopped);
    EXPECT_EQ(g.prompter.texts(), std::vector<std::string>{"1 行目を解釈できないため、セレクト処理を中止しました"});
    EXPECT_EQ(g.line(0), "x");
    EXPECT_FALSE(g.session.document.modified());
}

}  // namespace
}  // namespace kivo
