#pragma once
// The data folder's SQLite database ("tarn.db"): the connection, and statements
// that are prepared, bound by number, stepped and finalised within one operation.
//
// Values always reach SQLite as bound parameters, never as SQL text.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

class Database;

// One prepared statement; finalised when it goes out of scope.
class Statement {
public:
    Statement(Database& db, const char* sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // False when the statement could not be prepared (see Database::errorText()).
    bool ok() const { return stmt_ != nullptr; }

    // Binds parameter ?index ("?111" is index 111). Texts are bound as copies.
    Statement& bind(int index, const std::string& text);
    Statement& bind(int index, int64_t value);
    Statement& bind(int index, int value) { return bind(index, int64_t(value)); }

    // Steps once: true with a row, false when done or on an error (see failed()).
    bool step();
    // True when the last step ended in an error rather than with "done".
    bool failed() const { return failed_; }
    // Steps to the end; true when no step failed.
    bool run();

    int columnCount() const;
    std::string columnName(int column) const;
    // An integer column (0 for NULL or a missing column).
    int64_t columnInt(int column) const;
    // A text column (empty for NULL or a missing column).
    std::string columnText(int column) const;

    // A column's value as stored.
    using Value = std::variant<std::monostate, int64_t, double, std::string>;
    Value columnValue(int column) const;

private:
    Database& db_;
    sqlite3_stmt* stmt_ = nullptr;
    bool failed_ = false;
};

// One row of a generic query: column name and value, in column order.
using DbRow = std::vector<std::pair<std::string, Statement::Value>>;

class Database {
public:
    // Opens the file, creating it when missing. On failure returns null and
    // gives the database's error text in `error`.
    static std::unique_ptr<Database> open(const std::string& path, std::string& error);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    sqlite3* handle() const { return db_; }
    const std::string& path() const { return path_; }
    // The database's text for the last failure.
    std::string errorText() const;

    // Runs one statement without parameters; false (and the error text logged) when it fails.
    bool execute(const char* sql);
    // Runs a query with integer or text parameters bound in order to ?1, ?2, ...
    // and returns every row with its column names; nothing when the query fails.
    using Param = std::variant<int64_t, std::string>;
    std::optional<std::vector<DbRow>> query(const char* sql,
                                            const std::vector<std::pair<int, Param>>& params = {});

private:
    Database(sqlite3* db, std::string path) : db_(db), path_(std::move(path)) {}
    sqlite3* db_;
    std::string path_;
};
