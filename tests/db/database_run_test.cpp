#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/sql_command.h"
#include "fuzzy/rule_base.h"
#include "fuzzy/rule_base_reader.h"

namespace {

struct Result {
    int status;
    std::string out;
    std::string err;
};

// A table of `records` rows: an ordering column, then four values of varied
// magnitude and precision, some of them missing ("" in the CSV, NULL in the
// database).
struct Fixture {
    std::vector<std::string> names{"ord", "x1", "x2", "x3", "y"};
    std::vector<std::vector<std::string>> rows; // text cells, "" missing
};

Fixture MakeFixture(int records, bool withMissing)
{
    Fixture f;
    std::mt19937 random(7);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int k = 0; k < records; ++k) {
        std::vector<std::string> row{std::to_string(k + 1)};
        char cell[64];
        std::snprintf(cell, sizeof cell, "%.9g", 3.0 + 5.0 * unit(random));
        row.emplace_back(cell);
        std::snprintf(cell, sizeof cell, "%.17g", -7.1 + 25.4 * unit(random) * unit(random));
        row.emplace_back(cell);
        std::snprintf(cell, sizeof cell, "%d", static_cast<int>(1600 + 3500 * unit(random)));
        row.emplace_back(cell);
        std::snprintf(cell, sizeof cell, "%.3f", 55.9 * unit(random) * unit(random));
        row.emplace_back(cell);
        if (withMissing && k % 7 == 3)
            row[1 + static_cast<std::size_t>(k) % 4].clear();
        if (withMissing && k % 11 == 5)
            row[2].clear();
        f.rows.push_back(row);
    }
    return f;
}

class DatabaseRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = std::filesystem::path(LINGMINE_BINARY_DIR) / "test-output" / "db" /
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    static Result Run(std::vector<std::string> args)
    {
        std::ostringstream out;
        std::ostringstream err;
        const int status = LingmineMain(args, out, err, false);
        return {status, out.str(), err.str()};
    }

    void WriteCsv(const Fixture& f, const std::string& name) const
    {
        std::ofstream csv(Path(name));
        for (std::size_t c = 0; c < f.names.size(); ++c)
            csv << (c > 0 ? "," : "") << f.names[c];
        csv << "\n";
        for (const auto& row : f.rows) {
            for (std::size_t c = 0; c < row.size(); ++c)
                csv << (c > 0 ? "," : "") << row[c];
            csv << "\n";
        }
    }

    // The SQL runs with every value bound as a double read as the data
    // reader reads it; rows go in in the order given.
    void WriteSqlite(const Fixture& f, const std::string& file, const std::string& table,
                     const std::vector<int>& order, const std::string& extra = {}) const
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(Path(file).c_str(), &db), SQLITE_OK);
        std::string create = "CREATE TABLE \"";
        for (char c : table)
            create += c == '"' ? std::string("\"\"") : std::string(1, c);
        std::string insert = create.substr(std::string("CREATE TABLE ").size());
        create += "\" (";
        for (std::size_t c = 0; c < f.names.size(); ++c)
            create += (c > 0 ? ", \"" : "\"") + f.names[c] + "\" DOUBLE PRECISION";
        create += ")";
        ASSERT_EQ(sqlite3_exec(db, create.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        if (!extra.empty()) {
            ASSERT_EQ(sqlite3_exec(db, extra.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        }
        insert = "INSERT INTO " + insert + "\" VALUES (?";
        for (std::size_t c = 1; c < f.names.size(); ++c)
            insert += ", ?";
        insert += ")";
        sqlite3_stmt* statement = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, insert.c_str(), -1, &statement, nullptr), SQLITE_OK);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        for (int k : order) {
            const auto& row = f.rows[static_cast<std::size_t>(k)];
            for (std::size_t c = 0; c < row.size(); ++c) {
                if (row[c].empty())
                    sqlite3_bind_null(statement, static_cast<int>(c) + 1);
                else
                    sqlite3_bind_double(statement, static_cast<int>(c) + 1,
                                        std::strtod(row[c].c_str(), nullptr));
            }
            ASSERT_EQ(sqlite3_step(statement), SQLITE_DONE);
            sqlite3_reset(statement);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_finalize(statement);
        sqlite3_close(db);
    }

    void WriteVars(const std::string& name, const std::string& text) const
    {
        std::ofstream(Path(name)) << text;
    }

    std::filesystem::path dir_;
};

const char* const kVars = "ord: 0: [1.000, 400.000]\n"
                          "x1: 1: [3.000, 8.000]\n"
                          "x2: 1: [-7.100, 18.300]\n"
                          "x3: 1: [1613.000, 5140.000]\n"
                          "y: 2: [0.000, 55.900]\n";

std::vector<int> InOrder(int n)
{
    std::vector<int> order;
    for (int k = 0; k < n; ++k)
        order.push_back(k);
    return order;
}

// The report from the database equals the local one line for line, with
// missing values, for every quantifier and condition length, in the table's
// own order and in the order of a column when the rows were stored shuffled.
TEST_F(DatabaseRun, ReportsEqualTheLocalRunOnTheSameRows)
{
    const Fixture f = MakeFixture(300, true);
    WriteCsv(f, "rows.csv");
    WriteVars("rows.var", kVars);
    const std::string table = "t\"; DROP TABLE x; --";
    WriteSqlite(f, "own.db", table, InOrder(300));
    std::vector<int> shuffled = InOrder(300);
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(3));
    WriteSqlite(f, "shuffled.db", table, shuffled);

    // Rows of counts the database sent, per range and condition length (the
    // note on standard error gives them).
    std::map<std::string, long long> countRows;
    const std::pair<const char*, const char*> settings[] = {
        {"all", ""}, {"all", "1"}, {"all", "2"}, {"all", "3"}, {"atomic", ""}, {"atomic", "1"}};
    for (const char* quantifier : {"implicational", "reduction", "symmetrical"})
        for (const auto& [range, length] : settings) {
            std::vector<std::string> options{"--quantifier", quantifier, "-r",      "0.02",
                                             "-g",           "0.5",      "--range", range};
            if (*length != '\0')
                options.insert(options.end(), {"--max-length", length});
            std::vector<std::string> local{Path("rows.csv"), Path("rows.var")};
            local.insert(local.end(), options.begin(), options.end());
            const Result expected = Run(local);
            ASSERT_EQ(expected.status, 0) << expected.err;
            ASSERT_NE(expected.out.find("Records left out for missing values"), std::string::npos);
            for (const auto& [file, order] :
                 {std::pair<std::string, std::string>{"own.db", ""}, {"shuffled.db", "ord"}}) {
                std::vector<std::string> db{"--db", "sqlite:" + Path(file), "--table", table,
                                            Path("rows.var")};
                if (!order.empty())
                    db.insert(db.end(), {"--order-by", order});
                db.insert(db.end(), options.begin(), options.end());
                const Result got = Run(db);
                EXPECT_EQ(got.status, 0) << got.err;
                EXPECT_EQ(got.out, expected.out)
                    << quantifier << " " << range << " " << length << " " << file;
                EXPECT_NE(got.err.find("no rule bases of the records were written"),
                          std::string::npos);
                const std::size_t at = got.err.rfind('(', got.err.find(" rows of counts"));
                ASSERT_NE(at, std::string::npos) << got.err;
                countRows[std::string(range) + length] = std::atoll(got.err.c_str() + at + 1);
            }
        }
    // The conditions up to K are grouped in the database where that returns
    // fewer rows (few labels), and summed from the full combinations where
    // nearly every record has its own (many labels).
    EXPECT_GT(countRows["atomic1"], 0);
    EXPECT_LT(countRows["atomic1"], countRows["atomic"]);
    EXPECT_EQ(countRows["all3"], countRows["all"]);
}

TEST_F(DatabaseRun, WithoutVariablesTheContextsComeFromTheTableAndAreWritten)
{
    const Fixture f = MakeFixture(120, false);
    WriteCsv(f, "local.csv");
    WriteSqlite(f, "rows.db", "rows", InOrder(120));
    const Result local = Run({Path("local.csv")});
    ASSERT_EQ(local.status, 0) << local.err;
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    const Result db = Run({"--db", "sqlite:rows.db", "--table", "rows"});
    std::filesystem::current_path(before);
    EXPECT_EQ(db.status, 0) << db.err;
    EXPECT_EQ(db.out, local.out);
    EXPECT_NE(db.err.find("wrote a default variable file rows.var"), std::string::npos);
    // The same file the local run writes beside its data.
    auto text = [this](const std::string& name) {
        std::ifstream in(Path(name));
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    };
    EXPECT_EQ(text("rows.var"), text("local.var"));
    EXPECT_EQ(text("rows.var").substr(0, 5), "ord: ");
}

// The files a database run writes name the table where a local run names
// its data file, on one line even when the name holds line breaks, and read
// back.
TEST_F(DatabaseRun, SavedFilesNameTheTable)
{
    const Fixture f = MakeFixture(200, false);
    WriteVars("rows.var", kVars);
    const std::string table = "t\n!END_COMMENT!\n\"x";
    WriteSqlite(f, "rows.db", table, InOrder(200));
    const Result r = Run({"--db", "sqlite:" + Path("rows.db"), "--table", table, Path("rows.var"),
                          "-r", "0.02", "-g", "0.3", "--max-length", "1", "-o", Path("found.rb"),
                          "--export", Path("found.json")});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string source =
        "sqlite:" + Path("rows.db") + ", table \"t\\x0a!END_COMMENT!\\x0a\"\"x\"";
    const RuleBaseReadResult saved = LoadRuleBase(Path("found.rb"));
    ASSERT_NE(saved.base, nullptr) << saved.ErrorText();
    ASSERT_TRUE(saved.base->comment.has_value());
    EXPECT_NE(saved.base->comment->find("\nDataFile: " + source + "\nVarfile: " + Path("rows.var")),
              std::string::npos)
        << *saved.base->comment;
    std::ifstream json(Path("found.json"));
    std::stringstream text;
    text << json.rdbuf();
    EXPECT_NE(text.str().find("\"dataFile\": \"sqlite:"), std::string::npos) << text.str();

    // A server's settings are not written, only the kind and the table.
    EXPECT_EQ(DatabaseSourceText({"postgresql://miner@dbhost/survey", "cars", ""}),
              "postgresql, table \"cars\"");
}

// What the database path refuses, and how: never a crash, never a
// statement of the user's, never a password on the screen.
TEST_F(DatabaseRun, RefusesWhatItCannotMine)
{
    const Fixture f = MakeFixture(30, false);
    WriteVars("rows.var", kVars);
    WriteSqlite(f, "rows.db", "rows", InOrder(30),
                "CREATE TABLE x (a INTEGER); CREATE TABLE words (a REAL, b TEXT, \"c\"\"d\" DATE);"
                "INSERT INTO words VALUES (1.5, 'x', '2012-01-01')");
    const std::string db = "sqlite:" + Path("rows.db");
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* out; // a line the report holds
        const char* err; // a text the messages hold
    };
    const Case cases[] = {
        {{"--db", db, "--table", "words", Path("rows.var")},
         1,
         "Columns that hold no numbers: \"b\" (TEXT), \"c\"d\" (DATE, with text values); the table "
         "is refused.",
         ""},
        {{"--db", db, "--table", "x\"; DROP TABLE x; --", Path("rows.var")},
         1,
         "Error reading the database table: no such table: x\"; DROP TABLE x; --",
         ""},
        {{"--db", db, "--table", "rows", Path("rows.var"), "--method", "ftransform"},
         1,
         "The F-transform method is not supported in the database.",
         ""},
        {{"--db", "postgresql://miner:s3cret@localhost/base", "--table", "rows"},
         1,
         "",
         "hold a password; give it in ~/.pgpass"},
        {{"--db", "postgresql:host=/nowhere password=s3cret", "--table", "rows"},
         1,
         "",
         "hold a password"},
        {{"--db", "mysql://host/base", "--table", "rows"}, 1, "", "must be given as"},
        {{"--db", "sqlite:" + Path("none.db"), "--table", "rows"}, 1, "", "cannot open"},
        {{"--db", db, Path("rows.var")}, 2, "", "--db needs --table"},
        {{"--db", db, "--table", "rows", Path("rows.var"), Path("more.var")},
         2,
         "",
         "--db needs --table"},
    };
    for (const Case& c : cases) {
        const Result r = Run(c.args);
        EXPECT_EQ(r.status, c.status) << c.args[1] << " " << r.err;
        EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("s3cret"), std::string::npos);
        EXPECT_EQ(r.out.find("s3cret"), std::string::npos);
    }
    EXPECT_FALSE(std::filesystem::exists(Path("none.db")));
    // The table named to break out of its quotes was looked for, not run.
    sqlite3* check = nullptr;
    ASSERT_EQ(sqlite3_open(Path("rows.db").c_str(), &check), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(check, "SELECT count(*) FROM x", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(check);
}

TEST_F(DatabaseRun, PrintsTheCountQueryForADialect)
{
    WriteVars("rows.var", kVars);
    const Result sql = Run({"sql", "--dialect", "trino", "--table", "rows", "--order-by", "ord",
                            "--max-length", "2", Path("rows.var")});
    EXPECT_EQ(sql.status, 0) << sql.err;
    EXPECT_NE(sql.out.find("GROUP BY GROUPING SETS (\n  (a0, s0),"), std::string::npos) << sql.out;
    EXPECT_NE(sql.out.find("row_number() OVER (ORDER BY \"ord\")"), std::string::npos);
    // The ignored column is not read.
    EXPECT_EQ(sql.out.find("CAST(\"ord\""), std::string::npos);

    const Result noOrder = Run({"sql", "--dialect", "spark", "--table", "rows", Path("rows.var")});
    EXPECT_EQ(noOrder.status, 2);
    EXPECT_NE(noOrder.err.find("--order-by is needed for spark"), std::string::npos);
    const Result tooLong = Run(
        {"sql", "--dialect", "sqlite", "--table", "rows", "--max-length", "4", Path("rows.var")});
    EXPECT_EQ(tooLong.status, 1);
    const Result noVars = Run({"sql", "--dialect", "sqlite", "--table", "rows", Path("none.var")});
    EXPECT_EQ(noVars.status, 1);
}

} // namespace
