// The document's commands on a Session: New from a folder, Open, Save, the SGF export after
// its save dialog, and the photo-folder message.
#pragma once

#include <filesystem>

#include "platform/session.h"
#include "project/sgf_export.h"

namespace kivo {

// Starts a project from the photographs of folder: every "*.jpg" becomes a USL line.
void newProject(Session& session, const std::filesystem::path& folder);
// The same with the photographs named, in that order (those complete so far, live).
void newProject(Session& session, const std::filesystem::path& folder, const std::vector<std::string>& names);

// Opens a project file. A file that cannot be read or is malformed is reported through the
// prompter and leaves the open project as it was; false then.
bool openProject(Session& session, const std::filesystem::path& file);

// Saves atomically. A failure is reported through the prompter, leaves the old file as it
// was and returns false; success clears the modified flag.
bool saveProject(Session& session, const std::filesystem::path& file);

// "開始局面指定なし" when there is no start line; true when the export may go on.
bool checkExportable(Session& session);

// The export once the user has chosen the file: mismatches put their photograph on screen
// before the abort / ignore box; ends with "出力完了", or "file open error" with the path and the reason, and Failed
// when the file cannot be written (an old file of that name stays as it was).
SgfOutcome exportSgfTo(Session& session, const std::filesystem::path& out);

// "現在の編集対象フォルダ = ..." or "編集対象フォルダ未指定".
void showPhotoFolder(Session& session);

}  // namespace kivo
