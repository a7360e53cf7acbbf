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

bool onlyTheProjectIsLeft(const std::filesystem::path& folder) {
    int entries = 0;
    for (const auto& item : std::filesystem::directory_iterator(folder)) {
        ++entries;
        if (item.path().filename() != "g.kbq") return false;
    }
    return entries == 1;
}

// In a child that prepare sets up (it returns kSkipped when the machine cannot), a save over
// a small project must fail saying reason, and leave the old file alone with nothing beside it.
// Returns false when skipped.
bool expectFailedSaveKeepsTheOldFile(const std::string& name, const std::function<int(const char* folder)>& prepare,
                                     const std::string& reason) {
    TempFolder folder(name);
    const std::filesystem::path file = folder.path() / "g.kbq";
    writeProjectFile(file, IppTable(), GameInfo(), photoLines(3, 0));
    const std::string before = readText(file);
    const int status = inChild([&] {
        const int prepared = prepare(folder.path().c_str());
        if (prepared != 0) return prepared;
        try {
            writeProjectFile(file, IppTable(), GameInfo(), photoLines(5000, 0));
        } catch (const FileWriteError& error) {
            return std::string(error.what()).find(reason) != std::string::npos ? 0 : 2;
        }
        return 1;
    });
    if (status == kSkipped) return false;
    EXPECT_EQ(status, 0) << name << ": 1 saved, 2 another message";
    EXPECT_EQ(readText(file), before) << name;
    EXPECT_TRUE(onlyTheProjectIsLeft(folder.path())) << name;
    return true;
}

TEST(SaveFaultTest, AFullDiskLeavesTheOldFile) {
    // A file size limit stands in for the full disk: writes beyond it fail with EFBIG.
    expectFailedSaveKeepsTheOldFile("save-full", [](const char*) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        return setrlimit(RLIMIT_FSIZE, &limit);
    }, "File too large");
}

TEST(SaveFaultTest, AReadOnlyFolderLeavesTheOldFile) {
    // The folder is mounted read-only in a private mount namespace, which even root cannot
    // write through; a machine that allows no namespace skips the test.
    const bool ran = expectFailedSaveKeepsTheOldFile("save-readonly", [](const char* path) {
        const bool mounted = unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                             mount(path, path, nullptr, MS_BIND, nullptr) == 0 &&
                             mount(nullptr, path, nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
        return mounted ? 0 : kSkipped;
    }, "Read-only file system");
    if (!ran) GTEST_SKIP() << "no private mount namespace here";
}

TEST(SaveFaultTest, AKillAtAnyMomentLeavesTheOldOrTheNewProject) {
    TempFolder folder("save-kill");
    const std::filesystem::path file = folder.path() / "g.kbq";
    // Projects of many lines, formatted once: the kills land in the writing itself.
    const std::string olderBytes = formatProjectFile(IppTable(), GameInfo(), photoLines(20000, 0));
    const std::string newerBytes = formatProjectFile(IppTable(), GameInfo(), photoLines(20000, 1));
    // Kills fall anywhere within two saves' time once the child is saving, however slow a
    // save is on this machine (a sanitizer build is several times slower).
    const auto started = std::chrono::steady_clock::now();
    writeFileAtomically(file, olderBytes);
    const auto oneSave = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
    std::mt19937 random(17);
    int killedWhileSaving = 0;
    for (int round = 0; round < 60; ++round) {
        int saving[2];
        ASSERT_EQ(pipe(saving), 0);
        const pid_t pid = fork();
        if (pid == 0) {
            for (int save = 0;; ++save) {
                writeFileAtomically(file, save % 2 ? olderBytes : newerBytes);
                if (save == 0 && write(saving[1], "s", 1) != 1) _exit(1);
            }
        }
        char ready = 0;
        ASSERT_EQ(read(saving[0], &ready, 1), 1);
        close(saving[0]);
        close(saving[1]);
        std::this_thread::sleep_for(std::chrono::microseconds(random() % (2 * oneSave.count() + 1)));
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        const std::string onDisk = readText(file);
        ASSERT_TRUE(onDisk == olderBytes || onDisk == newerBytes) << "round " << round << ": " << onDisk.size() << " bytes";
        killedWhileSaving += !onlyTheProjectIsLeft(folder.path());
    }
    // The kills did land inside saves, and the next save clears what they left.
    EXPECT_GT(killedWhileSaving, 0);
    writeFileAtomically(file, olderBytes);
    EXPECT_TRUE(onlyTheProjectIsLeft(folder.path()));
}

}  // namespace
}  // namespace kivo
