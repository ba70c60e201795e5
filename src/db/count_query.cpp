/*
 * Writes the SQL that counts label combinations of a database table, for several dialects.
 * CountQuery builds the text in three stages. record_values casts every used column to the
 * dialect's double type and numbers the complete records in record order. labelled replaces each
 * value by its label number through the nested CASE search from LabelSearch. The final select
 * counts records per combination, either over all antecedents or per condition set from
 * ConditionSets. Each dialect's grouping limits decide whether those sets share GROUPING SETS
 * clauses or get separate selects joined by UNION ALL.
 */
#include "db/count_query.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numeric>

namespace {

// The separator goes only between parts: {"a","b"} with ", " gives "a, b", and no parts give an
// empty string.
std::string Join(const std::vector<std::string>& parts, const char* separator)
{
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i)
        text += (i > 0 ? separator : "") + parts[i];
    return text;
}

} // namespace

const char* SqlDoubleType(SqlDialect dialect)
{
    // DuckDB, Spark and Trino all fall to the default DOUBLE.
    switch (dialect) {
    case SqlDialect::PostgreSql:
        return "DOUBLE PRECISION";
    case SqlDialect::Sqlite:
        return "REAL";
    default:
        return "DOUBLE";
    }
}

namespace {

// How many grouping sets one GROUP BY may hold (0: no limit, -1: the dialect
// has none), and how many columns they may span; beyond either, the sets are
// split over selects joined by UNION ALL.
int GroupingSetLimit(SqlDialect dialect)
{
    // Only SQLite returns -1, which sends every set to its own select; Trino's 2048 splits a
    // longer list of sets into chunks.
    switch (dialect) {
    case SqlDialect::Sqlite:
        return -1;
    case SqlDialect::Trino:
        return 2048;
    default:
        return 0;
    }
}

// The limit is compared with every column of the query, antecedents and succedents together; 0
// means no limit.
int GroupingColumnLimit(SqlDialect dialect)
{
    // Engines that number the sets by a bit per grouping column in a 64-bit
    // integer refuse more columns.
    return dialect == SqlDialect::PostgreSql ? 0 : 64;
}

// Names the query's columns by position: Alias("a", 2) is "a2".
std::string Alias(const char* prefix, std::size_t i)
{
    return prefix + std::to_string(i);
}

// The label number of the intervals first..last, a balanced search over
// their bounds: a handful of comparisons per value instead of one per bound.
std::string LabelSearch(const ColumnLabelling& labelling, const std::string& value,
                        std::size_t first, std::size_t last)
{
    // When all intervals first..last carry one label, the value needs no comparison. This also
    // ends the recursion at a single interval.
    bool one = true;
    for (std::size_t i = first + 1; i <= last && one; ++i)
        one = labelling.intervalLabel[i] == labelling.intervalLabel[first];
    if (one)
        return std::to_string(labelling.intervalLabel[first]);
    // Intervals first..middle lie below bound `middle`.
    const std::size_t middle = first + (last - first) / 2;
    // Example: four intervals labelled 0,0,1,1 give middle 1 and the text "CASE WHEN a0 < B THEN 0
    // ELSE 1 END", where B is the literal of bounds[1] and "<=" is used when that bound is
    // inclusive. The nesting depth grows with the logarithm of the interval count.
    return "CASE WHEN " + value + (labelling.inclusive[middle] ? " <= " : " < ") +
           DoubleLiteral(labelling.bounds[middle]) + " THEN " +
           LabelSearch(labelling, value, first, middle) + " ELSE " +
           LabelSearch(labelling, value, middle + 1, last) + " END";
}

// The numbers' labels, for the reader of the query: our own texts only.
std::string LabelComment(const std::string& alias, const ColumnLabelling& labelling)
{
    // Example: the labels "low" and "high" for a0 give "-- a0: 0 low, 1 high".
    std::string text = "-- " + alias + ":";
    for (std::size_t l = 0; l < labelling.labels.size(); ++l)
        text += (l > 0 ? ", " : " ") + std::to_string(l) + " " + labelling.labels[l];
    return text + "\n";
}

} // namespace

std::optional<SqlDialect> ParseSqlDialect(std::string_view name)
{
    // Names match exactly and in lower case; any other text, such as "PostgreSQL", gives no
    // dialect.
    if (name == "postgresql")
        return SqlDialect::PostgreSql;
    if (name == "sqlite")
        return SqlDialect::Sqlite;
    if (name == "duckdb")
        return SqlDialect::DuckDb;
    if (name == "spark")
        return SqlDialect::Spark;
    if (name == "trino")
        return SqlDialect::Trino;
    return std::nullopt;
}

std::string QuoteIdentifier(SqlDialect dialect, std::string_view name)
{
    const char quote = dialect == SqlDialect::Spark ? '`' : '"';
    std::string text(1, quote);
    for (char c : name) {
        text += c;
        // Example: the name a"b becomes "a""b" in PostgreSQL, and a`b becomes `a``b` in Spark.
        if (c == quote)
            text += quote;
    }
    text += quote;
    return text;
}

std::string DoubleLiteral(double value)
{
    char text[64];
    // Called without a precision, to_chars in scientific format writes the shortest text that
    // reads back as the same double, for example 0.5 as "5e-01". 64 characters are enough for any
    // double.
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific);
    std::string literal(text, end.ptr);
    // The shortest form of a whole power of ten ("1e+00") is still a double.
    for (char& c : literal)
        if (c == 'e')
            c = 'E';
    return literal;
}

bool HasOwnRecordOrder(SqlDialect dialect)
{
    // These three match the fallbacks CountQuery uses when no order column is given (ctid or
    // rowid); Spark and Trino have none.
    return dialect == SqlDialect::PostgreSql || dialect == SqlDialect::Sqlite ||
           dialect == SqlDialect::DuckDb;
}

std::vector<std::vector<int>> ConditionSets(int antecedents, int maxLength)
{
    std::vector<std::vector<int>> sets;
    // Lengths stop at the smaller of maxLength and antecedents, and a maxLength of 0 or less gives
    // no sets at all.
    for (int length = 1; length <= maxLength && length <= antecedents; ++length) {
        std::vector<int> set(static_cast<std::size_t>(length));
        for (int i = 0; i < length; ++i)
            set[static_cast<std::size_t>(i)] = i;
        // Steps through the combinations of the current length in lexicographic order. Example: 3
        // antecedents with maxLength 2 give {0},{1},{2},{0,1},{0,2},{1,2}.
        while (true) {
            sets.push_back(set);
            // Finds the rightmost position not yet at its highest value, antecedents-length+i,
            // raises it and makes the following positions consecutive. When no such position is
            // left, this length is done.
            int i = length - 1;
            while (i >= 0 && set[static_cast<std::size_t>(i)] == antecedents - length + i)
                --i;
            if (i < 0)
                break;
            ++set[static_cast<std::size_t>(i)];
            for (int j = i + 1; j < length; ++j)
                set[static_cast<std::size_t>(j)] = set[static_cast<std::size_t>(j - 1)] + 1;
        }
    }
    return sets;
}

double CountRowsBound(const CountQuerySpec& spec, long long records)
{
    // Products are kept as doubles, so multiplying many label counts cannot overflow an integer.
    double succedents = 1;
    for (const CountColumn& c : spec.succedents)
        succedents *= static_cast<double>(c.labelling.labels.size());
    // A grouping has at most one row per label combination and at most one per record. Example: a
    // succedent of 3 labels, antecedents of 4 and 5 labels, maxLength 1 and 10 records give
    // min(12,10) + min(15,10) = 20.
    auto bound = [&](const std::vector<int>& set) {
        double rows = succedents;
        for (const int v : set)
            rows *= static_cast<double>(
                spec.antecedents[static_cast<std::size_t>(v)].labelling.labels.size());
        return std::min(rows, static_cast<double>(records));
    };
    const int antecedents = static_cast<int>(spec.antecedents.size());
    // With maxLength 0 the query has a single grouping over all antecedents.
    if (spec.maxLength == 0) {
        std::vector<int> all(static_cast<std::size_t>(antecedents));
        std::iota(all.begin(), all.end(), 0);
        return bound(all);
    }
    double rows = 0;
    for (const std::vector<int>& set : ConditionSets(antecedents, spec.maxLength))
        rows += bound(set);
    return rows;
}

std::string CountQuery(const CountQuerySpec& spec)
{
    const SqlDialect d = spec.dialect;
    // column points into spec.antecedents or spec.succedents, which stay unchanged while the query
    // is built.
    struct Labelled {
        std::string alias;
        const CountColumn* column;
    };
    std::vector<Labelled> columns;
    // Antecedents come first, so columns[a] for any a below the antecedent count is antecedent a;
    // the grouping loop below relies on that.
    for (std::size_t i = 0; i < spec.antecedents.size(); ++i)
        columns.push_back({Alias("a", i), &spec.antecedents[i]});
    for (std::size_t i = 0; i < spec.succedents.size(); ++i)
        columns.push_back({Alias("s", i), &spec.succedents[i]});

    std::string order;
    // Without an order column, Spark and Trino get an empty OVER (), so their record numbers
    // follow whatever order the engine reads the rows in.
    if (!spec.orderColumn.empty())
        order = "ORDER BY " + QuoteIdentifier(d, spec.orderColumn);
    else if (d == SqlDialect::PostgreSql)
        order = "ORDER BY ctid";
    else if (d == SqlDialect::Sqlite || d == SqlDialect::DuckDb)
        order = "ORDER BY rowid";

    std::vector<std::string> values;
    std::vector<std::string> present;
    std::vector<std::string> labels;
    std::string comments = "-- Label numbers of the columns a0, ... (antecedents) and s0, ... "
                           "(succedents):\n";
    for (const Labelled& c : columns) {
        const std::string name = QuoteIdentifier(d, c.column->name);
        // The label search below works on these cast aliases, not on the table's own columns.
        values.push_back("    CAST(" + name + " AS " + SqlDoubleType(d) + ") AS " + c.alias +
                         ",\n");
        // Only complete records count. Window functions are evaluated after WHERE, so row_number
        // numbers complete records only: the third complete record is record 3, however many
        // incomplete ones come before it.
        present.push_back(name + " IS NOT NULL");
        // intervalLabel must hold at least one interval, since its last index is passed as last.
        labels.push_back("    " +
                         LabelSearch(c.column->labelling, c.alias, 0,
                                     c.column->labelling.intervalLabel.size() - 1) +
                         " AS " + c.alias + ",\n");
        comments += LabelComment(c.alias, c.column->labelling);
    }
    std::string query = comments + "WITH record_values AS (\n  SELECT\n";
    for (const std::string& v : values)
        query += v;
    query += "    row_number() OVER (" + order + ") AS record\n";
    query += "  FROM " + QuoteIdentifier(d, spec.table) + "\n";
    query += "  WHERE " + Join(present, " AND ") + "\n),\nlabelled AS (\n  SELECT\n";
    for (const std::string& l : labels)
        query += l;
    query += "    record\n  FROM record_values\n)\n";

    std::vector<std::string> all;
    for (const Labelled& c : columns)
        all.push_back(c.alias);
    const std::string counts = "count(*) AS n, min(record) AS first_record";
    // With maxLength 0 or less the query groups once by every column, so every row carries all
    // labels.
    if (spec.maxLength <= 0) {
        query += "SELECT " + Join(all, ", ") + ", " + counts + "\nFROM labelled\nGROUP BY " +
                 Join(all, ", ") + "\n";
    } else {
        std::vector<std::string> groupings;
        std::vector<std::vector<std::string>> outputs; // per set, for the UNION ALL form
        for (const std::vector<int>& set :
             ConditionSets(static_cast<int>(spec.antecedents.size()), spec.maxLength)) {
            std::vector<std::string> grouped;
            std::vector<std::string> output;
            // set is sorted, so next walks through it in a single pass alongside the antecedents.
            std::size_t next = 0;
            for (std::size_t a = 0; a < spec.antecedents.size(); ++a) {
                const bool in = next < set.size() && set[next] == static_cast<int>(a);
                next += in ? 1 : 0;
                if (in)
                    grouped.push_back(columns[a].alias);
                // Antecedents outside the set still appear, as NULL, so that every select has the
                // same columns for UNION ALL.
                output.push_back(in ? columns[a].alias : "NULL AS " + columns[a].alias);
            }
            // Succedents belong to every grouping.
            for (std::size_t s = spec.antecedents.size(); s < columns.size(); ++s) {
                grouped.push_back(columns[s].alias);
                output.push_back(columns[s].alias);
            }
            groupings.push_back("(" + Join(grouped, ", ") + ")");
            outputs.push_back(output);
        }
        const int setLimit = GroupingSetLimit(d);
        const int columnLimit = GroupingColumnLimit(d);
        // Sets are given separate selects for SQLite, which has no GROUPING SETS, and wherever the
        // query has more columns than the dialect's limit. Their GROUP BY lists are the groupings
        // with the enclosing parentheses cut off.
        const bool separate =
            setLimit < 0 || (columnLimit > 0 && static_cast<int>(columns.size()) > columnLimit);
        std::vector<std::string> selects;
        if (separate) {
            for (std::size_t i = 0; i < outputs.size(); ++i)
                selects.push_back("SELECT " + Join(outputs[i], ", ") + ", " + counts +
                                  "\nFROM labelled\nGROUP BY " +
                                  groupings[i].substr(1, groupings[i].size() - 2) + "\n");
        } else {
            // Example: Trino with 5000 sets gives chunks of 2048, 2048 and 904 sets, so three
            // selects; dialects without a limit get a single select.
            const std::size_t chunk =
                setLimit > 0 ? static_cast<std::size_t>(setLimit) : groupings.size();
            for (std::size_t first = 0; first < groupings.size(); first += chunk) {
                const std::vector<std::string> part(
                    groupings.begin() + static_cast<std::ptrdiff_t>(first),
                    groupings.begin() +
                        static_cast<std::ptrdiff_t>(std::min(first + chunk, groupings.size())));
                // GROUPING SETS leaves the columns outside a set NULL, so this form yields rows of
                // the same shape as the separate selects.
                selects.push_back("SELECT " + Join(all, ", ") + ", " + counts +
                                  "\nFROM labelled\nGROUP BY GROUPING SETS (\n  " +
                                  Join(part, ",\n  ") + "\n)\n");
            }
        }
        query += Join(selects, "UNION ALL\n");
    }
    // This ORDER BY applies to the whole UNION ALL, ordering the rows of all selects together.
    query += "ORDER BY first_record\n";
    return query;
}
