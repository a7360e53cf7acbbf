/*
 * Both checks only look at the file system and answer with a message for the user, or with nothing
 * when they find no objection. The first judges what already stands at the target, the second the
 * folder around it.
 */
#include "cli/output_target.h"

namespace kivo::cli {

namespace fs = std::filesystem;

std::optional<std::string> outputTargetProblem(const std::string& what, const fs::path& target,
                                               const std::vector<fs::path>& ownFiles) {
    std::error_code error;
    // Follows links, so a link to a folder counts as a folder. A target that does not exist yet
    // passes both tests below.
    const fs::file_status status = fs::status(target, error);
    if (fs::is_directory(status)) return what + ": " + target.string() + " はフォルダです。ファイル名を指定してください";
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        return what + ": " + target.string() + " は通常のファイルではないので書き出しません";
    }
    for (const fs::path& own : ownFiles) {
        if (fs::equivalent(own, target, error)) {
            return what + ": " + target.string() + " はプロジェクトのファイルなので上書きしません。別の名前を指定してください";
        }
    }
    return std::nullopt;
}

std::optional<std::string> outputPlaceProblem(const std::string& what, const fs::path& target) {
    if (target.empty()) return what + " に書き出し先のファイル名がありません";
    std::error_code error;
    // Made absolute first, because a bare "game.sgf" has an empty parent; in /tmp it becomes
    // /tmp/game.sgf, whose parent is /tmp.
    const fs::path folder = fs::absolute(target).parent_path();
    if (!fs::is_directory(folder, error)) return what + ": フォルダ " + folder.string() + " がありません";
    return std::nullopt;
}

}  // namespace kivo::cli
