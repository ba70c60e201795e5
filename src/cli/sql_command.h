#pragma once

#include <ostream>
#include <string>
#include <vector>

class CliHost;

// `lingmine sql ...` (args after "sql"): prints the count query of a table
// for a dialect. Returns the exit status (0, 1 when the variable file cannot
// be used, 2 usage error).
int SqlMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The database side of `lingmine --db URI --table T`.
struct DatabaseOptions {
    std::string uri;
    std::string table;
    std::string orderColumn;
};

// The path of the variable file of a table when none is given: the table's
// name with the extension .var in the working folder ('/' made '_').
std::string DefaultTableVariablePath(const std::string& table);

// What names the data in the files a run writes (a local run's data path):
// the database kind, an SQLite file's absolute path (never a server's
// settings) and the quoted table name, on one line.
std::string DatabaseSourceText(const DatabaseOptions& options);

// Runs the host's parameters on the table. Connection failures and the notes
// of the run go to err. Returns whether the run completed.
bool RunOnDatabase(CliHost& host, const DatabaseOptions& options, bool writeMissingVariableFile,
                   std::ostream& err);
