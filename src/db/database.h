#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "db/count_query.h"

// One row of a query's result.
class DatabaseRow {
public:
    virtual ~DatabaseRow() = default;
    virtual bool IsNull(int column) const = 0;
    virtual double Number(int column) const = 0;
    virtual long long Integer(int column) const = 0;
    virtual std::string Text(int column) const = 0;
};

// Takes each row in turn; false stops the query.
using RowSink = std::function<bool(const DatabaseRow&)>;

struct DatabaseColumn {
    std::string name;
    std::string type;     // as the database names it
    bool numeric = false; // whether its values read as numbers
};

// A connection to the database that holds the table.
class DatabaseConnection {
public:
    virtual ~DatabaseConnection() = default;
    virtual SqlDialect Dialect() const = 0;
    // The columns of the table, in order. False with `error` when the table
    // cannot be read.
    virtual bool Columns(const std::string& table, std::vector<DatabaseColumn>& columns,
                         std::string& error) = 0;
    // Runs `sql` and hands over its rows. False with `error` when it fails.
    virtual bool Query(const std::string& sql, const RowSink& sink, std::string& error) = 0;
    // The bytes of the values received so far.
    long long BytesReceived() const { return bytes_; }

protected:
    long long bytes_ = 0;
};

// "postgresql://..." or "postgres://..." (a libpq URI) and "postgresql:" with
// libpq's key=value settings ("postgresql:service=x", or just "postgresql:" for
// the environment's), or "sqlite:PATH". A password in the text is refused:
// libpq takes it from its password file or its environment. Nothing on
// failure, with `error` (which never repeats the text: it may hold secrets).
std::unique_ptr<DatabaseConnection> OpenDatabase(const std::string& uri, std::string& error);
