// Where the tests find material that lives outside the repository.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace kivo::testing_support {

inline std::filesystem::path sharedDir() { return KIVO_SHARED_DIR; }
inline std::filesystem::path gamesDir() { return sharedDir() / "games"; }
inline std::filesystem::path realPhotosDir() { return sharedDir() / "photos" / "real"; }

inline std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The text with its CR and LF removed: an SGF compared whatever its line ends.
inline std::string withoutLineBreaks(std::string text) {
    text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }), text.end());
    return text;
}

// A fresh empty folder under the system's temporary folder, removed by the destructor.
class TempFolder {
public:
    explicit TempFolder(const std::string& name);
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace kivo::testing_support
