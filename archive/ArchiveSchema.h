#pragma once

#include <cstdint>

namespace skarna {

class SqliteConnection;

// PRAGMA application_id of every mission archive: "SKA1" as a big-endian word,
// so that `file` and a look at the header tell an archive from another SQLite file.
inline constexpr std::int32_t ARCHIVE_APPLICATION_ID = 0x534B4131;
// PRAGMA user_version: the version of the tables below. A file of a newer
// version is refused rather than guessed at.
inline constexpr std::int32_t ARCHIVE_SCHEMA_VERSION = 2;
// Large pages keep the 272-byte frame rows packed with little waste per page.
inline constexpr int ARCHIVE_PAGE_SIZE = 16384;

// Creates the tables in an empty database and stamps it with the application
// id and the schema version, in one transaction.
void createArchiveSchema(SqliteConnection& db);
// Whether the database holds the tables and columns of the schema version
// it says it has (1 or 2).
bool hasArchiveSchema(SqliteConnection& db, int version);
// Turns a version-1 archive into the current version, inside the caller's
// transaction: each frame's earliest reception moves from the reception
// table into the frame's row (the first by source and station when several
// share that time). Nothing else changes: frame numbers, keys and times stay.
void upgradeArchiveSchema(SqliteConnection& db);

}  // namespace skarna
