// The subcommands of kivo-cli.
#pragma once

#include <string>
#include <vector>

namespace kivo::cli {

// Runs one subcommand; returns the exit status. Throws UsageError or InputError.
int runSubcommand(const std::string& name, const std::vector<std::string>& args);

}  // namespace kivo::cli
