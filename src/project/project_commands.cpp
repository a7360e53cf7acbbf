#include "project/project_commands.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "display/position_display.h"
#include "model/list_summary.h"
#include "model/name_list.h"
#include "moves/manual_move.h"
#include "project/atomic_file.h"
#include "project/new_project.h"
#include "project/project_file.h"

namespace kivo {

void newDocument(Document& document, Prompter& prompter, const std::filesystem::path& folder) {
    const PhotoListing listing = listPhotos(folder);
    newDocument(document, folder, listing.names);
    // Every save would fail on such a name, or lose it: the user learns which were left out.
    for (const std::string& message : leftOutMessages(listing)) prompter.warn(message);
}

void newDocument(Document& document, const std::filesystem::path& folder, const std::vector<std::string>& names) {
    resetGameInfo(document.gameInfo);
    document.photoFolder = folder;
    PhotoListing listing;
    listing.names = names;
    const std::vector<std::string> lines = newProjectLines(listing);
    document.clearForProject();
    for (const std::string& line : lines) {
        document.imageList.append(line);
    }
    document.imageList.select(0);
    document.markModified();
}

namespace {

// The screen after New or Open: the first line shown, with the slider and the status lines.
void showFirstLine(Session& session) {
    displayPosition(session, 1);
    session.syncPositionSlider();
    session.refreshStatusLines();
}

}  // namespace

void newProject(Session& session, const std::filesystem::path& folder) {
    newDocument(session.document, session.prompter, folder);
    resetView(session);
    showFirstLine(session);
}

void newProject(Session& session, const std::filesystem::path& folder, const std::vector<std::string>& names) {
    newDocument(session.document, folder, names);
    resetView(session);
    showFirstLine(session);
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

bool openDocument(Document& document, Prompter& prompter, const std::filesystem::path& given) {
    // The photo folder is the project's folder, also when the project is named relatively.
    const std::filesystem::path file = std::filesystem::absolute(given).lexically_normal();
    ProjectFileContents contents;
    try {
        contents = readProjectFile(file);
    } catch (const ProjectFileError& error) {
        prompter.warn(error.what());
        return false;
    }
    document.photoFolder = file.parent_path();
    document.clearForProject();
    document.missingOnOpen = static_cast<int>(contents.droppedPhotos.size());
    document.listCutOnOpen = contents.listCutAt > 0;
    applyIppBlocks(contents.ipps, document.ippTable);
    document.gameInfo = contents.gameInfo;
    for (const std::string& line : contents.lines) {
        document.imageList.append(line);
    }
    if (contents.endedEarly) {
        prompter.warn(file.filename().string() + " は " + std::to_string(contents.lastLine) +
                      " 行目で途切れています。読めたところまでを開きました");
    }
    if (contents.listCutAt > 0) {
        prompter.warn(file.filename().string() + " は " + std::to_string(contents.listCutAt) +
                      " 行目の途中で途切れています。その行の最後の値は欠けているかもしれません");
    }
    if (!contents.droppedPhotos.empty()) {
        // Leaving the lines out is how a deleted photograph is dropped, but a card not inserted
        // or a folder still syncing looks the same: the user must know before anything is saved.
        prompter.warn("見つからない画像 " + std::to_string(contents.droppedPhotos.size()) +
                      " 枚を一覧から外しました: " + firstNames(contents.droppedPhotos));
    }
    document.reviewList = readReviewListBeside(file, document.imageList.lines());
    if (document.imageList.empty()) {
        prompter.warn("kbqファイルと同じフォルダに画像ファイルがありません");
    } else {
        document.imageList.select(0);
    }
    document.markSaved();
    return true;
}

bool openProject(Session& session, const std::filesystem::path& file) {
    if (!openDocument(session.document, session.prompter, file)) return false;
    resetView(session);
    registerClickHandler(session);
    showFirstLine(session);
    return true;
}

bool saveProject(Document& document, Prompter& prompter, const std::filesystem::path& file) {
    try {
        writeProjectFile(file, document.ippTable, document.gameInfo, document.imageList.lines());
        writeReviewListBeside(file, document.reviewList);
    } catch (const std::runtime_error& error) {
        prompter.warn(error.what());
        return false;
    }
    document.markSaved();
    return true;
}

bool checkExportable(const Document& document, Prompter& prompter) {
    if (findRangeLine(document.imageList, "{") < 0) {
        prompter.warn("開始局面指定なし");
        return false;
    }
    return true;
}

SgfOutcome exportSgfTo(Document& document, Prompter& prompter, const std::filesystem::path& out,
                       const std::function<void(int)>& showLine) {
    const SgfExport game{document.imageList, document.ippTable, document.gameInfo, document.photoFolder};
    try {
        const SgfOutcome outcome = writeSgf(game, out, prompter, showLine);
        if (outcome == SgfOutcome::Written) {
            prompter.inform("出力完了");
        }
        return outcome;
    } catch (const SgfWriteError& error) {
        // "file open error", then the path and the system's reason.
        prompter.warn(error.what());
        return SgfOutcome::Failed;
    }
}

SgfOutcome exportSgfTo(Session& session, const std::filesystem::path& out) {
    // The photograph of a mismatch is shown as navigation shows a line: with its previous
    // photograph and its status lines, which stay so after the export.
    return exportSgfTo(session.document, session.prompter, out, [&session](int line) {
        session.document.imageList.select(line);
        session.syncPositionSlider();
        session.view.previousIndex = session.document.nearestSelAbove(line);
        displayPosition(session, 1);
        session.refreshStatusLines();
    });
}

void showPhotoFolder(Session& session) {
    if (session.document.photoFolder.empty()) {
        session.prompter.warn("編集対象フォルダ未指定");
    } else {
        session.prompter.warn("現在の編集対象フォルダ = " + session.document.photoFolder.string());
    }
}

}  // namespace kivo
