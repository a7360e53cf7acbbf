/*
 * Turns a folder of photographs into the lines of a new project. listPhotos sorts the files into
 * usable names and two kinds of names left out, newProjectLines makes list lines of the usable
 * ones, and leftOutMessages reports the others. naturalLess fixes the order of the names and thus
 * the order of the lines.
 */
#include "project/new_project.h"

#include <algorithm>
#include <cctype>

#include "model/image_entry.h"
#include "project/text_encoding.h"

namespace kivo {

std::string folderName(const std::string& path) {
    const size_t separator = path.find_last_of('/');
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

std::filesystem::path proposedDocumentPath(const std::filesystem::path& photoFolder) {
    // For "/photos/trip" this gives "/photos/trip/trip".
    return photoFolder / folderName(photoFolder.string());
}

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Compares two digit runs by value without converting (runs may be longer than any int).
int compareDigitRuns(const std::string& a, size_t& i, const std::string& b, size_t& j) {
    while (i < a.size() && a[i] == '0') ++i;
    while (j < b.size() && b[j] == '0') ++j;
    // Leading zeros are already skipped, so "007" and "7" both count as the one digit "7", and a
    // run of zeros alone has length 0. Since i and j are references, the caller continues after
    // both runs.
    const size_t startA = i, startB = j;
    while (i < a.size() && isDigit(a[i])) ++i;
    while (j < b.size() && isDigit(b[j])) ++j;
    const size_t lengthA = i - startA, lengthB = j - startB;
    // Without leading zeros the longer run is the larger number: "10" has two digits and beats
    // "9".
    if (lengthA != lengthB) {
        return lengthA < lengthB ? -1 : 1;
    }
    // With equal lengths, byte order of the digits is also their numeric order.
    return a.compare(startA, lengthA, b, startB, lengthB);
}

bool endsWithJpg(const std::string& name) {
    // Shorter names would make the subtraction below wrap around.
    if (name.size() < 4) return false;
    std::string end = name.substr(name.size() - 4);
    std::transform(end.begin(), end.end(), end.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return end == ".jpg";
}

// A name for a message: bytes that are not UTF-8 become '?', line breaks a blank.
std::string printableName(const std::string& name) {
    std::string text;
    for (size_t i = 0; i < name.size();) {
        const unsigned char lead = static_cast<unsigned char>(name[i]);
        // The high bits of the lead byte give the length of the UTF-8 sequence; 0 marks a byte
        // that cannot start one.
        const size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        bool valid = length > 0 && i + length <= name.size();
        // Each following byte must have the form 10xxxxxx.
        for (size_t k = 1; valid && k < length; ++k) valid = (static_cast<unsigned char>(name[i + k]) >> 6) == 0x2;
        if (!valid) {
            text += '?';
            // Only the bad byte is passed over, so what follows it is examined afresh: a lone 0xE3
            // before "a.jpg" gives "?a.jpg".
            ++i;
        } else {
            text += name[i] == '\r' || name[i] == '\n' ? std::string(" ") : name.substr(i, length);
            i += length;
        }
    }
    return text;
}

}  // namespace

bool naturalLess(const std::string& a, const std::string& b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        // Digits compare as numbers only where both names have a run at this point; a digit
        // against another character is decided by byte value.
        if (isDigit(a[i]) && isDigit(b[j])) {
            const int order = compareDigitRuns(a, i, b, j);
            if (order != 0) return order < 0;
        } else {
            if (a[i] != b[j]) {
                // The unsigned comparison puts the bytes of non-ASCII characters after ASCII,
                // whether or not char is signed.
                return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
            }
            ++i;
            ++j;
        }
    }
    // One name ended first, so it comes first: "IMG" before "IMG_1".
    if ((i < a.size()) != (j < b.size())) {
        return j < b.size();
    }
    // Names that differ only in leading zeros get here: "IMG_07" comes before "IMG_7" by bytes.
    // Two different names therefore never count as equal, and a name is never less than itself, as
    // std::sort requires.
    return a < b;
}

PhotoListing listPhotos(const std::filesystem::path& folder) {
    PhotoListing listing;
    std::error_code error;
    // With the error argument, a folder that cannot be opened gives an empty listing instead of an
    // exception.
    for (const auto& item : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = item.path().filename().string();
        std::error_code typeError;
        // A file whose type cannot be read counts as not regular and is skipped, as is a folder
        // named like a photograph.
        if (!endsWithJpg(name) || !item.is_regular_file(typeError)) continue;
        // This test comes first, so a name that fails both checks is reported once, as unlistable.
        if (name.find_first_of(";\r\n") != std::string::npos) {
            listing.unlistable.push_back(printableName(name));
        } else if (!cp932RoundTrips(name) || name.find('\\') != std::string::npos) {
            // A backslash is the path separator where CP932 names are at home, and is never
            // opened as part of a name.
            listing.unencodable.push_back(printableName(name));
        } else {
            listing.names.push_back(name);
        }
    }
    // The directory iterator promises no order, so the names are sorted here.
    std::sort(listing.names.begin(), listing.names.end(), naturalLess);
    return listing;
}

std::vector<std::string> newProjectLines(const PhotoListing& listing) {
    std::vector<std::string> lines;
    for (const std::string& name : listing.names) {
        lines.push_back(newListLine(name));
    }
    return lines;
}

// Gives at most one message for each kind, the unencodable names first, with all names of the kind
// joined by commas.
std::vector<std::string> leftOutMessages(const PhotoListing& listing) {
    std::vector<std::string> messages;
    auto named = [](const char* what, const std::vector<std::string>& names) {
        std::string text = what;
        for (size_t i = 0; i < names.size(); ++i) text += (i == 0 ? "" : ", ") + names[i];
        return text;
    };
    if (!listing.unencodable.empty()) {
        messages.push_back(named("CP932 で表せない名前の画像を除外しました: ", listing.unencodable));
    }
    if (!listing.unlistable.empty()) {
        messages.push_back(named("名前に ; か改行を含む画像を除外しました: ", listing.unlistable));
    }
    return messages;
}

}  // namespace kivo
