#include "project/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace kivo {

namespace {

[[noreturn]] void fail(const std::filesystem::path& target, const std::string& what, int error) {
    throw FileWriteError(target.string() + " を保存できません (" + what + ": " +
                         std::strerror(error) + ")");
}

// Temporaries of earlier saves of target that were killed between writing and renaming:
// the same name pattern, never the one just renamed.
void removeStaleTemporaries(const std::filesystem::path& folder, const std::string& prefix) {
    std::error_code error;
    for (const auto& item : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = item.path().filename().string();
        if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0) {
            std::error_code ignored;
            std::filesystem::remove(item.path(), ignored);
        }
    }
}

// The file a chain of symbolic links ends at; the path itself when it is no link. Renaming
// over a link would replace the link with a file and leave its target as it was.
std::filesystem::path throughLinks(const std::filesystem::path& path) {
    constexpr int kMaxHops = 40;  // as the system's own limit on nested links
    std::filesystem::path resolved = path;
    std::error_code error;
    for (int hop = 0; hop < kMaxHops && std::filesystem::is_symlink(resolved, error); ++hop) {
        const std::filesystem::path link = std::filesystem::read_symlink(resolved, error);
        if (error) break;
        resolved = link.is_absolute() ? link : resolved.parent_path() / link;
    }
    return resolved;
}

}  // namespace

void writeFileAtomically(const std::filesystem::path& given, const std::string& bytes) {
    const std::filesystem::path target = throughLinks(given);
    const std::filesystem::path folder =
        target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    const std::string prefix = "." + target.filename().string() + ".tmp-";
    std::string pattern = (folder / (prefix + "XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
        fail(target, "一時ファイル", errno);
    }
    const std::string temporary(name.data());
    auto abandon = [&](const std::string& what, int error) {
        ::close(fd);
        ::unlink(temporary.c_str());
        fail(target, what, error);
    };

    // Keep the permissions of the file being replaced; a new file gets the usual ones.
    struct stat existing {};
    const mode_t mode = ::stat(target.c_str(), &existing) == 0 ? (existing.st_mode & 07777)
                                                                : static_cast<mode_t>(0644);
    ::fchmod(fd, mode);

    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            abandon("書き込み", errno);
        }
        written += static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0) {
        abandon("fsync", errno);
    }
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        fail(target, "close", error);
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        fail(target, "rename", error);
    }
    removeStaleTemporaries(folder, prefix);
}

}  // namespace kivo
