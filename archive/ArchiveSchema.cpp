#include "archive/ArchiveSchema.h"

#include <string>

#include "archive/SqliteConnection.h"

namespace skarna {
namespace {

// The schema of version 1; docs/archive.md describes every column.
constexpr const char* SCHEMA = R"sql(
CREATE TABLE source (
    id   INTEGER PRIMARY KEY,
    name TEXT NOT NULL UNIQUE
);
CREATE TABLE station (
    id   INTEGER PRIMARY KEY,
    name TEXT NOT NULL UNIQUE
);
CREATE TABLE frame (
    id       INTEGER PRIMARY KEY,
    hash     INTEGER NOT NULL,
    first_ms INTEGER NOT NULL,
    bytes    BLOB NOT NULL
);
CREATE UNIQUE INDEX frame_by_hash ON frame (hash);
CREATE INDEX frame_by_time ON frame (first_ms);
CREATE TABLE reception (
    frame_id   INTEGER NOT NULL,
    time_ms    INTEGER NOT NULL,
    source_id  INTEGER NOT NULL,
    station_id INTEGER NOT NULL,
    PRIMARY KEY (frame_id, time_ms, source_id, station_id)
) WITHOUT ROWID;
)sql";

bool hasColumns(SqliteConnection& db, const char* table, std::initializer_list<const char*> columns) {
    SqliteStatement info(db, "SELECT name FROM pragma_table_info(?)");
    info.bind(1, std::string_view(table));
    std::size_t found = 0;
    while (info.step()) {
        for (const char* column : columns)
            if (info.text(0) == column) ++found;
    }
    return found == columns.size();
}

}  // namespace

void createArchiveSchema(SqliteConnection& db) {
    db.execute(("PRAGMA page_size = " + std::to_string(ARCHIVE_PAGE_SIZE)).c_str());
    db.execute("BEGIN");
    db.execute(SCHEMA);
    db.execute(("PRAGMA application_id = " + std::to_string(ARCHIVE_APPLICATION_ID)).c_str());
    db.execute(("PRAGMA user_version = " + std::to_string(ARCHIVE_SCHEMA_VERSION)).c_str());
    db.execute("COMMIT");
}

bool hasArchiveSchema(SqliteConnection& db) {
    return hasColumns(db, "source", {"id", "name"}) && hasColumns(db, "station", {"id", "name"}) &&
           hasColumns(db, "frame", {"id", "hash", "first_ms", "bytes"}) &&
           hasColumns(db, "reception", {"frame_id", "time_ms", "source_id", "station_id"});
}

}  // namespace skarna
