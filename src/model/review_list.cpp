/*
 * Writes review entries as TAB-separated lines and reads them back against a list of file names.
 * Line numbers are not stored; reading looks each name up again, so an entry follows its
 * photograph when the list order has changed.
 */
#include "model/review_list.h"

#include <map>
#include <sstream>

namespace kivo {

std::string formatReviewList(const std::vector<ReviewEntry>& review) {
    std::string text;
    for (const ReviewEntry& entry : review) text += entry.fileName + "\t" + entry.reason + "\n";
    return text;
}

std::vector<ReviewEntry> parseReviewList(const std::string& text, const std::vector<std::string>& lineNames) {
    std::map<std::string, int> lineOf;
    // emplace keeps the first index, so a name that occurs twice resolves to its earliest line.
    for (size_t i = 0; i < lineNames.size(); ++i) lineOf.emplace(lineNames[i], static_cast<int>(i));
    std::vector<ReviewEntry> entries;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Only the first TAB separates, so a reason may itself contain TABs.
        const size_t tab = line.find('\t');
        if (tab == std::string::npos) continue;
        const auto found = lineOf.find(line.substr(0, tab));
        if (found == lineOf.end()) continue;
        entries.push_back({found->second, found->first, line.substr(tab + 1)});
    }
    return entries;
}

std::filesystem::path reviewListPathOf(const std::filesystem::path& project) {
    std::filesystem::path path = project;
    path.replace_extension(".review.tsv");
    return path;
}

}  // namespace kivo
