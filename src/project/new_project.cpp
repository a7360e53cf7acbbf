#include "project/new_project.h"

#include <algorithm>
#include <cctype>

#include "model/image_entry.h"

namespace kivo {

std::string folderName(const std::string& path) {
    const size_t separator = path.find_last_of('/');
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

std::filesystem::path proposedDocumentPath(const std::filesystem::path& photoFolder) {
    return photoFolder / folderName(photoFolder.string());
}

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Compares two digit runs by value without converting (runs may be longer than any int).
int compareDigitRuns(const std::string& a, size_t& i, const std::string& b, size_t& j) {
    while (i < a.size() && a[i] == '0') ++i;
    while (j < b.size() && b[j] == '0') ++j;
    const size_t startA = i, startB = j;
    while (i < a.size() && isDigit(a[i])) ++i;
    while (j < b.size() && isDigit(b[j])) ++j;
    const size_t lengthA = i - startA, lengthB = j - startB;
    if (lengthA != lengthB) {
        return lengthA < lengthB ? -1 : 1;
    }
    return a.compare(startA, lengthA, b, startB, lengthB);
}

bool endsWithJpg(const std::string& name) {
    if (name.size() < 4) return false;
    std::string end = name.substr(name.size() - 4);
    std::transform(end.begin(), end.end(), end.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return end == ".jpg";
}

}  // namespace

bool naturalLess(const std::string& a, const std::string& b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            const int order = compareDigitRuns(a, i, b, j);
            if (order != 0) return order < 0;
        } else {
            if (a[i] != b[j]) {
                return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
            }
            ++i;
            ++j;
        }
    }
    if ((i < a.size()) != (j < b.size())) {
        return j < b.size();
    }
    return a < b;
}

std::vector<std::string> listPhotos(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& item : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = item.path().filename().string();
        std::error_code typeError;
        if (!endsWithJpg(name) || !item.is_regular_file(typeError) ||
            name.find_first_of(";\r\n") != std::string::npos) {
            continue;
        }
        names.push_back(name);
    }
    std::sort(names.begin(), names.end(), naturalLess);
    return names;
}

std::vector<std::string> newProjectLines(const std::filesystem::path& folder) {
    std::vector<std::string> lines;
    for (const std::string& name : listPhotos(folder)) {
        lines.push_back(newListLine(name));
    }
    return lines;
}

}  // namespace kivo
