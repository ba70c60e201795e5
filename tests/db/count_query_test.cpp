#include "db/count_query.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

TEST(SqlText, IdentifiersAreQuotedWholeByEachDialect)
{
    struct Case {
        SqlDialect dialect;
        const char* name;
        const char* quoted;
    };
    const Case cases[] = {
        {SqlDialect::PostgreSql, "mpg", "\"mpg\""},
        {SqlDialect::PostgreSql, "t\"; DROP TABLE x; --", "\"t\"\"; DROP TABLE x; --\""},
        {SqlDialect::Sqlite, "a\"\"b", "\"a\"\"\"\"b\""},
        {SqlDialect::DuckDb, "Mixed Case", "\"Mixed Case\""},
        {SqlDialect::Trino, "x\"", "\"x\"\"\""},
        {SqlDialect::Spark, "a`b", "`a``b`"},
        // A double quote means nothing inside backquotes, nor a backquote
        // inside double quotes.
        {SqlDialect::Spark, "a\"b", "`a\"b`"},
        {SqlDialect::PostgreSql, "a`b", "\"a`b\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QuoteIdentifier(c.dialect, c.name), c.quoted) << c.name;
}

TEST(SqlText, DoubleLiteralsReadBackExactlyAndAreDoubles)
{
    for (double x : {0.1, -2.5, 1.0, 5.5e-324, 2.2250738585072014e-308, 1.7976931348623157e308,
                     123456789.0, 3.0000001192092896, -0.0}) {
        const std::string literal = DoubleLiteral(x);
        EXPECT_NE(literal.find('E'), std::string::npos) << literal;
        const double back = std::strtod(literal.c_str(), nullptr);
        EXPECT_EQ(std::memcmp(&back, &x, sizeof x), 0) << literal;
    }
    EXPECT_EQ(DoubleLiteral(0.1), "1E-01");
}

TEST(SqlText, ConditionSetsRunByLengthThenPositions)
{
    const std::vector<std::vector<int>> expected{{0}, {1}, {2}, {0, 1}, {0, 2}, {1, 2}};
    EXPECT_EQ(ConditionSets(3, 2), expected);
    EXPECT_EQ(ConditionSets(3, 5).size(), 7u);
    EXPECT_TRUE(ConditionSets(0, 2).empty());
}

// A labelling with an exclusive and an inclusive bound.
ColumnLabelling ThreeLabels()
{
    ColumnLabelling l;
    l.labels = {"sm", "me", "bi"};
    l.representative = {1.0f, 2.0f, 3.0f};
    l.bounds = {1.5, 2.5000001192092896};
    l.inclusive = {0, 1};
    l.intervalLabel = {0, 1, 2};
    return l;
}

CountQuerySpec Spec(SqlDialect dialect, int maxLength)
{
    CountQuerySpec spec;
    spec.dialect = dialect;
    spec.table = "t\"; DROP TABLE x; --";
    if (dialect == SqlDialect::Spark || dialect == SqlDialect::Trino)
        spec.orderColumn = "row id";
    spec.antecedents = {{"a", ThreeLabels()}, {"b\"c", ThreeLabels()}, {"d`e", ThreeLabels()}};
    ColumnLabelling one;
    one.labels = {"ze"};
    one.representative = {0.0f};
    one.intervalLabel = {0};
    spec.succedents = {{"s", ThreeLabels()}, {"flat", one}};
    spec.maxLength = maxLength;
    return spec;
}

// The queries of every dialect, full length and up to two antecedents, are
// kept as files checked against each engine's documented syntax;
// LINGMINE_WRITE_GOLDEN=1 rewrites them after a deliberate change.
TEST(CountQuery, MatchesTheReviewedTextOfEachDialect)
{
    const std::filesystem::path folder =
        std::filesystem::path(LINGMINE_SOURCE_DIR) / "tests/db/golden";
    const bool write = std::getenv("LINGMINE_WRITE_GOLDEN") != nullptr;
    for (const char* name : {"postgresql", "sqlite", "duckdb", "spark", "trino"})
        for (int k : {0, 2}) {
            const std::string query = CountQuery(Spec(*ParseSqlDialect(name), k));
            const auto path = folder / (std::string(name) + (k == 0 ? "-full.sql" : "-k2.sql"));
            if (write) {
                std::ofstream(path, std::ios::binary) << query;
                continue;
            }
            std::ifstream in(path, std::ios::binary);
            std::stringstream expected;
            expected << in.rdbuf();
            EXPECT_EQ(query, expected.str()) << path;
        }
}

// Three antecedents and a succedent of three labels each (and one of one):
// per grouping the product of its label counts, at most the records.
TEST(CountQuery, BoundsTheRowsItReturns)
{
    const struct {
        int maxLength;
        long long records;
        double rows;
    } cases[] = {
        {0, 1000, 81}, {1, 1000, 27}, {2, 1000, 108}, {0, 20, 20}, {1, 20, 27}, {2, 20, 87},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CountRowsBound(Spec(SqlDialect::PostgreSql, c.maxLength), c.records), c.rows)
            << c.maxLength << " " << c.records;
}

TEST(CountQuery, SplitsGroupingSetsAnEngineCaps)
{
    // Fourteen antecedents up to length 5: 3472 sets, more than one GROUP BY
    // takes in Trino.
    CountQuerySpec spec = Spec(SqlDialect::Trino, 5);
    spec.antecedents.clear();
    for (int i = 0; i < 14; ++i)
        spec.antecedents.push_back({"v" + std::to_string(i), ThreeLabels()});
    const std::string query = CountQuery(spec);
    std::size_t selects = 0;
    for (std::size_t at = query.find("GROUPING SETS"); at != std::string::npos;
         at = query.find("GROUPING SETS", at + 1))
        ++selects;
    EXPECT_EQ(selects, 2u);
    EXPECT_NE(query.find("UNION ALL\nSELECT"), std::string::npos);
    EXPECT_EQ(CountQuery(Spec(SqlDialect::PostgreSql, 4)).find("UNION ALL"), std::string::npos);
}

} // namespace

namespace {

// SQLite reads decimal literals with its own routine, not the C library's:
// the bounds it compares with must still be the very doubles written.
TEST(SqlText, SqliteReadsTheLiteralsBackExactly)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    std::mt19937_64 random(99);
    std::uniform_int_distribution<std::uint32_t> bits;
    std::vector<double> values{1.5, 2.5000001192092896, 5.5e-324, 1.7976931348623157e308};
    for (int i = 0; i < 5000; ++i) {
        // Midpoints of neighbouring floats, as the bounds are.
        const float f = std::bit_cast<float>(bits(random));
        if (std::isfinite(f) && std::isfinite(std::nextafter(f, INFINITY)))
            values.push_back(
                (static_cast<double>(f) + static_cast<double>(std::nextafter(f, INFINITY))) / 2);
    }
    for (double x : values) {
        const std::string sql = "SELECT " + DoubleLiteral(x);
        sqlite3_stmt* statement = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
        const double back = sqlite3_column_double(statement, 0);
        sqlite3_finalize(statement);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(back), std::bit_cast<std::uint64_t>(x)) << sql;
    }
    sqlite3_close(db);
}

} // namespace
