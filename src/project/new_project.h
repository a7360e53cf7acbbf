// A new project from a folder of photographs: every "*.jpg" becomes one USL line.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kivo {

// The text after the last path separator; the whole path when it holds none.
std::string folderName(const std::string& path);

// Where a new project's document would be saved: the folder, then its own name (no
// extension; the save dialog adds ".kbq").
std::filesystem::path proposedDocumentPath(const std::filesystem::path& photoFolder);

// True when a ends before b in natural order: runs of digits compare by value, so
// "IMG_9.jpg" comes before "IMG_10.jpg"; equal values fall back to plain byte order.
bool naturalLess(const std::string& a, const std::string& b);

// The photographs of folder: regular files ending in ".jpg" in any letter case, in natural
// order. Names that a list line cannot carry (with ';' or a line break) are left out.
std::vector<std::string> listPhotos(const std::filesystem::path& folder);

// The new list lines for the photographs of folder.
std::vector<std::string> newProjectLines(const std::filesystem::path& folder);

}  // namespace kivo
