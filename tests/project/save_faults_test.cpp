// Saving under faults, in child processes: a disk that fills up, a folder that turns
// read-only, and kills at any moment of a save. The project on disk is always the old one or
// the new one, complete, and nothing is left beside it.
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <random>
#include <thread>

#include "project/atomic_file.h"
#include "project/project_file.h"
#include "support/test_paths.h"

namespace kivo {
namespace {

using testing_support::readText;
using testing_support::TempFolder;

constexpr int kSkipped = 77;

std::vector<std::string> photoLines(int count, int ippIndex) {
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i) {
        ImageEntry entry;
        entry.fileName = "IMG_" + std::to_string(10000 + i) + ".jpg";
        entry.ippIndex = ippIndex;
        entry.selected = i % 3 != 0;
        lines.push_back(entry.formatLine());
    }
    return lines;
}

// Runs work in a child process and gives its exit status (-1 when it did not exit).
int inChild(const std::function<int()>& work) {
    const pid_t pid = fork();
    if (pid == 0) _exit(work());
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// 0 when the save failed with a message that holds reason; 1 when it did not fail.
int saveFailsSaying(const std::filesystem::path& file, const std::string& reason) {
    try {
        writeProjectFile(file, IppTable(), GameInfo(), photoLines(5000, 0));
    } catch (const FileWriteError& error) {
        return std::string(error.what()).find(reason) != std::string::npos ? 0 : 2;
    }
    return 1;
}

bool onlyTheProjectIsLeft(const std::filesystem::path& folder) {
    int entries = 0;
    for (const auto& item : std::filesystem::directory_iterator(folder)) {
        ++entries;
        if (item.path().filename() != "g.kbq") return false;
    }
    return entries == 1;
}

TEST(SaveFaultTest, AFullDiskLeavesTheOldFile) {
    TempFolder folder("save-full");
    const std::filesystem::path file = folder.path() / "g.kbq";
    writeProjectFile(file, IppTable(), GameInfo(), photoLines(3, 0));
    const std::string before = readText(file);
    // A file size limit stands in for the full disk: writes beyond it fail with EFBIG.
    const int status = inChild([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        return saveFailsSaying(file, "File too large");
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(readText(file), before);
    EXPECT_TRUE(onlyTheProjectIsLeft(folder.path()));
}

TEST(SaveFaultTest, AReadOnlyFolderLeavesTheOldFile) {
    TempFolder folder("save-readonly");
    const std::filesystem::path file = folder.path() / "g.kbq";
    writeProjectFile(file, IppTable(), GameInfo(), photoLines(3, 0));
    const std::string before = readText(file);
    // The folder is mounted read-only in a private mount namespace, which even root cannot
    // write through; a machine that allows no namespace skips the test.
    const int status = inChild([&] {
        const char* path = folder.path().c_str();
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount(path, path, nullptr, MS_BIND, nullptr) != 0 ||
            mount(nullptr, path, nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
            return kSkipped;
        }
        return saveFailsSaying(file, "Read-only file system");
    });
    if (status == kSkipped) GTEST_SKIP() << "no private mount namespace here";
    EXPECT_EQ(status, 0);
    EXPECT_EQ(readText(file), before);
    EXPECT_TRUE(onlyTheProjectIsLeft(folder.path()));
}

TEST(SaveFaultTest, AKillAtAnyMomentLeavesTheOldOrTheNewProject) {
    TempFolder folder("save-kill");
    const std::filesystem::path file = folder.path() / "g.kbq";
    const std::vector<std::string> older = photoLines(4000, 0), newer = photoLines(4000, 1);
    writeProjectFile(file, IppTable(), GameInfo(), older);
    const std::string olderBytes = readText(file);
    const std::string newerBytes = formatProjectFile(IppTable(), GameInfo(), newer);
    std::mt19937 random(17);
    int killedWhileSaving = 0;
    for (int round = 0; round < 60; ++round) {
        const pid_t pid = fork();
        if (pid == 0) {
            for (int save = 0;; ++save) writeProjectFile(file, IppTable(), GameInfo(), save % 2 ? older : newer);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200 + random() % 20000));
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        const std::string onDisk = readText(file);
        ASSERT_TRUE(onDisk == olderBytes || onDisk == newerBytes) << "round " << round << ": " << onDisk.size() << " bytes";
        killedWhileSaving += !onlyTheProjectIsLeft(folder.path());
    }
    // The kills did land inside saves, and the next save clears what they left.
    EXPECT_GT(killedWhileSaving, 0);
    writeProjectFile(file, IppTable(), GameInfo(), older);
    EXPECT_TRUE(onlyTheProjectIsLeft(folder.path()));
}

}  // namespace
}  // namespace kivo
