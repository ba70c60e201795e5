#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace CLI {
class App;
}

// Parses args (without the program name) into app. Returns the exit status
// when the command ends here: 0 after printing the help or the version to
// out, 2 after a usage error on err; nullopt when the command goes on.
std::optional<int> ParseArguments(CLI::App& app, const std::vector<std::string>& args,
                                  std::ostream& out, std::ostream& err);

// Writes "NAME: problem" and the pointer to --help on err, NAME being the
// app's; returns 2, the exit status of a usage error.
int UsageError(const CLI::App& app, const std::string& problem, std::ostream& err);
