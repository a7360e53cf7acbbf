#include "project/project_commands.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "analysis/position_display.h"
#include "model/list_summary.h"
#include "model/name_list.h"
#include "moves/manual_move.h"
#include "project/atomic_file.h"
#include "project/new_project.h"
#include "project/project_file.h"

namespace kivo {

void newProject(Session& session, const std::filesystem::path& folder) {
    const PhotoListing listing = listPhotos(folder);
    newProject(session, folder, listing.names);
    // Every save would fail on such a name, or lose it: the user learns which were left out.
    for (const std::string& message : leftOutMessages(listing)) session.prompter.warn(message);
}

void newProject(Session& session, const std::filesystem::path& folder, const std::vector<std::string>& names) {
    resetGameInfo(session.gameInfo);
    session.photoFolder = folder;
    PhotoListing listing;
    listing.names = names;
    const std::vector<std::string> lines = newProjectLines(listing);
    resetForProject(session);
    for (const std::string& line : lines) {
        session.imageList.append(line);
    }
    session.imageList.select(0);
    displayPosition(session, 1);
    session.syncPositionSlider();
    session.refreshStatusLines();
    session.modified = true;
}

namespace {

std::vector<ReviewEntry> readReviewListBeside(const std::filesystem::path& project, const std::vector<std::string>& lines) {
    std::ifstream in(reviewListPathOf(project), std::ios::binary);
    if (!in) return {};
    std::ostringstream text;
    text << in.rdbuf();
    std::vector<std::string> names;
    for (const std::string& line : lines) {
        const std::optional<ImageEntry> entry = tryParseLine(line);
        names.push_back(entry ? entry->fileName : std::string());
    }
    return parseReviewList(text.str(), names);
}

// An empty list leaves no file: one left by an earlier save is removed.
void writeReviewListBeside(const std::filesystem::path& project, const std::vector<ReviewEntry>& review) {
    const std::filesystem::path path = reviewListPathOf(project);
    if (!review.empty()) {
        writeFileAtomically(path, formatReviewList(review));
        return;
    }
    std::error_code error;
    std::filesystem::remove(path, error);
}

}  // namespace

bool openProject(Session& session, const std::filesystem::path& given) {
    // The photo folder is the project's folder, also when the project is named relatively.
    const std::filesystem::path file = std::filesystem::absolute(given).lexically_normal();
    ProjectFileContents contents;
    try {
        contents = readProjectFile(file);
    } catch (const ProjectFileError& error) {
        session.prompter.warn(error.what());
        return false;
    }
    session.photoFolder = file.parent_path();
    resetForProject(session);
    session.missingOnOpen = static_cast<int>(contents.droppedPhotos.size());
    session.listCutOnOpen = contents.listCutAt > 0;
    applyIppBlocks(contents.ipps, session.ippTable);
    session.gameInfo = contents.gameInfo;
    for (const std::string& line : contents.lines) {
        session.imageList.append(line);
    }
    registerClickHandler(session);
    if (contents.endedEarly) {
        session.prompter.warn(file.filename().string() + " は " + std::to_string(contents.lastLine) +
                              " 行目で途切れています。読めたところまでを開きました");
    }
    if (contents.listCutAt > 0) {
        session.prompter.warn(file.filename().string() + " は " + std::to_string(contents.listCutAt) +
                              " 行目の途中で途切れています。その行の最後の値は欠けているかもしれません");
    }
    if (!contents.droppedPhotos.empty()) {
        // Leaving the lines out is how a deleted photograph is dropped, but a card not inserted
        // or a folder still syncing looks the same: the user must know before anything is saved.
        session.prompter.warn("見つからない画像 " + std::to_string(contents.droppedPhotos.size()) +
                              " 枚を一覧から外しました: " + firstNames(contents.droppedPhotos));
    }
    session.reviewList = readReviewListBeside(file, session.imageList.lines());
    if (session.imageList.empty()) {
        session.prompter.warn("kbqファイルと同じフォルダに画像ファイルがありません");
    } else {
        session.imageList.select(0);
    }
    displayPosition(session, 1);
    session.syncPositionSlider();
    session.refreshStatusLines();
    session.modified = false;
    return true;
}

bool saveProject(Session& session, const std::filesystem::path& file) {
    try {
        writeProjectFile(file, session.ippTable, session.gameInfo, session.imageList.lines());
        writeReviewListBeside(file, session.reviewList);
    } catch (const std::runtime_error& error) {
        session.prompter.warn(error.what());
        return false;
    }
    session.modified = false;
    return true;
}

bool checkExportable(Session& session) {
    if (findRangeLine(session.imageList, "{") < 0) {
        session.prompter.warn("開始局面指定なし");
        return false;
    }
    return true;
}

SgfOutcome exportSgfTo(Session& session, const std::filesystem::path& out) {
    const SgfExport game{session.imageList, session.ippTable, session.gameInfo, session.photoFolder};
    try {
        // The photograph of a mismatch is shown as navigation shows a line: with its previous
        // photograph and its status lines, which stay so after the export.
        const SgfOutcome outcome = writeSgf(game, out, session.prompter, [&session](int line) {
            session.imageList.select(line);
            session.syncPositionSlider();
            session.previousIndex = session.nearestSelAbove(line);
            displayPosition(session, 1);
            session.refreshStatusLines();
        });
        if (outcome == SgfOutcome::Written) {
            session.prompter.inform("出力完了");
        }
        return outcome;
    } catch (const SgfWriteError& error) {
        // "file open error", then the path and the system's reason.
        session.prompter.warn(error.what());
        return SgfOutcome::Failed;
    }
}

void showPhotoFolder(Session& session) {
    if (session.photoFolder.empty()) {
        session.prompter.warn("編集対象フォルダ未指定");
    } else {
        session.prompter.warn("現在の編集対象フォルダ = " + session.photoFolder.string());
    }
}

}  // namespace kivo
