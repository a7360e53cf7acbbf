#include "project/project_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace kivo {

namespace {

// Who holds the lock, as the holder wrote it into the file ("pid 1234").
std::string holderOf(int descriptor) {
    char text[64] = {};
    const ssize_t got = ::pread(descriptor, text, sizeof text - 1, 0);
    std::string holder = got > 0 ? std::string(text, static_cast<size_t>(got)) : std::string();
    while (!holder.empty() && (holder.back() == '\n' || holder.back() == '\r')) holder.pop_back();
    return holder;
}

bool sameFile(int descriptor, const std::filesystem::path& path) {
    struct stat opened {}, named {};
    return ::fstat(descriptor, &opened) == 0 && ::stat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
           opened.st_ino == named.st_ino;
}

}  // namespace

std::filesystem::path ProjectLock::lockPathOf(const std::filesystem::path& project) {
    std::filesystem::path path = project;
    path += ".lock";
    return path;
}

ProjectLock ProjectLock::take(const std::filesystem::path& project) {
    const std::filesystem::path path = lockPathOf(std::filesystem::absolute(project));
    // A holder that is releasing removes the file after we opened it: lock the file that is
    // there, and try again when it was replaced meanwhile.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (descriptor < 0) {
            throw ProjectLockError("ロックファイル " + path.string() + " を作れません: " + std::strerror(errno));
        }
        if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
            const std::string holder = holderOf(descriptor);
            ::close(descriptor);
            throw ProjectLockError(project.filename().string() + " は別のプログラム" +
                                   (holder.empty() ? std::string() : " (" + holder + ")") +
                                   " が使用中です。終わるのを待ってからやり直してください");
        }
        if (!sameFile(descriptor, path)) {
            ::close(descriptor);
            continue;
        }
        const std::string holder = "pid " + std::to_string(::getpid()) + "\n";
        // Only the message of a program refused names the holder: the lock holds without it.
        if (::ftruncate(descriptor, 0) == 0) {
            [[maybe_unused]] const ssize_t written = ::pwrite(descriptor, holder.data(), holder.size(), 0);
        }
        ProjectLock lock;
        lock.descriptor_ = descriptor;
        lock.path_ = path;
        return lock;
    }
    throw ProjectLockError("ロックファイル " + path.string() + " を取れません");
}

ProjectLock::ProjectLock(ProjectLock&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)), path_(std::move(other.path_)) {}

ProjectLock& ProjectLock::operator=(ProjectLock&& other) noexcept {
    if (this != &other) {
        release();
        descriptor_ = std::exchange(other.descriptor_, -1);
        path_ = std::move(other.path_);
    }
    return *this;
}

ProjectLock::~ProjectLock() { release(); }

void ProjectLock::release() {
    if (descriptor_ < 0) return;
    // Removed while still locked, so nobody locks a file that is about to go.
    ::unlink(path_.c_str());
    ::close(descriptor_);
    descriptor_ = -1;
}

}  // namespace kivo
