/*
 * Wraps the SQLite C interface: Database owns the connection handle, and each Statement owns one
 * prepared statement on it. A statement that fails to prepare stays null. Its binds are then
 * skipped, its first step reports failure and its columns read as empty, so callers need only
 * check failed() or run()'s result.
 */
#include "core/db/Database.h"

#include "core/shell/Log.h"

#include <sqlite3.h>

Statement::Statement(Database& db, const char* sql) : db_(db) {
    if (sqlite3_prepare_v2(db.handle(), sql, -1, &stmt_, nullptr) != SQLITE_OK) {
        // On error the handle is set to null and finalising null does nothing; the statement ends
        // up null either way.
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
    }
}

Statement::~Statement() {
    sqlite3_finalize(stmt_);
}

Statement& Statement::bind(int index, const std::string& text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the string may be gone before the statement
    // steps.
    if (stmt_) sqlite3_bind_text(stmt_, index, text.data(), int(text.size()), SQLITE_TRANSIENT);
    return *this;
}

Statement& Statement::bind(int index, int64_t value) {
    if (stmt_) sqlite3_bind_int64(stmt_, index, value);
    return *this;
}

bool Statement::step() {
    if (!stmt_) {
        failed_ = true;
        return false;
    }
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    // A row leaves failed_ as it was; only the step that ends the results sets it.
    failed_ = rc != SQLITE_DONE;
    return false;
}

bool Statement::run() {
    while (step()) {
    }
    return !failed_;
}

int Statement::columnCount() const {
    return stmt_ ? sqlite3_column_count(stmt_) : 0;
}

std::string Statement::columnName(int column) const {
    const char* name = stmt_ ? sqlite3_column_name(stmt_, column) : nullptr;
    return name ? name : "";
}

int64_t Statement::columnInt(int column) const {
    // The check against columnCount also covers an unprepared statement, whose count is 0.
    if (column < 0 || column >= columnCount()) return 0;
    return sqlite3_column_int64(stmt_, column);
}

std::string Statement::columnText(int column) const {
    if (column < 0 || column >= columnCount()) return {};
    const unsigned char* text = sqlite3_column_text(stmt_, column);
    if (!text) return {};
    // The length is asked after the text, and it lets embedded zero bytes through.
    return std::string(reinterpret_cast<const char*>(text), size_t(sqlite3_column_bytes(stmt_, column)));
}

Statement::Value Statement::columnValue(int column) const {
    if (column < 0 || column >= columnCount()) return {};
    switch (sqlite3_column_type(stmt_, column)) {
    case SQLITE_INTEGER:
        return int64_t(sqlite3_column_int64(stmt_, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(stmt_, column);
    case SQLITE_NULL:
        return std::monostate{};
    // Blobs fall through to text.
    default:
        return columnText(column);
    }
}

std::unique_ptr<Database> Database::open(const std::string& path, std::string& error) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite may return a handle even when opening fails. Its message is more specific, and
        // the handle must still be closed.
        error = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close(db);
        return nullptr;
    }
    return std::unique_ptr<Database>(new Database(db, path));
}

Database::~Database() {
    sqlite3_close(db_);
}

std::string Database::errorText() const {
    return sqlite3_errmsg(db_);
}

bool Database::execute(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    logPrintf("%s\n", message ? message : errorText().c_str());
    // The message was allocated by sqlite3_exec and is released with sqlite3_free.
    sqlite3_free(message);
    return false;
}

std::optional<std::vector<DbRow>> Database::query(const char* sql,
                                                  const std::vector<std::pair<int, Param>>& params) {
    std::vector<DbRow> rows;
    Statement st(*this, sql);
    for (const auto& [index, value] : params) {
        if (const auto* number = std::get_if<int64_t>(&value))
            st.bind(index, *number);
        else
            st.bind(index, std::get<std::string>(value));
    }
    while (st.step()) {
        DbRow& row = rows.emplace_back();
        for (int c = 0; c < st.columnCount(); ++c) row.emplace_back(st.columnName(c), st.columnValue(c));
    }
    // Rows already read are dropped when any step fails.
    if (st.failed()) return std::nullopt;
    return rows;
}
