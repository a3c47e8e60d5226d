#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "archive/SqliteConnection.h"

namespace skarna {

enum class ArchiveAccess {
    Read,   // the file must be an archive; nothing is ever written to it
    Write,  // an archive to add to; a missing file is created as a new, empty archive
};

// Archives up to this size are checked page by page (PRAGMA quick_check) when
// opened; larger ones get the header and schema checks only, so that opening
// stays fast, and SQLite still refuses any damaged page it reads later.
inline constexpr std::int64_t QUICK_CHECK_LIMIT = 64LL * 1024 * 1024;

class MissionArchive;

// An open archive, or why the file was refused.
struct ArchiveOpening {
    std::unique_ptr<MissionArchive> archive;
    std::string refusal;  // "... is not a Skarna-1 archive: ..."; empty when opened
};

// The archive file: one SQLite connection in WAL mode, so that readers go on
// reading while a writer commits. A file that is not an archive, one of a
// newer schema, a truncated or damaged one is refused before SQLite writes
// anything to it; a file that cannot be written is refused for Write. An
// archive of version 1 is read as it is and converted when opened for Write.
class MissionArchive {
public:
    static ArchiveOpening open(const std::string& path, ArchiveAccess access);
    MissionArchive(const MissionArchive&) = delete;
    MissionArchive& operator=(const MissionArchive&) = delete;

    SqliteConnection& db() { return *db_; }
    const std::string& path() const { return path_; }
    bool writable() const { return access_ == ArchiveAccess::Write; }
    // The version of the tables: ARCHIVE_SCHEMA_VERSION, or 1 for an older
    // archive opened for reading (one opened for writing is converted).
    int schemaVersion() const { return schemaVersion_; }
    // Whether a statement waits up to 10 s for another program that holds the
    // archive (the default) or fails at once: a live pass whose frames wait
    // for the archive only looks whether it is free.
    void waitForOtherPrograms(bool wait);
    // The same with a wait of the given length (0: none).
    void waitForOtherProgramsUpTo(int milliseconds);

private:
    MissionArchive(std::string path, ArchiveAccess access, int schemaVersion, std::unique_ptr<SqliteConnection> db)
        : path_(std::move(path)), access_(access), schemaVersion_(schemaVersion), db_(std::move(db)) {}

    std::string path_;
    ArchiveAccess access_;
    int schemaVersion_;
    std::unique_ptr<SqliteConnection> db_;
};

}  // namespace skarna
