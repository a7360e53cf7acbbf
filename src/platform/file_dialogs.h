// The file dialogs the document's commands need; tests answer them from a script.
#pragma once

#include <filesystem>
#include <optional>

namespace kivo {

class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    // Any file inside the photo folder (New).
    virtual std::optional<std::filesystem::path> chooseFileInPhotoFolder() = 0;
    virtual std::optional<std::filesystem::path> chooseProjectToOpen() = 0;
    // Asks before overwriting; the ".kbq" or ".sgf" extension is added when missing.
    virtual std::optional<std::filesystem::path> chooseProjectToSave(const std::filesystem::path& proposed) = 0;
    virtual std::optional<std::filesystem::path> chooseSgfToSave(const std::filesystem::path& proposed) = 0;
};

}  // namespace kivo
