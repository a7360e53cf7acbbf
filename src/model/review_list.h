// The photographs a recording asks the user to look at, each with its reason. The list is
// kept beside the project as NAME.review.tsv (UTF-8, one "file name TAB reason" a line), so
// it outlives the run that made it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kivo {

struct ReviewEntry {
    int line = 0;
    std::string fileName;
    std::string reason;  // Japanese, short
};

// One "file name TAB reason" line per entry.
std::string formatReviewList(const std::vector<ReviewEntry>& review);

// The entries of text whose file names are among lineNames (the file name of each list
// line), with their lines; lines that name no listed photograph or have no TAB are passed over.
std::vector<ReviewEntry> parseReviewList(const std::string& text, const std::vector<std::string>& lineNames);

// "game.kbq" -> "game.review.tsv", beside it.
std::filesystem::path reviewListPathOf(const std::filesystem::path& project);

}  // namespace kivo
