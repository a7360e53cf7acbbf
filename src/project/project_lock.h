// One writer per project: a lock file beside the ".kbq" (NAME.kbq.lock), held by every
// command that saves and by the desktop program while it has the project open. The lock is
// the kernel's (flock), so a program that crashed holds nothing and its file is taken over.
#pragma once

#include <filesystem>
#include <stdexcept>

namespace kivo {

// The lock is held by another program, or its file cannot be made; the message says which.
class ProjectLockError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ProjectLock {
public:
    ProjectLock() = default;
    ProjectLock(const ProjectLock&) = delete;
    ProjectLock& operator=(const ProjectLock&) = delete;
    ProjectLock(ProjectLock&& other) noexcept;
    ProjectLock& operator=(ProjectLock&& other) noexcept;
    ~ProjectLock();  // releases and removes the lock file

    // Takes the lock of project (the .kbq path, which need not exist yet); throws
    // ProjectLockError when another program holds it.
    static ProjectLock take(const std::filesystem::path& project);

    bool held() const { return descriptor_ >= 0; }
    void release();

    static std::filesystem::path lockPathOf(const std::filesystem::path& project);

private:
    int descriptor_ = -1;
    std::filesystem::path path_;
};

}  // namespace kivo
