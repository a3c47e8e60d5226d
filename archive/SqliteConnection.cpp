#include "archive/SqliteConnection.h"

#include <cstring>

namespace skarna {
namespace {

// SQLite's words, and for a failure of the file system the system's reason
// ("disk I/O error: No space left on device").
std::string failureText(sqlite3* db, int code) {
    std::string text = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    const int primary = code & 0xFF;
    // SQLite keeps the system's error of these two only.
    if (db && (primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN)) {
        if (const int error = sqlite3_system_errno(db); error != 0) text += std::string(": ") + std::strerror(error);
    }
    return text;
}

[[noreturn]] void fail(sqlite3* db, int code) { throw SqliteError(code, failureText(db, code)); }

}  // namespace

SqliteConnection::SqliteConnection(const std::string& path, int flags) {
    // SQLite takes a name that starts with "file:" for a URI ("file:m.db?mode=ro"
    // would open m.db read-only); "./" keeps it the name of the file it is.
    const bool uriAsked = (flags & SQLITE_OPEN_URI) != 0;
    const std::string name = !uriAsked && path.rfind("file:", 0) == 0 ? "./" + path : path;
    const int code = sqlite3_open_v2(name.c_str(), &db_, flags, nullptr);
    if (code != SQLITE_OK) {
        const std::string text = failureText(db_, code);
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw SqliteError(code, text);
    }
    sqlite3_extended_result_codes(db_, 1);
}

SqliteConnection::~SqliteConnection() { sqlite3_close_v2(db_); }

void SqliteConnection::execute(const char* sql) {
    const int code = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    if (code != SQLITE_OK) fail(db_, code);
}

SqliteStatement::SqliteStatement(const SqliteConnection& connection, const char* sql) : db_(connection.handle()) {
    const int code = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement_, nullptr);
    if (code != SQLITE_OK) fail(db_, code);
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(statement_); }

SqliteStatement& SqliteStatement::bind(int index, std::int64_t value) {
    const int code = sqlite3_bind_int64(statement_, index, value);
    if (code != SQLITE_OK) fail(db_, code);
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, std::string_view text) {
    const int code = sqlite3_bind_text64(statement_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    if (code != SQLITE_OK) fail(db_, code);
    return *this;
}

SqliteStatement& SqliteStatement::bindBlob(int index, std::span<const std::uint8_t> bytes) {
    // SQLITE_STATIC: the bytes outlive the step that reads them.
    const int code = sqlite3_bind_blob64(statement_, index, bytes.data(), bytes.size(), SQLITE_STATIC);
    if (code != SQLITE_OK) fail(db_, code);
    return *this;
}

bool SqliteStatement::step() {
    const int code = sqlite3_step(statement_);
    if (code == SQLITE_ROW) return true;
    if (code == SQLITE_DONE) return false;
    const SqliteError error(code, sqlite3_errmsg(db_));
    sqlite3_reset(statement_);
    throw error;
}

void SqliteStatement::reset() { sqlite3_reset(statement_); }

std::string_view SqliteStatement::text(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    return text ? std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column))) : std::string_view();
}

std::span<const std::uint8_t> SqliteStatement::blob(int column) const {
    const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(statement_, column));
    return {bytes, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column))};
}

}  // namespace skarna
