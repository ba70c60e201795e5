/*
 * Holds the SQL side of the command line. SqlMain prints a counting query built from a variable
 * file, and the other functions serve mining from a database table. SqlMain reads the column names
 * and roles, labels each used column over its context, sorts the columns into the antecedents and
 * succedents of a CountQuerySpec, and prints CountQuery's text. DatabaseSourceText turns the
 * connection options into a one-line description, and DefaultTableVariablePath derives a variable
 * file name from a table name. RunOnDatabase opens the connection, runs the mining and reports its
 * notes on err.
 */
#include "cli/sql_command.h"

#include <CLI/CLI.hpp>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "cli/arguments.h"
#include "cli/cli_host.h"
#include "db/count_query.h"
#include "db/database.h"
#include "db/database_run.h"
#include "mining/association_quantifier.h"
#include "table/data_file.h"
#include "table/variable_file.h"

int SqlMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    std::string dialectName;
    std::string table;
    std::string varPath;
    std::string orderColumn;
    // range defaults to all, and a maxLength of 0 stands for every antecedent, as the --max-length
    // help says.
    std::string range = "all";
    int maxLength = 0;
    CLI::App app{"Prints the SQL query that counts a table's label combinations where the table "
                 "lives.",
                 "lingmine sql"};
    app.add_option("--dialect", dialectName, "SQL dialect")
        ->required()
        ->check(CLI::IsMember({"postgresql", "sqlite", "duckdb", "spark", "trino"}));
    app.add_option("--table", table, "table name (one identifier, quoted as given)")->required();
    app.add_option("VARS", varPath, "variable file: the columns, their roles and contexts")
        ->required();
    app.add_option("--range", range, "expressions of the linguistic method")
        ->check(CLI::IsMember({"all", "mlve", "atomic"}))
        ->capture_default_str();
    app.add_option("--max-length", maxLength,
                   "conditions over 1 to K antecedents (default: all of them)")
        ->check(CLI::NonNegativeNumber);
    app.add_option("--order-by", orderColumn,
                   "column giving the record order (needed for spark and trino)");
    if (const std::optional<int> status = ParseArguments(app, args, out, err))
        return *status;
    // IsMember has already limited dialectName to five names, so the parsed dialect is used
    // without a check. Dialects whose tables have no record order of their own need --order-by.
    const SqlDialect dialect = *ParseSqlDialect(dialectName);
    if (orderColumn.empty() && !HasOwnRecordOrder(dialect))
        return UsageError(app,
                          "--order-by is needed for " + dialectName +
                              ": its tables have no record order of their own",
                          err);

    // Trailing empty names are dropped, so width counts the columns up to the last named one; a
    // file with no names at all is refused below.
    std::vector<std::string> names = ReadVariableNames(varPath, INT_MAX);
    while (!names.empty() && names.back().empty())
        names.pop_back();
    const int width = static_cast<int>(names.size());
    // contexts only carries each column's low and high ends, which start at zero. ReadVariableFile
    // must return kVarOk; any other status is an error.
    DataTable contexts;
    contexts.low.assign(names.size(), 0.0f);
    contexts.high.assign(names.size(), 0.0f);
    std::vector<int> roles(names.size(), 0);
    if (width == 0 || ReadVariableFile(roles, varPath, contexts, width) != kVarOk) {
        err << "lingmine sql: " << varPath
            << ": the variable file cannot be read, or it names no antecedent, no succedent or "
               "an unreadable context\n";
        return 1;
    }
    // Maps the range name to the code LabelTableColumns takes: all gives 2, mlve 1 and atomic 0.
    const int rangeCode = range == "all" ? 2 : range == "mlve" ? 1 : 0;
    std::vector<int> used;
    // Columns with the Ignored role take no part. used keeps the indices of the rest in file
    // order, and labellings comes back parallel to it.
    for (int c = 0; c < width; ++c)
        if (LinguisticRole(roles[static_cast<std::size_t>(c)]) != VariableRole::Ignored)
            used.push_back(c);
    std::optional<std::vector<ColumnLabelling>> labellings =
        LabelTableColumns(names, contexts.low, contexts.high, used, rangeCode);
    // An empty result is reported as a context whose two ends are equal.
    if (!labellings) {
        err << "lingmine sql: " << varPath << ": a context has equal ends\n";
        return 1;
    }
    CountQuerySpec spec;
    spec.dialect = dialect;
    spec.table = table;
    spec.orderColumn = orderColumn;
    spec.maxLength = maxLength;
    // Each used column moves its labelling into a CountColumn. Antecedents go to one list, and any
    // other used role goes to succedents.
    for (std::size_t u = 0; u < used.size(); ++u) {
        CountColumn column{names[static_cast<std::size_t>(used[u])], std::move((*labellings)[u])};
        (LinguisticRole(roles[static_cast<std::size_t>(used[u])]) == VariableRole::Antecedent
             ? spec.antecedents
             : spec.succedents)
            .push_back(std::move(column));
    }
    // With 3 antecedents, --max-length 4 is refused, while 0 to 3 pass.
    if (maxLength > static_cast<int>(spec.antecedents.size())) {
        err << "lingmine sql: --max-length is larger than the number of antecedent variables\n";
        return 1;
    }
    out << CountQuery(spec);
    return 0;
}

// Replaces every slash and NUL byte with an underscore and appends .var, so a table named a/b
// gives the single file name a_b.var.
std::string DefaultTableVariablePath(const std::string& table)
{
    std::string path = table;
    for (char& c : path)
        if (c == '/' || c == '\0')
            c = '_';
    return path + ".var";
}

std::string DatabaseSourceText(const DatabaseOptions& options)
{
    // Any URI that does not start with sqlite: is described only as postgresql, without the URI.
    const bool sqlite = options.uri.starts_with("sqlite:");
    std::string text = sqlite ? "sqlite:" : "postgresql";
    if (sqlite) {
        std::error_code ec;
        // substr(7) drops the seven characters of sqlite:. The file is made absolute and
        // normalised, or kept as given when absolute fails.
        const std::filesystem::path file = options.uri.substr(7);
        const std::filesystem::path abs = std::filesystem::absolute(file, ec);
        text += (ec ? file : abs.lexically_normal()).string();
    }
    text += ", table " +
            QuoteIdentifier(sqlite ? SqlDialect::Sqlite : SqlDialect::PostgreSql, options.table);
    // A name may hold line breaks; the files keep the source on one line.
    std::string line;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Each control byte below 0x20, and also DEL, becomes a \xNN escape, so a line feed gives
        // \x0a; other bytes, UTF-8 included, are copied unchanged.
        if (byte < 0x20 || byte == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            line += escaped;
        } else {
            line += c;
        }
    }
    return line;
}

bool RunOnDatabase(CliHost& host, const DatabaseOptions& options, bool writeMissingVariableFile,
                   std::ostream& err)
{
    std::string error;
    std::unique_ptr<DatabaseConnection> db = OpenDatabase(options.uri, error);
    if (!db) {
        err << "lingmine: cannot open the database: " << error << "\n";
        return false;
    }
    // writeMissingVariableFile is passed on to the run. The notes then tell whether a default
    // variable file was written, or give the error of writing it.
    DatabaseTableSource source{options.table, options.orderColumn, writeMissingVariableFile};
    DatabaseRunNotes notes;
    const bool completed = RunDatabaseMining(host, *db, source, notes);
    // The path is read from the host's parameters after the run and is used by both messages.
    const std::string varPath = host.GetParams().varPath;
    if (notes.wroteVariableFile)
        err << "lingmine: wrote a default variable file " << varPath << "\n";
    else if (!notes.variableFileError.empty())
        err << "lingmine: could not write a default variable file " << varPath << ": "
            << notes.variableFileError << "\n";
    // Only a completed run reports its counts. The return value is the run's completion, whatever
    // happened to the variable file.
    if (completed)
        err << "lingmine: the records were counted in the database table " << options.table << " ("
            << notes.countRows << " rows of counts, " << notes.bytesReceived
            << " bytes received); no rule bases of the records were written\n";
    return completed;
}
