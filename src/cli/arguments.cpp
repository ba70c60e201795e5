/*
 * Runs CLI11's parsing and turns its help, version and error exceptions into exit statuses, with
 * one wording for every usage error.
 */
#include "cli/arguments.h"

#include <CLI/CLI.hpp>

std::optional<int> ParseArguments(CLI::App& app, const std::vector<std::string>& args,
                                  std::ostream& out, std::ostream& err)
{
    // CLI11 takes the arguments last first.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        out << app.help();
        return 0;
    } catch (const CLI::CallForVersion& e) {
        out << e.what() << "\n";
        return 0;
    } catch (const CLI::ParseError& e) {
        return UsageError(app, e.what(), err);
    }
    return std::nullopt;
}

int UsageError(const CLI::App& app, const std::string& problem, std::ostream& err)
{
    err << app.get_name() << ": " << problem << "\n";
    err << "Run with --help for more information.\n";
    return 2;
}
