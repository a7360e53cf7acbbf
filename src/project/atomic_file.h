// Replacing a file so that a failure at any point leaves the old file as it was: the bytes
// go to a temporary file in the same folder, are flushed to disk, and the temporary file is
// renamed over the old one.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace kivo {

class FileWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws FileWriteError with the reason; the target is then untouched. After a save, the
// temporaries that killed saves of the same target left behind are removed. A target that
// is a symbolic link stays one: the file it leads to is replaced, in that file's folder.
void writeFileAtomically(const std::filesystem::path& target, const std::string& bytes);

}  // namespace kivo
