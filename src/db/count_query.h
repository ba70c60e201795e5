#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mining/label_intervals.h"

// The engines whose SQL is written: the first two are also run here.
enum class SqlDialect { PostgreSql, Sqlite, DuckDb, Spark, Trino };

std::optional<SqlDialect> ParseSqlDialect(std::string_view name);

// `name` as a quoted identifier of the dialect: in double quotes (backquotes
// for Spark) with the quote character doubled. Nothing else of the name is
// interpreted, so any text is one identifier.
std::string QuoteIdentifier(SqlDialect dialect, std::string_view name);

// A double as the shortest decimal that reads back as the same double, always
// with an exponent, which makes it a double literal in every dialect
// (without one, several of them read a decimal type).
std::string DoubleLiteral(double value);

// The dialect's name of the double type.
const char* SqlDoubleType(SqlDialect dialect);

// A column of the count query and the intervals of its labels.
struct CountColumn {
    std::string name;
    ColumnLabelling labelling;
};

struct CountQuerySpec {
    SqlDialect dialect = SqlDialect::PostgreSql;
    std::string table;
    // The column that orders the records; empty for the table's own order
    // (PostgreSQL: physical, SQLite and DuckDB: rowid).
    std::string orderColumn;
    std::vector<CountColumn> antecedents;
    std::vector<CountColumn> succedents;
    // Conditions over 1 to maxLength antecedents; 0 for conditions over all
    // of them.
    int maxLength = 0;
};

// Whether the dialect can order records without a column naming the order.
bool HasOwnRecordOrder(SqlDialect dialect);

// The query whose rows are the count table: one label column per antecedent
// (a0, a1, ...: NULL when the antecedent is outside the row's condition) and
// per succedent (s0, ...), each label as its position in the column's
// labelling (comment lines at the top name them), the number of records with
// those labels (n) and the 1-based number of the first of them in record
// order (first_record).
// Only records with a value in every column of the query count, as a local
// run leaves out incomplete records. Rows come in order of first_record.
std::string CountQuery(const CountQuerySpec& spec);

// The sets of antecedent positions of conditions up to maxLength, by length,
// then in lexicographic order.
std::vector<std::vector<int>> ConditionSets(int antecedents, int maxLength);

// The most rows the count query can return for a table of `records`
// records: per grouping, the records or the product of its columns' label
// counts, whichever is fewer.
double CountRowsBound(const CountQuerySpec& spec, long long records);
