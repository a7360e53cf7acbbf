// Bad input and faults through kivo-cli: nothing the user has is written over or lost, and
// a run that could not do its work does not say it did.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include <opencv2/imgcodecs.hpp>

#include "project/project_lock.h"
#include "project/text_encoding.h"
#include "render/photo_series.h"
#include "support/cli_run.h"
#include "support/test_paths.h"

namespace kivo {
namespace {

namespace fs = std::filesystem;
using testing_support::CliRun;
using testing_support::cornersArgument;
using testing_support::kivoCli;
using testing_support::readText;
using testing_support::TempFolder;

// Replaces the whole file, byte for byte. The temporary stream is closed at the end of the
// statement, so the content is complete before the next command reads it.
void writeBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// The search goes on one character after each match, so overlapping matches would count too; the
// markers counted in this file cannot overlap.
size_t countOf(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// An eight-move game recorded once per suite; each test works on a copy of its folder.
class FaultTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        original_ = new TempFolder("faults-original");
        options_.size = cv::Size(800, 600);
        options_.moveLimit = 8;
        frames_ = new std::vector<render::Frame>(render::writeSeries(
            render::readSgfMainLine(readText(testing_support::gamesDir() / "1987_cheong-suhyeon_kim-ilhwan.sgf")),
            options_, original_->path() / "g"));
        // Recording with known corners gives each test a finished project, g.kbq, to damage,
        // without paying for the run again.
        const CliRun run = kivoCli("auto " + (original_->path() / "g").string() + " " + cornersArgument(options_.size) +
                                       " --record",
                                   *original_);
        ASSERT_EQ(run.status, 0) << run.err;
    }
    static void TearDownTestSuite() {
        delete original_;
        delete frames_;
    }
    // A fresh copy for each test, so a damaged photograph or project never reaches the next one.
    // The folder keeps the name "g", and with it the project its name g.kbq.
    void SetUp() override {
        scratch_ = std::make_unique<TempFolder>("faults");
        fs::copy(original_->path() / "g", folder(), fs::copy_options::recursive);
    }
    fs::path folder() const { return scratch_->path() / "g"; }
    fs::path project() const { return folder() / "g.kbq"; }
    // The series has no repeats and no hands, so index 0 is the empty board and index n the board
    // after move n, up to 8.
    fs::path photo(size_t index) const { return folder() / (*frames_)[index].fileName; }
    // The arguments are read by a shell: '' arrives as an empty argument, and a pipe may follow
    // the command.
    CliRun cli(const std::string& arguments) const { return kivoCli(arguments, *scratch_); }
    // Counts move nodes of both colours. Stones placed by setup properties are not included.
    int sgfMoves(const fs::path& sgf) const {
        const std::string text = readText(sgf);
        return static_cast<int>(countOf(text, ";B[") + countOf(text, ";W["));
    }

    static TempFolder* original_;
    static render::SeriesOptions options_;
    static std::vector<render::Frame>* frames_;
    std::unique_ptr<TempFolder> scratch_;
};

TempFolder* FaultTest::original_ = nullptr;
render::SeriesOptions FaultTest::options_;
std::vector<render::Frame>* FaultTest::frames_ = nullptr;

TEST_F(FaultTest, OutputsNeverReplaceTheProjectItsPhotographsOrAnythingButAFile) {
    const std::string photoBytes = readText(photo(1));
    const std::string projectBefore = readText(project());
    // The link has a harmless name of its own, so comparing names would let it through. The target
    // has to be resolved to the photograph it leads to.
    fs::create_symlink(photo(1), scratch_->path() / "link.jpg");
    // Opening a named pipe for writing waits until someone reads from it, so a tool that did not
    // look at the kind of file first would hang here.
    ASSERT_EQ(::mkfifo((scratch_->path() / "fifo").c_str(), 0644), 0);
    struct Case {
        std::string target;
        const char* messagePart;
        bool alsoExport;  // an SGF that cannot be made is reported when it is written
    };
    // The targets cover a photograph named directly and through a link, the project, a pipe, a
    // folder, a path whose folder does not exist, and an empty name. Each must be refused with a
    // reason that fits it.
    const std::vector<Case> cases = {
        {photo(1).string(), "プロジェクトのファイル", true},
        {(scratch_->path() / "link.jpg").string(), "プロジェクトのファイル", true},
        {project().string(), "プロジェクトのファイル", true},
        {(scratch_->path() / "fifo").string(), "通常のファイルではない", true},
        {scratch_->path().string(), "フォルダです", true},
        {(scratch_->path() / "missing" / "r.txt").string(), "がありません", false},
        {"''", "ファイル名がありません", false},
    };
    for (const Case& c : cases) {
        std::vector<std::string> commands = {"record " + project().string() + " --review " + c.target};
        if (c.alsoExport) commands.push_back("export " + project().string() + " -o " + c.target);
        for (const std::string& command : commands) {
            const CliRun run = cli(command);
            EXPECT_EQ(run.status, 1) << command;
            EXPECT_NE(run.err.find(c.messagePart), std::string::npos) << command << "\n" << run.err;
            // Refused before any work: no progress was printed, nothing was saved.
            EXPECT_EQ(run.out.find("自動記録 開始"), std::string::npos) << command;
        }
    }
    EXPECT_EQ(readText(photo(1)), photoBytes);
    EXPECT_EQ(readText(project()), projectBefore);
    // The kinds are checked too: saving by writing a new file and renaming it over the target
    // would put an ordinary file where the pipe or the link was, and leave the photograph's bytes
    // unchanged.
    EXPECT_TRUE(fs::is_fifo(scratch_->path() / "fifo"));
    EXPECT_TRUE(fs::is_symlink(scratch_->path() / "link.jpg"));

    // auto checks its outputs against the photographs before it makes the project.
    fs::remove(project());
    const CliRun automatic = cli("auto " + folder().string() + " " + cornersArgument(options_.size) +
                                 " --record --review " + photo(2).string());
    EXPECT_EQ(automatic.status, 1);
    EXPECT_FALSE(fs::exists(project()));

    // new --project refuses a photograph, also with --force.
    const std::string third = readText(photo(2));
    // --force gives leave to replace a project, not whatever file the path happens to name.
    const CliRun overPhoto = cli("new " + folder().string() + " --project " + photo(2).string() + " --force");
    EXPECT_EQ(overPhoto.status, 1);
    EXPECT_EQ(readText(photo(2)), third);
}

TEST_F(FaultTest, AnIppThatStraightensNoBoardIsRefusedAndTheRecordStays) {
    // The base IPP's second corner made equal to its first, as a hand edit or a bad tool leaves it.
    std::string text = readText(project());
    // The project file is in CP932, so the heading has to be converted before it can be found in
    // the raw bytes.
    const size_t corners = text.find(*toCp932("// 四隅x,y"));
    ASSERT_NE(corners, std::string::npos);
    // Each step goes to just after the next line break: first, second and third are where the
    // lines of the first three corners begin.
    const size_t first = text.find('\n', corners) + 1;
    const size_t second = text.find('\n', first) + 1;
    const size_t third = text.find('\n', second) + 1;
    // The line is replaced together with its line break, so the number of lines stays the same and
    // only the shape is wrong: two corners coincide and no quadrilateral is left.
    text.replace(second, third - second, text.substr(first, second - first));
    writeBytes(project(), text);

    const CliRun run = cli("record " + project().string());
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("IPP 0 の四隅では盤を正せません"), std::string::npos) << run.err;
    // A recording that went ahead could have replaced the moves already in the project, so the
    // file must be exactly as it was after the edit.
    EXPECT_EQ(readText(project()), text);
}

TEST_F(FaultTest, AListBrokenByABlankLineOrCutShortIsNotLost) {
    const std::string whole = readText(project());
    const size_t list = whole.find(*toCp932("//===== ファイルデータ\n"));
    ASSERT_NE(list, std::string::npos);
    // A blank and a CR-only line after the third list line: every line is still read, and a
    // save writes them all back without the blank ones.
    size_t third = list;
    // The first of the four steps passes the heading and the next three pass a list line each, so
    // the position ends at the start of the fourth line.
    for (int k = 0; k < 4; ++k) third = whole.find('\n', third) + 1;
    writeBytes(project(), whole.substr(0, third) + "\n\r\n" + whole.substr(third));
    const CliRun derive = cli("derive " + project().string());
    EXPECT_EQ(derive.status, 0) << derive.err;
    // Equality with the undamaged text shows two things at once: no line after the blank ones was
    // lost, and the save did not write the blank ones back.
    EXPECT_EQ(readText(project()), whole);

    // Cut inside the last list line: said on open, and saving needs --force.
    const std::string cut = whole.substr(0, whole.size() - 4);
    writeBytes(project(), cut);
    const CliRun refused = cli("derive " + project().string());
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("の途中で途切れています"), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("--force"), std::string::npos) << refused.err;
    EXPECT_EQ(readText(project()), cut);
    // The same command with --force is let through: the user accepts that the incomplete line may
    // not survive the save.
    EXPECT_EQ(cli("derive " + project().string() + " --force").status, 0);
}

TEST_F(FaultTest, AnUnreadableStartPhotographKeepsTheGamesStart) {
    const fs::path before = scratch_->path() / "before.sgf";
    ASSERT_EQ(cli("export " + project().string() + " -o " + before.string()).status, 0);
    // Makes sure that the record being kept has all eight moves, so that the final comparison
    // cannot succeed on two poor ones.
    ASSERT_EQ(sgfMoves(before), 8);
    const std::string start = (*frames_)[0].fileName;
    writeBytes(photo(0), "not a photograph");
    const fs::path review = scratch_->path() / "review.txt";
    const CliRun run = cli("record " + project().string() + " --from 5 --review " + review.string());
    EXPECT_EQ(run.status, 3) << run.err;
    EXPECT_NE(readText(review).find(start + "\t読み込めない画像"), std::string::npos) << readText(review);
    const fs::path after = scratch_->path() / "after.sgf";
    ASSERT_EQ(cli("export " + project().string() + " -o " + after.string()).status, 0);
    // The whole record is compared, so neither the starting position nor any of the eight moves
    // may have changed.
    EXPECT_EQ(readText(after), readText(before));
}

TEST_F(FaultTest, ADamagedLastPhotographIsNamedNotSilentlyShort) {
    const size_t last = frames_->size() - 1;
    const std::string bytes = readText(photo(last));
    // Seven tenths of the bytes leave the header and the upper part intact: of 100000 bytes, 70000
    // remain. A decoder that fills in the rest could return a picture of full size, and the last
    // move would be missing without a word. The multiplication comes first because 7 / 10 is 0 in
    // integers.
    writeBytes(photo(last), bytes.substr(0, bytes.size() * 7 / 10));
    const fs::path review = scratch_->path() / "review.txt";
    const CliRun run = cli("record " + project().string() + " --review " + review.string());
    EXPECT_EQ(run.status, 3) << run.err;
    EXPECT_NE(readText(review).find((*frames_)[last].fileName), std::string::npos) << readText(review);
    // The board finder does not read half a board either.
    const CliRun corners = cli("corners " + photo(last).string());
    EXPECT_EQ(corners.status, 1);
    EXPECT_EQ(corners.out, "");
}

TEST_F(FaultTest, OddPhotographsAreUnreadableAndTheRunGoesOn) {
    // A photograph too wide to straighten, and one whose markers are preceded by fill bytes.
    const cv::Mat wide(8, 32800, CV_8UC3, cv::Scalar(90, 140, 200));
    ASSERT_TRUE(cv::imwrite(photo(3).string(), wide));
    std::string filled = readText(photo(5));
    // Offset 2 is just after the two-byte start marker. The format allows any number of FF bytes
    // before a marker, so the photograph is still valid and has to be read.
    filled.insert(2, "\xFF\xFF");
    writeBytes(photo(5), filled);
    for (const std::string command : {"select", "record"}) {
        const CliRun run = cli(command + " " + project().string());
        EXPECT_EQ(run.status, 3) << command << run.err;
        // Photograph 3 is named and photograph 5 is not, so the status of 3 comes from the wide
        // one alone.
        EXPECT_NE(run.out.find((*frames_)[3].fileName), std::string::npos) << command << run.out;
        EXPECT_EQ(run.out.find((*frames_)[5].fileName), std::string::npos) << command << run.out;
    }
}

TEST_F(FaultTest, ASecondWriterIsRefusedWhileTheFirstHoldsTheProject) {
    const std::string before = readText(project());
    {
        // The lock is held by the test itself while the tool runs as another process, which is why
        // the message has to give the test's own process number. It is released at the end of the
        // block.
        const ProjectLock held = ProjectLock::take(project());
        for (const std::string& command : {"ipp " + project().string() + " " + cornersArgument(options_.size),
                                          "range " + project().string() + " --start 1",
                                          "record " + project().string()}) {
            const CliRun run = cli(command);
            EXPECT_EQ(run.status, 1) << command;
            EXPECT_NE(run.err.find("使用中です"), std::string::npos) << command << "\n" << run.err;
            EXPECT_NE(run.err.find("pid " + std::to_string(::getpid())), std::string::npos) << run.err;
        }
        EXPECT_EQ(readText(project()), before);
        // Reading is not writing.
        EXPECT_EQ(cli("status " + project().string()).status, 0);
    }
    // A lock file left by a program that crashed holds nothing.
    writeBytes(ProjectLock::lockPathOf(project()), "pid 999999\n");
    const CliRun run = cli("range " + project().string() + " --start 1");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_FALSE(fs::exists(ProjectLock::lockPathOf(project())));
}

TEST_F(FaultTest, AClosedPipeDoesNotStopTheSave) {
    // Without its end marker; the recording puts it back, and must get to saving it.
    const std::string recorded = readText(project());
    // The marker is a brace at the start of a line. It is overwritten with a space, so the length
    // and all other bytes stay the same.
    const size_t end = recorded.find("\n}");
    ASSERT_NE(end, std::string::npos);
    std::string unmarked = recorded;
    unmarked[end + 1] = ' ';
    writeBytes(project(), unmarked);
    // head ends after one byte, so later progress output meets a pipe without a reader, which by
    // default kills the writing process. The result is not checked, because a pipeline returns the
    // status of its last command, here head. Since the file was changed beforehand, only a
    // completed save can make it equal to the recorded one again.
    kivoCli("record " + project().string() + " --from 3 | head -c 1 >/dev/null", *scratch_);
    EXPECT_EQ(readText(project()), recorded);
    EXPECT_FALSE(fs::exists(ProjectLock::lockPathOf(project())));
}

TEST_F(FaultTest, CornersOnAPipeIsRefusedAtOnce) {
    // Opening a pipe for reading waits for a writer, and none will come: without a check of the
    // file's kind this test would not return.
    ASSERT_EQ(::mkfifo((scratch_->path() / "pipe.jpg").c_str(), 0644), 0);
    const CliRun run = cli("corners " + (scratch_->path() / "pipe.jpg").string());
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("を読み込めません"), std::string::npos) << run.err;
}

TEST_F(FaultTest, ALineWithNoIppIsNamedForWhatItIs) {
    // Line 4 made to use an IPP that was never set.
    std::string text = readText(project());
    const std::string name = (*frames_)[4].fileName;
    const size_t at = text.find(name + "; 0;");
    ASSERT_NE(at, std::string::npos);
    // Both strings are four characters long, so only the IPP number in the line changes, from 0 to
    // 7.
    text.replace(at + name.size(), 4, "; 7;");
    writeBytes(project(), text);
    const fs::path review = scratch_->path() / "review.txt";
    const CliRun run = cli("record " + project().string() + " --review " + review.string());
    // The review gives the name, a tab and the reason. The photograph itself is sound, so calling
    // it unreadable would send the user looking in the wrong place; the checks below rule that out
    // in the review and in the output.
    EXPECT_NE(readText(review).find(name + "\tIPPが設定されていない"), std::string::npos) << readText(review);
    EXPECT_EQ(readText(review).find(name + "\t読み込めない画像"), std::string::npos) << readText(review);
    EXPECT_EQ(run.out.find("読み込めない画像"), std::string::npos) << run.out;
}

TEST(FaultSeriesTest, PhotographsTurnedByExifAreTakenAsShown) {
    const TempFolder scratch("faults-exif");
    // The values 6 and 8 are the two quarter turns, one each way, so the stored width and height
    // are swapped against the picture as shown.
    for (const int orientation : {6, 8}) {
        const fs::path folder = scratch.path() / ("o" + std::to_string(orientation));
        render::SeriesOptions options;
        options.size = cv::Size(800, 600);
        options.moveLimit = 4;
        options.jpeg.orientation = orientation;
        render::writeSeries(render::movesFromList("pd dp pp dd"), options, folder);
        // The corners are those of the upright 800 by 600 picture. They fit only if the photograph
        // is turned before they are applied.
        const CliRun given = kivoCli("auto " + folder.string() + " " + cornersArgument(options.size) + " --record", scratch);
        EXPECT_EQ(given.status, 0) << orientation << given.err;
        // The project is named after its folder, as in o6/o6.kbq. Detection is tried separately
        // because it too must look at the turned picture.
        const CliRun found = kivoCli("ipp " + (folder / folder.filename()).string() + ".kbq --detect", scratch);
        EXPECT_EQ(found.status, 0) << orientation << found.err;
    }
}

TEST(FaultSeriesTest, NoBoardFoundLeavesNoProjectBehind) {
    const TempFolder scratch("faults-no-board");
    cv::Mat table(600, 800, CV_8UC3);
    cv::randn(table, cv::Scalar::all(70), cv::Scalar::all(20));
    for (const char* name : {"IMG_0001.jpg", "IMG_0002.jpg"}) cv::imwrite((scratch.path() / name).string(), table);
    // The second run is given without --force. Had the first left a project behind, the second
    // would be refused for that and not for the missing board.
    for (int run = 0; run < 2; ++run) {
        const CliRun automatic = kivoCli("auto " + scratch.path().string(), scratch);
        EXPECT_EQ(automatic.status, 1);
        EXPECT_NE(automatic.err.find("盤を検出できませんでした"), std::string::npos) << run << automatic.err;
        EXPECT_FALSE(fs::exists(scratch.path() / (scratch.path().filename().string() + ".kbq")));
    }
}

TEST(FaultNamesTest, NamesThatWouldNotComeBackAreLeftOutAtNew) {
    const TempFolder scratch("faults-names");
    const fs::path folder = scratch.path() / "n";
    render::SeriesOptions options;
    options.size = cv::Size(400, 300);
    options.moveLimit = 1;
    render::writeSeries(render::movesFromList("pd"), options, folder);
    // These characters have close relatives in CP932, so a lenient conversion can accept them and
    // give back a different character; the name in the list would then match no file. The last
    // name holds a single backslash, which Linux allows in a file name.
    const std::vector<std::string> odd = {"a〜b.jpg", "c−d.jpg", "e‖f.jpg", "g—h.jpg", "¢.jpg", "£.jpg", "¬.jpg",
                                          "i\\j.jpg"};
    for (const std::string& name : odd) fs::copy_file(folder / "IMG_0001.jpg", folder / name);
    fs::copy_file(folder / "IMG_0001.jpg", folder / "対局～1.jpg");  // a full-width tilde comes back as itself
    const CliRun run = kivoCli("new " + folder.string(), scratch);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("CP932 で表せない名前の画像を除外しました"), std::string::npos) << run.err;
    // The warning has to list each of the names, so the user knows which photographs to rename.
    for (const std::string& name : odd) EXPECT_NE(run.err.find(name), std::string::npos) << name << run.err;
    // Every listed photograph is found again: nothing reads as missing.
    const CliRun status = kivoCli("status " + (folder / "n.kbq").string(), scratch);
    EXPECT_EQ(status.status, 0);
    // Nothing on standard error means that no listed name failed to match a file, the one with the
    // full-width tilde included.
    EXPECT_EQ(status.err, "") << status.err;
}

}  // namespace
}  // namespace kivo
