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
#include "mining/mining_run.h"
#include "mining/params.h"
#include "table/data_file.h"
#include "table/file_paths.h"
#include "table/variable_file.h"

namespace {

// Per column: how many rows, how many values, and the smallest and largest.
struct ColumnFigures {
    long long rows = 0;
    std::vector<long long> values;
    std::vector<double> minimum;
    std::vector<double> maximum;
};

bool ReadFigures(DatabaseConnection& db, const std::string& table,
                 const std::vector<DatabaseColumn>& columns, ColumnFigures& figures,
                 std::string& error)
{
    const SqlDialect d = db.Dialect();
    std::string sql = "SELECT count(*)";
    for (const DatabaseColumn& c : columns) {
        const std::string value =
            "CAST(" + QuoteIdentifier(d, c.name) + " AS " + SqlDoubleType(d) + ")";
        sql += ", count(" + value + "), min(" + value + "), max(" + value + ")";
    }
    sql += " FROM " + QuoteIdentifier(d, table);
    const std::size_t n = columns.size();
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
                if (figures.values[c] > 0) {
                    figures.minimum[c] = row.Number(at + 1);
                    figures.maximum[c] = row.Number(at + 2);
                }
            }
            return false;
        },
        error);
}

// One row of the count table: a label number per queried column.
struct CountRow {
    std::vector<int> labels;
    long long count = 0;
    long long first = 0; // 1-based
};

// Records that have the counted label combinations, each first where the
// database found it first: at every other position a record of a
// combination already begun (the table's own records are one such order, so
// there is always one). False when the counts do not fit together.
bool PlaceRecords(std::vector<CountRow>& rows, long long records, std::vector<int>& order)
{
    std::sort(rows.begin(), rows.end(),
              [](const CountRow& a, const CountRow& b) { return a.first < b.first; });
    order.assign(static_cast<std::size_t>(records), -1);
    std::vector<std::pair<int, long long>> open; // row, copies left
    std::size_t next = 0;
    for (long long p = 0; p < records; ++p) {
        if (next < rows.size() && rows[next].first - 1 == p) {
            order[static_cast<std::size_t>(p)] = static_cast<int>(next);
            if (rows[next].count > 1)
                open.emplace_back(static_cast<int>(next), rows[next].count - 1);
            ++next;
            continue;
        }
        if (open.empty())
            return false;
        order[static_cast<std::size_t>(p)] = open.back().first;
        if (--open.back().second == 0)
            open.pop_back();
    }
    return next == rows.size() && open.empty();
}

} // namespace

bool RunDatabaseMining(MiningHost& host, DatabaseConnection& db, const DatabaseTableSource& source,
                       DatabaseRunNotes& notes)
{
    const MiningParams params = host.GetParams();
    host.ClearOutput();
    host.AddOutputLine("Initializing ...");
    host.SetStatusText("initialization...");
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
    for (const DatabaseColumn& c : columns)
        if (!c.numeric)
            refused += (refused.empty() ? "\"" : ", \"") + c.name + "\" (" + c.type + ")";
    if (!refused.empty()) {
        host.AddOutputLine("Columns that hold no numbers: " + refused + "; the table is refused.");
        return false;
    }
    ColumnFigures figures;
    if (columns.empty() || !ReadFigures(db, source.table, columns, figures, error)) {
        host.AddOutputLine(columns.empty() ? std::string("Error reading data")
                                           : "Error reading the database table: " + error);
        return false;
    }
    if (figures.rows == 0 || figures.rows > std::numeric_limits<int>::max()) {
        host.AddOutputLine("Error reading data");
        return false;
    }
    // As in a CSV table, a column without a value is left out.
    std::vector<std::size_t> kept;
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
    DataShape shape;
    shape.columns = width;
    for (std::size_t c : kept) {
        table.names.push_back(columns[c].name);
        table.minimum.push_back(static_cast<float>(figures.minimum[c]));
        table.maximum.push_back(static_cast<float>(figures.maximum[c]));
    }
    table.low = table.minimum;
    table.high = table.maximum;
    table.defaultRoles.assign(static_cast<std::size_t>(width), 0);
    table.defaultRoles.back() = 1;

    if (source.writeMissingVariableFile && !FileExists(params.varPath)) {
        std::error_code written;
        if (WriteVariableFile(params.varPath, table.names, table.low, table.high, width,
                              &written) == 0)
            notes.wroteVariableFile = true;
        else
            notes.variableFileError = written.message();
    }

    // The roles and contexts as the run will read them.
    DataTable contexts;
    contexts.low = table.low;
    contexts.high = table.high;
    std::vector<int> roles(static_cast<std::size_t>(width), 0);
    const int varResult = ReadVariableFile(roles, params.varPath, contexts, width);
    if (varResult == kVarUnreadable || varResult == kVarNoAntecedent ||
        varResult == kVarNoSuccedent) {
        // The run reads the file again and reports it before any record.
        shape.records = 0;
        table.rows.Allocate(0, width);
        return RunMiningOnTable(host, params, *checked, table, shape);
    }
    std::vector<int> used;
    for (int c = 0; c < width; ++c)
        if (LinguisticRole(roles[static_cast<std::size_t>(c)]) != VariableRole::Ignored)
            used.push_back(c);

    CountQuerySpec spec;
    spec.dialect = db.Dialect();
    spec.table = source.table;
    spec.orderColumn = source.orderColumn;
    std::optional<std::vector<ColumnLabelling>> labellings = LabelTableColumns(
        table.names, contexts.low, contexts.high, used, static_cast<int>(checked->range));
    for (std::size_t u = 0; u < used.size(); ++u) {
        CountColumn column;
        column.name = table.names[static_cast<std::size_t>(used[u])];
        if (labellings) {
            column.labelling = std::move((*labellings)[u]);
        } else {
            // Equal context ends end the run before any labelling: one
            // label stands for every value.
            column.labelling.labels = {"-"};
            column.labelling.representative = {table.minimum[static_cast<std::size_t>(used[u])]};
            column.labelling.intervalLabel = {0};
        }
        spec.antecedents.push_back(std::move(column));
    }

    std::vector<CountRow> counted;
    long long complete = 0;
    bool known = true;
    host.SetStatusText("counting in the database...");
    if (!db.Query(
            CountQuery(spec),
            [&](const DatabaseRow& row) {
                CountRow r;
                for (std::size_t u = 0; u < used.size(); ++u) {
                    const long long label = row.Integer(static_cast<int>(u));
                    if (row.IsNull(static_cast<int>(u)) || label < 0 ||
                        label >=
                            static_cast<long long>(spec.antecedents[u].labelling.labels.size())) {
                        known = false;
                        return false;
                    }
                    r.labels.push_back(static_cast<int>(label));
                }
                r.count = row.Integer(static_cast<int>(used.size()));
                r.first = row.Integer(static_cast<int>(used.size()) + 1);
                complete += r.count;
                counted.push_back(std::move(r));
                return true;
            },
            error)) {
        host.AddOutputLine("Error reading the database table: " + error);
        return false;
    }
    notes.bytesReceived = db.BytesReceived();
    notes.countRows = static_cast<long long>(counted.size());
    std::vector<int> order;
    if (!known || !PlaceRecords(counted, complete, order)) {
        host.AddOutputLine("Error reading the database table: its counts do not add up.");
        return false;
    }

    // The complete records first, in their order, then the incomplete ones,
    // which the run leaves out: each misses a value in a column of the run,
    // and every column misses as many values as in the table.
    const long long leftOut = figures.rows - complete;
    shape.records = static_cast<int>(figures.rows);
    table.rows.AllocateForOverwrite(shape.records, width);
    for (int k = 0; k < shape.records; ++k)
        std::copy(table.minimum.begin(), table.minimum.end(), table.rows[k].begin());
    for (long long k = 0; k < complete; ++k) {
        const CountRow& r = counted[static_cast<std::size_t>(order[static_cast<std::size_t>(k)])];
        auto row = table.rows[static_cast<int>(k)];
        for (std::size_t u = 0; u < used.size(); ++u)
            row[static_cast<std::size_t>(used[u])] =
                spec.antecedents[u].labelling.representative[static_cast<std::size_t>(r.labels[u])];
    }
    long long next = 0;
    for (int c : used) {
        const long long missing = figures.rows - figures.values[kept[static_cast<std::size_t>(c)]];
        for (long long m = 0; m < missing && leftOut > 0; ++m) {
            table.rows[static_cast<int>(complete + next)][static_cast<std::size_t>(c)] =
                std::numeric_limits<float>::quiet_NaN();
            next = (next + 1) % leftOut;
        }
    }
    return RunMiningOnTable(host, params, *checked, table, shape);
}
