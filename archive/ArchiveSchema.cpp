/*
 * Creates, checks and upgrades the archive's SQLite tables. A new archive gets its page size
 * first, then its tables, application id and version in one transaction. An opened file is checked
 * table by table against the columns its version needs. A version-1 archive is upgraded inside the
 * caller's transaction: each frame's earliest reception is copied into its row and then removed
 * from the reception table.
 */
#include "archive/ArchiveSchema.h"

#include <string>

#include "archive/SqliteConnection.h"

namespace skarna {
namespace {

// The schema of version 2; docs/archive.md describes every column. The
// frame's earliest reception lives in its row (first_ms, source_id,
// station_id), the others in the reception table: most frames are heard once,
// and a new frame then costs one row and its key, no reception row.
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
    bytes    BLOB NOT NULL,
    source_id  INTEGER NOT NULL DEFAULT 0,
    station_id INTEGER NOT NULL DEFAULT 0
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

// Counts how many of the listed names appear among the table's columns; a missing table yields no
// rows and so fails. Example: a version-1 frame table asked for {"source_id", "station_id"} finds
// 0 of 2.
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
    // Set before BEGIN and before any table exists, since SQLite applies a page size only to a
    // database not yet created.
    db.execute(("PRAGMA page_size = " + std::to_string(ARCHIVE_PAGE_SIZE)).c_str());
    db.execute("BEGIN");
    db.execute(SCHEMA);
    db.execute(("PRAGMA application_id = " + std::to_string(ARCHIVE_APPLICATION_ID)).c_str());
    db.execute(("PRAGMA user_version = " + std::to_string(ARCHIVE_SCHEMA_VERSION)).c_str());
    db.execute("COMMIT");
}

bool hasArchiveSchema(SqliteConnection& db, int version) {
    // Below version 2, the frame's source and station columns are not required.
    return hasColumns(db, "source", {"id", "name"}) && hasColumns(db, "station", {"id", "name"}) &&
           hasColumns(db, "frame", {"id", "hash", "first_ms", "bytes"}) &&
           (version < 2 || hasColumns(db, "frame", {"source_id", "station_id"})) &&
           hasColumns(db, "reception", {"frame_id", "time_ms", "source_id", "station_id"});
}

void upgradeArchiveSchema(SqliteConnection& db) {
    // The UPDATE must run before the DELETE, which removes only the reception row that now matches
    // its frame's row. A frame with no reception at first_ms keeps source_id 0, which the reader's
    // query skips.
    db.execute(R"sql(
ALTER TABLE frame ADD COLUMN source_id INTEGER NOT NULL DEFAULT 0;
ALTER TABLE frame ADD COLUMN station_id INTEGER NOT NULL DEFAULT 0;
UPDATE frame SET (source_id, station_id) = (
    SELECT r.source_id, r.station_id FROM reception r WHERE r.frame_id = frame.id AND r.time_ms = frame.first_ms
    ORDER BY r.source_id, r.station_id LIMIT 1)
WHERE EXISTS (SELECT 1 FROM reception r WHERE r.frame_id = frame.id AND r.time_ms = frame.first_ms);
DELETE FROM reception WHERE EXISTS (
    SELECT 1 FROM frame f WHERE f.id = reception.frame_id AND f.first_ms = reception.time_ms
    AND f.source_id = reception.source_id AND f.station_id = reception.station_id);
)sql");
    // Stamped only after the data has moved, so the version and the tables commit together.
    db.execute(("PRAGMA user_version = " + std::to_string(ARCHIVE_SCHEMA_VERSION)).c_str());
}

}  // namespace skarna
