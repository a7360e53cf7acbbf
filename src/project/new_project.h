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
// order, and those left out because the project file could not hold their names.
struct PhotoListing {
    std::vector<std::string> names;
    // not UTF-8, no CP932 form that reads back the same, or a backslash (shown with ? for bad bytes)
    std::vector<std::string> unencodable;
    std::vector<std::string> unlistable;   // a ';' or a line break, which a list line cannot carry
};
PhotoListing listPhotos(const std::filesystem::path& folder);

// The new list lines for the photographs of a listing.
std::vector<std::string> newProjectLines(const PhotoListing& listing);

// The messages that name the photographs a listing left out (none when it left none out).
std::vector<std::string> leftOutMessages(const PhotoListing& listing);

}  // namespace kivo
