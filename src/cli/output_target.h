// Where kivo-cli may write a file the user names (the SGF, the review list, a new project):
// checked before any work, so that a run never ends by writing over something it must not.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kivo::cli {

// Why target must not be written: a folder, a path that exists and is not a regular file (a
// device, a pipe, a socket), or one of ownFiles (the project and its photographs), also
// reached through a link. Nothing when it may be written. what names the option in the
// message ("--review", "-o").
std::optional<std::string> outputTargetProblem(const std::string& what, const std::filesystem::path& target,
                                               const std::vector<std::filesystem::path>& ownFiles);

// Why target cannot be made at all: an empty path, or a folder that is not there. For a file
// written only at the end of a long run, which must not find this out after the run.
std::optional<std::string> outputPlaceProblem(const std::string& what, const std::filesystem::path& target);

}  // namespace kivo::cli
