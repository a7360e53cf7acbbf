// The document's commands: New from a folder, Open, Save, the SGF export after its save
// dialog, and the photo-folder message. Those on a Document need no screen.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "project/sgf_export.h"
#include "session/session.h"

namespace kivo {

// Starts a project from the photographs of folder: every "*.jpg" becomes a USL line. Names
// that cannot be kept are left out, and said.
void newDocument(Document& document, Prompter& prompter, const std::filesystem::path& folder);
// The same with the photographs named, in that order (those complete so far, live).
void newDocument(Document& document, const std::filesystem::path& folder, const std::vector<std::string>& names);
// The same, shown on the session's screen.
void newProject(Session& session, const std::filesystem::path& folder);
void newProject(Session& session, const std::filesystem::path& folder, const std::vector<std::string>& names);

// Opens a project file. A file that cannot be read or is malformed is reported through the
// prompter and leaves the open project as it was; false then.
bool openDocument(Document& document, Prompter& prompter, const std::filesystem::path& file);
// The same, shown on the session's screen.
bool openProject(Session& session, const std::filesystem::path& file);

// Saves atomically. A failure is reported through the prompter, leaves the old file as it
// was and returns false; success clears the modified flag.
bool saveProject(Document& document, Prompter& prompter, const std::filesystem::path& file);

// "開始局面指定なし" when there is no start line; true when the export may go on.
bool checkExportable(const Document& document, Prompter& prompter);

// The export once the user has chosen the file: a mismatch first calls showLine with its
// line, before the abort / ignore box; ends with "出力完了", or "file open error" with the
// path and the reason, and Failed when the file cannot be written (an old file of that name
// stays as it was).
SgfOutcome exportSgfTo(Document& document, Prompter& prompter, const std::filesystem::path& out,
                       const std::function<void(int)>& showLine);
// The same with a mismatch's photograph put on the session's screen.
SgfOutcome exportSgfTo(Session& session, const std::filesystem::path& out);

// "現在の編集対象フォルダ = ..." or "編集対象フォルダ未指定".
void showPhotoFolder(Session& session);

}  // namespace kivo
