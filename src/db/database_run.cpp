/*
 * Runs a linguistic mining run on a database table whose records are never read into memory: the
 * database labels and counts them. RunDatabaseMining checks the parameters and the table's
 * columns, and ReadFigures fetches the row count and each column's value count, minimum and
 * maximum in one query. These figures become the names and ranges of a DataTable that holds no
 * records. RunMiningOnTable then calls the count callback with the roles and contexts the run
 * settled on. The callback builds a CountQuerySpec, feeds each returned row into the CountTable,
 * and ReportLeftOut reports the records that lack a value.
 */
#include "db/database_run.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <system_error>
#include <vector>

#include "db/count_query.h"
#include "db/database.h"
#include "mining/association_quantifier.h"
#include "mining/count_table.h"
#include "mining/mining_run.h"
#include "mining/params.h"
#include "table/data_file.h"
#include "table/file_paths.h"
#include "table/variable_file.h"

namespace {

// Per column: how many rows, how many values, and the smallest and largest.
struct ColumnFigures {
    // The table's row count, NULLs included; values[c] counts column c's non-NULL values, so rows
    // minus values[c] is that column's missing count.
    long long rows = 0;
    std::vector<long long> values;
    // Left at 0 for a column with no values, since its min and max come back NULL.
    std::vector<double> minimum;
    std::vector<double> maximum;
};

bool ReadFigures(DatabaseConnection& db, const std::string& table,
                 const std::vector<DatabaseColumn>& columns, ColumnFigures& figures,
                 std::string& error)
{
    const SqlDialect d = db.Dialect();
    // One aggregate query covers every column. Result column 0 is count(*), and column c takes
    // result columns 1+3c (count), 2+3c (min) and 3+3c (max); for example, c = 2 reads 7, 8 and 9.
    // Casting to the dialect's double type lets min and max read as numbers.
    std::string sql = "SELECT count(*)";
    for (const DatabaseColumn& c : columns) {
        const std::string value =
            "CAST(" + QuoteIdentifier(d, c.name) + " AS " + SqlDoubleType(d) + ")";
        sql += ", count(" + value + "), min(" + value + "), max(" + value + ")";
    }
    sql += " FROM " + QuoteIdentifier(d, table);
    const std::size_t n = columns.size();
    // Sized before the query, so columns the sink never fills keep zeros.
    figures.values.assign(n, 0);
    figures.minimum.assign(n, 0);
    figures.maximum.assign(n, 0);
    return db.Query(
        sql,
        [&](const DatabaseRow& row) {
            figures.rows = row.Integer(0);
            for (std::size_t c = 0; c < n; ++c) {
                const int at = 1 + 3 * static_cast<int>(c);
                figures.values[c] = row.Integer(at);
                // Min and max are read only when the column has values; otherwise they are NULL
                // and stay 0.
                if (figures.values[c] > 0) {
                    figures.minimum[c] = row.Number(at + 1);
                    figures.maximum[c] = row.Number(at + 2);
                }
            }
            // The aggregate yields a single row, and false ends the query after it.
            return false;
        },
        error);
}

// The line of the records left out for missing values, as a run on a file
// words it: `missing` per column of the run's table, `used` its columns in
// the run in column order. False when no record is complete.
bool ReportLeftOut(MiningHost& host, const DataTable& table, long long rows,
                   const std::vector<long long>& missing, const std::vector<int>& used,
                   long long complete)
{
    // Nothing was left out, so no line is written and the run goes on.
    if (complete == rows)
        return true;
    std::string counts;
    // Columns with no missing values are not named; for example, missing counts of 0 for a and 3
    // for b give "b: 3".
    for (int c : used) {
        const long long n = missing[static_cast<std::size_t>(c)];
        if (n > 0)
            counts += (counts.empty() ? "" : ", ") + table.names[static_cast<std::size_t>(c)] +
                      ": " + std::to_string(n);
    }
    // For example, 10 rows with 7 complete give "3 of 10".
    host.AddOutputLine("Records left out for missing values: " + std::to_string(rows - complete) +
                       " of " + std::to_string(rows) + " (" + counts + ").");
    if (complete == 0) {
        host.AddOutputLine("No record has a value in every column of the run.");
        return false;
    }
    return true;
}

} // namespace

bool RunDatabaseMining(MiningHost& host, DatabaseConnection& db, const DatabaseTableSource& source,
                       DatabaseRunNotes& notes)
{
    const MiningParams params = host.GetParams();
    host.ClearOutput();
    host.AddOutputLine("Initializing ...");
    host.SetStatusText("initialization...");
    // Nothing further runs when the parameters do not check out.
    const std::optional<CheckedParams> checked = CheckParams(host, params);
    if (!checked)
        return false;
    if (checked->method != MiningMethod::Linguistic) {
        host.AddOutputLine("The F-transform method is not supported in the database.");
        return false;
    }

    std::string error;
    std::vector<DatabaseColumn> columns;
    if (!db.Columns(source.table, columns, error)) {
        host.AddOutputLine("Error reading the database table: " + error);
        return false;
    }
    std::string refused;
    // Each non-numeric column is named with its database type, and a single such column refuses
    // the whole table.
    for (const DatabaseColumn& c : columns)
        if (!c.numeric)
            refused += (refused.empty() ? "\"" : ", \"") + c.name + "\" (" + c.type + ")";
    if (!refused.empty()) {
        host.AddOutputLine("Columns that hold no numbers: " + refused + "; the table is refused.");
        return false;
    }
    ColumnFigures figures;
    // A table without columns gets the generic data error rather than a database error.
    if (columns.empty() || !ReadFigures(db, source.table, columns, figures, error)) {
        host.AddOutputLine(columns.empty() ? std::string("Error reading data")
                                           : "Error reading the database table: " + error);
        return false;
    }
    // The row count must fit an int, and an empty table stops the run.
    if (figures.rows == 0 || figures.rows > std::numeric_limits<int>::max()) {
        host.AddOutputLine("Error reading data");
        return false;
    }
    // As in a CSV table, a column without a value is left out.
    std::vector<std::size_t> kept;
    // kept maps the run's column positions to database column indexes. From here on, the table's
    // columns are the kept ones in database order.
    for (std::size_t c = 0; c < columns.size(); ++c) {
        if (figures.values[c] == 0)
            host.AddOutputLine("Column \"" + columns[c].name + "\" holds no values; left out.");
        else
            kept.push_back(c);
    }
    if (kept.empty()) {
        host.AddOutputLine("Error reading data");
        return false;
    }
    const int width = static_cast<int>(kept.size());
    DataTable table;
    for (std::size_t c : kept) {
        table.names.push_back(columns[c].name);
        // The figures narrow to float, the DataTable's type.
        table.minimum.push_back(static_cast<float>(figures.minimum[c]));
        table.maximum.push_back(static_cast<float>(figures.maximum[c]));
    }
    // The context ends start as the columns' own ranges.
    table.low = table.minimum;
    table.high = table.maximum;
    // By default the last column gets role 1 and every other column gets 0.
    table.defaultRoles.assign(static_cast<std::size_t>(width), 0);
    table.defaultRoles.back() = 1;

    // The file is written only when asked for and when the path holds no file. A write failure is
    // only noted for the caller and does not stop the run.
    if (source.writeMissingVariableFile && !FileExists(params.varPath)) {
        std::error_code written;
        if (WriteVariableFile(params.varPath, table.names, table.low, table.high, width,
                              &written) == 0)
            notes.wroteVariableFile = true;
        else
            notes.variableFileError = written.message();
    }

    // The database labels and counts the complete records, as the run
    // would have counted them (roles and contexts as the variable file left
    // them): the table has no records here.
    table.rows.Allocate(0, width);
    DataShape shape;
    shape.columns = width;
    RunInput input;
    input.table = &table;
    // The callback captures this function's locals by reference, so it is valid only during the
    // RunMiningOnTable call below.
    input.count = [&](MiningHost& run, const DataTable& contexts, const std::vector<int>& roles,
                      CountTable& counts) {
        std::vector<int> used;
        CountQuerySpec spec;
        spec.dialect = db.Dialect();
        spec.table = source.table;
        spec.orderColumn = source.orderColumn;
        spec.maxLength = checked->maxLength;
        // used lists antecedent columns first and then succedents, each in column order, and
        // antecedents marks the split. The query's label columns come back in this order.
        for (int c = 0; c < width; ++c)
            if (LinguisticRole(roles[static_cast<std::size_t>(c)]) == VariableRole::Antecedent)
                used.push_back(c);
        const std::size_t antecedents = used.size();
        for (int c = 0; c < width; ++c)
            if (LinguisticRole(roles[static_cast<std::size_t>(c)]) == VariableRole::Succedent)
                used.push_back(c);
        std::optional<std::vector<ColumnLabelling>> labellings = LabelTableColumns(
            contexts.names, contexts.low, contexts.high, used, static_cast<int>(checked->range));
        if (!labellings)
            return false; // the run has reported equal context ends
        std::vector<std::string> antecedentNames;
        std::vector<std::string> succedentNames;
        for (std::size_t u = 0; u < used.size(); ++u) {
            const std::string& name = contexts.names[static_cast<std::size_t>(used[u])];
            (u < antecedents ? antecedentNames : succedentNames).push_back(name);
            (u < antecedents ? spec.antecedents : spec.succedents)
                .push_back({name, std::move((*labellings)[u])});
        }
        // Grouping the conditions up to K in the database pays only where
        // it returns fewer rows than the full combinations, from which the
        // count table sums them: on many-valued columns nearly every record
        // has a combination of its own, and every grouping set costs the
        // database another grouping of the whole table.
        if (spec.maxLength > 0) {
            const double grouped = CountRowsBound(spec, figures.rows);
            // Ties keep the ungrouped query: maxLength returns to the checked value only when the
            // grouped bound is strictly smaller.
            spec.maxLength = 0;
            if (grouped < CountRowsBound(spec, figures.rows))
                spec.maxLength = checked->maxLength;
        }
        counts = CountTable(antecedentNames, succedentNames);
        // Label numbers of the query to codes of the table.
        std::vector<std::vector<std::uint16_t>> codes(used.size());
        for (std::size_t u = 0; u < used.size(); ++u) {
            const CountColumn& column =
                u < antecedents ? spec.antecedents[u] : spec.succedents[u - antecedents];
            // codes[u][i] is the table code of label number i of used column u, and the query
            // returns label numbers.
            for (const std::string& label : column.labelling.labels)
                codes[u].push_back(counts.Code(static_cast<int>(u), label));
        }
        run.SetStatusText("counting in the database...");
        std::vector<std::uint16_t> row(used.size());
        long long complete = 0;
        bool known = true;
        std::string error;
        const bool read = db.Query(
            CountQuery(spec),
            [&](const DatabaseRow& r) {
                for (std::size_t u = 0; u < used.size(); ++u) {
                    const int at = static_cast<int>(u);
                    // A NULL label is stored as kAbsentLabel.
                    if (r.IsNull(at)) {
                        row[u] = kAbsentLabel;
                        continue;
                    }
                    const long long label = r.Integer(at);
                    // A label number outside the column's labels stops the query and fails the
                    // count.
                    if (label < 0 || label >= static_cast<long long>(codes[u].size())) {
                        known = false;
                        return false;
                    }
                    row[u] = codes[u][static_cast<std::size_t>(label)];
                }
                // After the label columns come the row's record count and its first record. The
                // first record is passed to Add one lower.
                const long long n = r.Integer(static_cast<int>(used.size()));
                counts.Add(row, n, r.Integer(static_cast<int>(used.size()) + 1) - 1);
                // Every complete record is in one row of the first
                // condition set (the first antecedent alone), or of the
                // whole conditions.
                bool firstSet = row[0] != kAbsentLabel;
                // For example, with antecedents a, b and c and grouping on, a row holding a with b
                // and c absent is summed, while rows where b or c is present are skipped. Without
                // grouping, every row is summed.
                for (std::size_t u = 1; u < antecedents && spec.maxLength > 0; ++u)
                    firstSet = firstSet && row[u] == kAbsentLabel;
                if (firstSet)
                    complete += n;
                ++notes.countRows;
                // A stop request ends the query after the current row.
                return !run.StopRequested();
            },
            error);
        // Recorded even when the query fails.
        notes.bytesReceived = db.BytesReceived();
        if (!read || !known) {
            // When read is true, the sink itself stopped the query on an unknown label.
            run.AddOutputLine("Error reading the database table: " +
                              (read ? std::string("a label it does not have") : error));
            return false;
        }
        // A stopped run returns without the left-out report.
        if (run.StopRequested())
            return false;
        counts.records = complete;
        // This sorted copy makes the left-out line name columns in column order rather than role
        // order.
        std::vector<int> inColumnOrder = used;
        std::sort(inColumnOrder.begin(), inColumnOrder.end());
        std::vector<long long> missing;
        for (std::size_t c : kept)
            missing.push_back(figures.rows - figures.values[c]);
        return ReportLeftOut(run, contexts, figures.rows, missing, inColumnOrder, complete);
    };
    // The table supplies names, ranges and default roles, and the run takes its counts from
    // input.count.
    return RunMiningOnTable(host, params, *checked, table, shape, nullptr, input);
}
