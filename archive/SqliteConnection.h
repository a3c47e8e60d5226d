#pragma once

#include <cstdint>
#include <span>
#include <sqlite3.h>
#include <stdexcept>
#include <string>
#include <string_view>

namespace skarna {

// What went wrong in SQLite, in its own words.
class SqliteError : public std::runtime_error {
public:
    SqliteError(int code, const std::string& text) : std::runtime_error(text), code_(code) {}
    int code() const { return code_; }

private:
    int code_;
};

// One connection to an SQLite file, closed with the object.
class SqliteConnection {
public:
    // Opens with sqlite3_open_v2 flags; throws SqliteError when it cannot. The
    // path is a file's name, also when it starts with "file:"; it is a URI
    // only with SQLITE_OPEN_URI.
    SqliteConnection(const std::string& path, int flags);
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    sqlite3* handle() const { return db_; }
    // Runs statements that take no values: the schema and pragmas. Text that
    // comes from outside never goes through here; it is bound to a SqliteStatement.
    void execute(const char* sql);

private:
    sqlite3* db_ = nullptr;
};

// One prepared statement, its values bound by position (1 is the first "?").
class SqliteStatement {
public:
    SqliteStatement(const SqliteConnection& connection, const char* sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    SqliteStatement& bind(int index, std::int64_t value);
    SqliteStatement& bind(int index, std::string_view text);
    SqliteStatement& bindBlob(int index, std::span<const std::uint8_t> bytes);
    // True while it gives a row; false when it is done. Throws SqliteError.
    bool step();
    // Ready to run again, the bound values kept.
    void reset();

    std::int64_t integer(int column) const { return sqlite3_column_int64(statement_, column); }
    std::string_view text(int column) const;
    std::span<const std::uint8_t> blob(int column) const;
    bool isNull(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }

private:
    sqlite3* db_;
    sqlite3_stmt* statement_ = nullptr;
};

// A statement that is reset when the object goes, however the caller leaves,
// so that it holds no read transaction open.
class StatementRun {
public:
    explicit StatementRun(SqliteStatement& statement) : statement_(statement) {}
    ~StatementRun() { statement_.reset(); }
    StatementRun(const StatementRun&) = delete;
    StatementRun& operator=(const StatementRun&) = delete;

private:
    SqliteStatement& statement_;
};

}  // namespace skarna
