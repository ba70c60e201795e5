/*
 * Opens a PostgreSQL or SQLite database behind the DatabaseConnection interface and reads from it.
 * OpenDatabase picks the engine by the URI's prefix. Each connection can list a table's columns,
 * marking which hold numbers, and can run a query by passing each row in turn to a sink that
 * returns false once it wants no more. Rows are lent to the sink as PgRow or SqliteRow views over
 * the current result and are valid only during that call. Both Query methods add the bytes
 * received to bytes_, and SQLite's Columns runs a Query itself to refine its numeric flags.
 */
#include "db/database.h"

#include <cstdlib>
#include <cstring>

#include <libpq-fe.h>
#include <sqlite3.h>

namespace {

bool StartsWith(const std::string& text, const char* prefix)
{
    // rfind starting at position 0 only tests the start of the text: StartsWith("sqlite:a.db",
    // "sqlite:") is true.
    return text.rfind(prefix, 0) == 0;
}

// --- PostgreSQL ---

class PgRow : public DatabaseRow {
public:
    // Borrows the result, so the view is valid only while that result lives.
    PgRow(const PGresult* result, int row) : result_(result), row_(row) {}
    bool IsNull(int column) const override { return PQgetisnull(result_, row_, column) != 0; }
    double Number(int column) const override
    {
        // Shortest round-trip text (the server sends floats that way): read
        // back correctly rounded.
        return std::strtod(PQgetvalue(result_, row_, column), nullptr);
    }
    long long Integer(int column) const override
    {
        return std::strtoll(PQgetvalue(result_, row_, column), nullptr, 10);
    }
    std::string Text(int column) const override
    {
        // The field's length is used, so text holding zero bytes is kept whole.
        return {PQgetvalue(result_, row_, column),
                static_cast<std::size_t>(PQgetlength(result_, row_, column))};
    }

private:
    const PGresult* result_;
    int row_;
};

// PgResult clears each result when it goes out of scope, on every return path.
struct PgResultDeleter {
    void operator()(PGresult* result) const { PQclear(result); }
};
using PgResult = std::unique_ptr<PGresult, PgResultDeleter>;

std::string PgError(PGconn* connection)
{
    std::string text = PQerrorMessage(connection);
    // libpq's messages end in a newline; trimming it keeps them on one line when they are appended
    // to other text.
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

// Only these built-in types count as numbers; any other type, such as text or date, does not.
bool NumericPgType(Oid type)
{
    switch (type) {
    case 20:   // int8
    case 21:   // int2
    case 23:   // int4
    case 700:  // float4
    case 701:  // float8
    case 1700: // numeric
        return true;
    default:
        return false;
    }
}

class PgConnection : public DatabaseConnection {
public:
    explicit PgConnection(PGconn* connection) : connection_(connection) {}
    // The connection is owned by this object and closed when it is destroyed.
    ~PgConnection() override { PQfinish(connection_); }
    SqlDialect Dialect() const override { return SqlDialect::PostgreSql; }

    bool Columns(const std::string& table, std::vector<DatabaseColumn>& columns,
                 std::string& error) override
    {
        // LIMIT 0 returns the column descriptions without reading any row.
        const std::string sql =
            "SELECT * FROM " + QuoteIdentifier(SqlDialect::PostgreSql, table) + " LIMIT 0";
        PgResult result(PQexec(connection_, sql.c_str()));
        if (PQresultStatus(result.get()) != PGRES_TUPLES_OK) {
            error = PgError(connection_);
            return false;
        }
        // columns is replaced only after the table could be read; on failure it is left as it was.
        columns.clear();
        for (int i = 0; i < PQnfields(result.get()); ++i) {
            const Oid type = PQftype(result.get(), i);
            // A second query per column turns the type number into its SQL name. If that query
            // fails, the number's decimal text is used as the name instead.
            PgResult name(
                PQexecParams(connection_, "SELECT format_type($1::oid, NULL)", 1, nullptr,
                             std::vector<const char*>{std::to_string(type).c_str()}.data(), nullptr,
                             nullptr, 0));
            std::string typeName = std::to_string(type);
            if (PQresultStatus(name.get()) == PGRES_TUPLES_OK && PQntuples(name.get()) == 1)
                typeName = PQgetvalue(name.get(), 0, 0);
            columns.push_back({PQfname(result.get(), i), typeName, NumericPgType(type)});
        }
        return true;
    }

    bool Query(const std::string& sql, const RowSink& sink, std::string& error) override
    {
        // Row by row: a large count table is never held whole in memory.
        if (PQsendQuery(connection_, sql.c_str()) == 0 || PQsetSingleRowMode(connection_) == 0) {
            error = PgError(connection_);
            return false;
        }
        // ok keeps only the first error. wanted stops rows going to the sink once it has returned
        // false, but reading continues.
        bool ok = true;
        bool wanted = true;
        // Every result is taken, also after a failure or once the sink has
        // enough: the connection is then ready for the next query.
        while (PGresult* next = PQgetResult(connection_)) {
            PgResult result(next);
            const ExecStatusType status = PQresultStatus(next);
            // In single-row mode each row arrives as its own result, and a final empty
            // PGRES_TUPLES_OK marks the end without being an error.
            if (status == PGRES_SINGLE_TUPLE && wanted) {
                for (int f = 0; f < PQnfields(next); ++f)
                    bytes_ += PQgetlength(next, 0, f);
                wanted = sink(PgRow(next, 0));
            } else if (status != PGRES_SINGLE_TUPLE && status != PGRES_TUPLES_OK && ok) {
                error = PgError(connection_);
                ok = false;
            }
        }
        // A sink that stopped early still gives true, as long as the server reported no error.
        return ok;
    }

private:
    PGconn* connection_;
};

// Whether libpq's settings in `conninfo` name a password.
bool HoldsPassword(const std::string& conninfo, std::string& error)
{
    char* message = nullptr;
    PQconninfoOption* options = PQconninfoParse(conninfo.c_str(), &message);
    // Settings that cannot be parsed also return true, with the parser's message as error, so
    // OpenPostgreSql refuses them as well.
    if (options == nullptr) {
        error = message != nullptr ? message : "the connection settings cannot be read";
        while (!error.empty() && error.back() == '\n')
            error.pop_back();
        PQfreemem(message);
        return true;
    }
    bool password = false;
    // An empty password value is not counted.
    for (const PQconninfoOption* o = options; o->keyword != nullptr; ++o)
        if (std::strcmp(o->keyword, "password") == 0 && o->val != nullptr && o->val[0] != '\0')
            password = true;
    PQconninfoFree(options);
    if (password)
        error = "the connection settings hold a password; give it in ~/.pgpass, PGPASSFILE or "
                "PGPASSWORD instead";
    return password;
}

std::unique_ptr<DatabaseConnection> OpenPostgreSql(const std::string& conninfo, std::string& error)
{
    // A password written into the settings is refused before any connection is attempted.
    if (HoldsPassword(conninfo, error))
        return nullptr;
    PGconn* connection = PQconnectdb(conninfo.c_str());
    // PQconnectdb returns a connection object even when the connection fails, so it is closed here
    // as well.
    if (PQstatus(connection) != CONNECTION_OK) {
        error = PgError(connection);
        PQfinish(connection);
        return nullptr;
    }
    auto result = std::make_unique<PgConnection>(connection);
    // Floats in their shortest exact text, whatever the server's default.
    PgResult set(PQexec(connection, "SET extra_float_digits = 3"));
    // The result of the SET is freed without being checked, and the connection is returned either
    // way.
    return result;
}

// --- SQLite ---

class SqliteRow : public DatabaseRow {
public:
    // Reads the statement's current row, so the view is valid only until the next step.
    explicit SqliteRow(sqlite3_stmt* statement) : statement_(statement) {}
    bool IsNull(int column) const override
    {
        return sqlite3_column_type(statement_, column) == SQLITE_NULL;
    }
    double Number(int column) const override { return sqlite3_column_double(statement_, column); }
    long long Integer(int column) const override
    {
        return sqlite3_column_int64(statement_, column);
    }
    std::string Text(int column) const override
    {
        // The length is asked for after the text, so it is the length of the text as converted. A
        // NULL gives an empty string.
        const unsigned char* text = sqlite3_column_text(statement_, column);
        return text != nullptr
                   ? std::string(reinterpret_cast<const char*>(text),
                                 static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)))
                   : std::string();
    }

private:
    sqlite3_stmt* statement_;
};

struct StatementDeleter {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

// The affinity SQLite gives a declared type: integer, real and numeric ones
// hold numbers.
bool NumericDeclaredType(std::string type)
{
    // Follows SQLite's affinity rules in their order. INT is checked first, so "POINT" counts as
    // numeric. Then CHAR, CLOB or TEXT give text, and BLOB or no type at all give none. Example:
    // "VARCHAR(10)" is not numeric, while "DATE" is.
    for (char& c : type)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (type.find("INT") != std::string::npos)
        return true;
    if (type.find("CHAR") != std::string::npos || type.find("CLOB") != std::string::npos ||
        type.find("TEXT") != std::string::npos || type.find("BLOB") != std::string::npos ||
        type.empty())
        return false;
    return true; // REAL, FLOA, DOUB, or anything else: numeric affinity
}

class SqliteConnection : public DatabaseConnection {
public:
    explicit SqliteConnection(sqlite3* db) : db_(db) {}
    ~SqliteConnection() override { sqlite3_close(db_); }
    SqlDialect Dialect() const override { return SqlDialect::Sqlite; }

    bool Columns(const std::string& table, std::vector<DatabaseColumn>& columns,
                 std::string& error) override
    {
        // The statement is prepared but never stepped, which gives the names and declared types
        // without reading a row.
        const std::string sql = "SELECT * FROM " + QuoteIdentifier(SqlDialect::Sqlite, table);
        Statement statement = Prepare(sql, error);
        if (!statement)
            return false;
        columns.clear();
        for (int i = 0; i < sqlite3_column_count(statement.get()); ++i) {
            const char* type = sqlite3_column_decltype(statement.get(), i);
            const std::string typeName = type != nullptr ? type : "";
            // A column with no declared type shows as "(none)" and is not numeric.
            columns.push_back({sqlite3_column_name(statement.get(), i),
                               typeName.empty() ? "(none)" : typeName,
                               NumericDeclaredType(typeName)});
        }
        // A column of numeric affinity still keeps text that does not read
        // as a number ("2012-01-01" in a DATE column): such a column is no
        // column of numbers.
        std::string sql2;
        // A single scan counts, for each numeric column, the values stored as text or blob; NULLs
        // are not counted.
        for (const DatabaseColumn& c : columns)
            if (c.numeric)
                sql2 += (sql2.empty() ? "SELECT " : ", ") + std::string("count(CASE WHEN typeof(") +
                        QuoteIdentifier(SqlDialect::Sqlite, c.name) +
                        ") IN ('text', 'blob') THEN 1 END)";
        if (sql2.empty())
            return true;
        sql2 += " FROM " + QuoteIdentifier(SqlDialect::Sqlite, table);
        return Query(
            sql2,
            [&columns](const DatabaseRow& row) {
                // at follows the SELECT list, which holds only the numeric columns, in the same
                // order. Example: x REAL, name TEXT, y INTEGER give two counts, at 0 for x and at
                // 1 for y.
                int at = 0;
                for (DatabaseColumn& c : columns)
                    if (c.numeric && row.Integer(at++) > 0) {
                        c.numeric = false;
                        c.type += ", with text values";
                    }
                // The aggregate returns one row, so false ends the reading after it.
                return false;
            },
            error);
    }

    bool Query(const std::string& sql, const RowSink& sink, std::string& error) override
    {
        Statement statement = Prepare(sql, error);
        if (!statement)
            return false;
        const int fields = sqlite3_column_count(statement.get());
        while (true) {
            const int step = sqlite3_step(statement.get());
            // SQLITE_DONE follows the last row. Any other code except SQLITE_ROW is an error,
            // reported with the connection's message.
            if (step == SQLITE_DONE)
                return true;
            if (step != SQLITE_ROW) {
                error = sqlite3_errmsg(db_);
                return false;
            }
            // A text value counts its bytes, and every other value counts 8.
            for (int f = 0; f < fields; ++f)
                bytes_ += sqlite3_column_type(statement.get(), f) == SQLITE_TEXT
                              ? sqlite3_column_bytes(statement.get(), f)
                              : 8;
            // A sink returning false ends the query as a success.
            if (!sink(SqliteRow(statement.get())))
                return true;
        }
    }

private:
    Statement Prepare(const std::string& sql, std::string& error)
    {
        sqlite3_stmt* statement = nullptr;
        const char* tail = nullptr;
        // The length passed includes the terminating zero, so SQLite may read up to it.
        if (sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()) + 1, &statement,
                               &tail) != SQLITE_OK) {
            error = sqlite3_errmsg(db_);
            return nullptr;
        }
        // One statement only: a text that went on past it would not be run.
        if (tail != nullptr && *tail != '\0') {
            // The statement is finalized by hand here because no Statement owns it yet.
            sqlite3_finalize(statement);
            error = "more than one statement";
            return nullptr;
        }
        return Statement(statement);
    }

    sqlite3* db_;
};

std::unique_ptr<DatabaseConnection> OpenSqlite(const std::string& path, std::string& error)
{
    sqlite3* db = nullptr;
    // Read only, and never a new empty file for a mistyped name.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // SQLite may return a handle even when opening fails. Its message is used, and closing it
        // frees the handle.
        error = db != nullptr ? sqlite3_errmsg(db) : "cannot open the database";
        sqlite3_close(db);
        return nullptr;
    }
    return std::make_unique<SqliteConnection>(db);
}

} // namespace

std::unique_ptr<DatabaseConnection> OpenDatabase(const std::string& uri, std::string& error)
{
    // The 7 characters of "sqlite:" are dropped, so "sqlite:data/a.db" opens data/a.db.
    if (StartsWith(uri, "sqlite:"))
        return OpenSqlite(uri.substr(7), error);
    // The URI forms go to libpq whole. They are tested first because they also start with
    // "postgresql:".
    if (StartsWith(uri, "postgresql://") || StartsWith(uri, "postgres://"))
        return OpenPostgreSql(uri, error);
    // The 11 characters of "postgresql:" are dropped, leaving libpq's key=value settings, for
    // example "host=h dbname=d".
    if (StartsWith(uri, "postgresql:"))
        return OpenPostgreSql(uri.substr(11), error);
    error = "the database must be given as postgresql://..., postgresql:SETTINGS or sqlite:PATH";
    return nullptr;
}
