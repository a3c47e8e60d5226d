#include "archive/MissionArchive.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstddef>
#include <cstring>
#include <ctime>
#include <memory>
#include <string_view>
#include <vector>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "archive/ArchiveSchema.h"
#include "archive/LeftBehindFiles.h"
#include "core/FilePath.h"
#include "core/NewFilePlacement.h"
#include "core/UnfinishedWork.h"

namespace skarna {
namespace {

constexpr std::size_t HEADER_SIZE = 100;
// How long a statement waits for another program that holds the archive.
constexpr int WAIT_FOR_OTHERS_MS = 10000;
constexpr char SQLITE_MAGIC[] = "SQLite format 3";  // and its NUL: the first 16 bytes

std::uint32_t bigEndian(const unsigned char* bytes, std::size_t count) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < count; ++i) value = value << 8 | bytes[i];
    return value;
}

std::string versionRefusal(std::int32_t version) {
    if (version > ARCHIVE_SCHEMA_VERSION) {
        return "is an archive of a newer version (schema " + std::to_string(version) + "; this program reads up to " +
               std::to_string(ARCHIVE_SCHEMA_VERSION) + ")";
    }
    if (version < 1) return "is a damaged archive (no schema version)";
    return {};
}

int schemaVersionOf(SqliteConnection& db) {
    SqliteStatement version(db, "PRAGMA user_version");
    return version.step() ? static_cast<int>(version.integer(0)) : 0;
}

// An archive of an older version opened for writing is brought to the
// current one first, in one transaction, so that a crash leaves it as it was.
// The version is read again under the write lock: another program may have
// converted it meanwhile. `version` becomes the current one.
std::string upgrade(SqliteConnection& db, int& version) {
    try {
        db.execute("BEGIN IMMEDIATE");
        if (schemaVersionOf(db) < ARCHIVE_SCHEMA_VERSION) upgradeArchiveSchema(db);
        db.execute("COMMIT");
    } catch (const SqliteError& error) {
        sqlite3_exec(db.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
        return "is an archive of version " + std::to_string(version) + " that cannot be converted to version " +
               std::to_string(ARCHIVE_SCHEMA_VERSION) + " (" + error.what() + ")";
    }
    version = ARCHIVE_SCHEMA_VERSION;
    return {};
}

// Whether a write-ahead log with frames lies beside the archive: reading in
// place would not see what it holds.
bool hasWriteAheadLog(const std::string& path) {
    struct stat info {};
    return ::stat((path + "-wal").c_str(), &info) == 0 && info.st_size > 0;
}

// What the first 100 bytes of the file say, checked before SQLite opens it, so
// that SQLite never touches (and WAL mode never converts) a file that is not ours.
// The file is read through SQLite's own file layer: a descriptor of the
// archive that this process opened and closed beside SQLite would drop the
// locks by which SQLite holds the archive (closing any descriptor of a file
// drops every lock of the process on it), and the next program to write would
// take itself for the only one, removing the log under this one's feet. SQLite
// keeps such a descriptor open until its own connections let the file go.
std::string headerRefusal(const std::string& path, std::int64_t fileSize) {
    sqlite3_vfs* const files = sqlite3_vfs_find(nullptr);
    if (!files) return "cannot be read (SQLite has no file layer)";
    std::vector<std::max_align_t> room((static_cast<std::size_t>(files->szOsFile) + sizeof(std::max_align_t) - 1) /
                                       sizeof(std::max_align_t));
    auto* const opened = reinterpret_cast<sqlite3_file*>(room.data());
    // The file's name as SQLite hands it to its file layer: the full path past
    // any link, with room for the parameters the layer may look for.
    std::vector<char> full(static_cast<std::size_t>(files->mxPathname) + 1, '\0');
    const int resolved = files->xFullPathname(files, path.c_str(), files->mxPathname + 1, full.data());
    const std::unique_ptr<const char, decltype(&sqlite3_free_filename)> name(
        sqlite3_create_filename((resolved & 0xFF) == SQLITE_OK ? full.data() : path.c_str(), "", "", 0, nullptr),
        &sqlite3_free_filename);
    if (!name) return "cannot be read (out of memory)";
    int given = 0;
    errno = 0;
    if (files->xOpen(files, name.get(), opened, SQLITE_OPEN_READONLY | SQLITE_OPEN_MAIN_DB, &given) != SQLITE_OK) {
        const int error = errno;
        if (opened->pMethods) opened->pMethods->xClose(opened);
        return error != 0 ? std::strerror(error) : "cannot be opened";
    }
    std::array<unsigned char, HEADER_SIZE> header{};
    const auto got = static_cast<std::int64_t>(std::min<std::int64_t>(fileSize, HEADER_SIZE));
    errno = 0;
    const int read = got > 0 ? opened->pMethods->xRead(opened, header.data(), static_cast<int>(got), 0) : SQLITE_OK;
    const int readError = errno;
    opened->pMethods->xClose(opened);
    if (read != SQLITE_OK && read != SQLITE_IOERR_SHORT_READ) return readError != 0 ? std::strerror(readError) : "cannot be read";
    if (got == 0) return "is an empty file, not a Skarna-1 archive";
    if (static_cast<std::size_t>(got) < HEADER_SIZE || std::memcmp(header.data(), SQLITE_MAGIC, 16) != 0) {
        return "is not a Skarna-1 archive (not an SQLite database)";
    }
    const std::uint32_t applicationId = bigEndian(&header[68], 4);
    if (applicationId != static_cast<std::uint32_t>(ARCHIVE_APPLICATION_ID)) {
        return "is not a Skarna-1 archive (an SQLite database of another program)";
    }
    if (std::string refusal = versionRefusal(static_cast<std::int32_t>(bigEndian(&header[60], 4))); !refusal.empty()) {
        return refusal;
    }
    std::int64_t pageSize = bigEndian(&header[16], 2);
    if (pageSize == 1) pageSize = 65536;
    // The header's page count holds when the change counter (offset 24) equals
    // the number it was written with (offset 92). While a write-ahead log is
    // carried over into the file, the first page may already count pages not
    // yet written: a file beside its log is not judged by it.
    const std::int64_t pageCount = bigEndian(&header[28], 4);
    // The log lies beside the file itself, past any link.
    char file[PATH_MAX];
    const bool logPending = hasWriteAheadLog(::realpath(path.c_str(), file) ? std::string(file) : path);
    const bool pageCountValid = pageCount > 0 && bigEndian(&header[24], 4) == bigEndian(&header[92], 4) && !logPending;
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0) return "is a damaged archive (page size)";
    if (fileSize % pageSize != 0) {
        return "is a truncated archive (" + std::to_string(fileSize) + " bytes, not a whole number of " +
               std::to_string(pageSize) + "-byte pages)";
    }
    if (pageCountValid && fileSize < pageCount * pageSize) {
        return "is a truncated archive (" + std::to_string(fileSize) + " bytes of " +
               std::to_string(pageCount * pageSize) + ")";
    }
    return {};
}

std::string refusalOf(const std::string& path, const std::string& reason) { return path + ": " + reason; }

void configure(SqliteConnection& db, ArchiveAccess access) {
    if (access == ArchiveAccess::Write) {
        // A transaction keeps what it changed in the cache until its commit:
        // room for an import of a few hundred thousand frames, so that its
        // index pages are not spilled and written again. Only what a
        // transaction uses is allocated.
        db.execute("PRAGMA cache_size = -262144");
        // Debian's SQLite zeroes every byte a row leaves behind, also when
        // B-tree balancing moves index entries between pages: half the
        // zeroing of an import. The archive deletes nothing that must not be
        // read again.
        db.execute("PRAGMA secure_delete = OFF");
        db.execute("PRAGMA journal_mode = WAL");
        // Every commit reaches the disk before it returns: a power cut loses
        // at most the transaction still open. NORMAL would not make an import
        // faster: a commit of more than 1000 pages is copied into the file at
        // once, and that checkpoint syncs the log first anyway.
        db.execute("PRAGMA synchronous = FULL");
    } else {
        db.execute("PRAGMA cache_size = -65536");
    }
}

// The hidden name beside the path under which process `pid` makes the archive:
// ".mission.db.building-4242".
std::string buildingName(const std::string& path, pid_t pid) { return hiddenBeside(path, ".building-" + std::to_string(pid)); }

// Removes the half-made archives (and their logs) that programs killed while
// making the archive at `path` left beside it.
void removeLeftBuildings(const std::string& path) {
    const std::string folder = folderOf(path);
    constexpr std::string_view MARK = ".building-";
    DIR* listing = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!listing) return;
    std::vector<pid_t> pids;
    while (const dirent* entry = ::readdir(listing)) {
        const pid_t pid = makerOf(entry->d_name, MARK);
        // The name this archive's maker of that number used (cut short for a long archive name).
        if (pid != 0 && fileNameOf(buildingName(path, pid)) == entry->d_name) pids.push_back(pid);
    }
    ::closedir(listing);
    for (const pid_t pid : pids) {
        const std::string building = buildingName(path, pid);
        if (!isLeftBehind(building, pid)) continue;
        for (const char* part : {"-wal", "-shm", ""}) ::unlink((building + part).c_str());
    }
}

// Creates the archive under a temporary name beside the path and moves it into
// place only when it is complete; an existing file is never replaced.
std::string createArchive(const std::string& path) {
    removeLeftBuildings(path);
    const std::string building = buildingName(path, ::getpid());
    ::unlink(building.c_str());
    // A stop signal meanwhile takes the half-made file with it, and the log
    // that the switch to WAL makes beside it.
    UnfinishedWork work(path + " not created", building);
    UnfinishedWork log({}, building + "-wal");
    UnfinishedWork logIndex({}, building + "-shm");
    try {
        SqliteConnection db(building, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXRESCODE);
        // Nobody sees the file before it is complete, and a half-made one is
        // never moved into place: it is built without a journal and without
        // syncing, and synced once by the switch to WAL (a journal cost four
        // syncs per transaction, a tenth of the time of a first import).
        db.execute("PRAGMA journal_mode = OFF");
        db.execute("PRAGMA synchronous = OFF");
        createArchiveSchema(db);
        db.execute("PRAGMA synchronous = FULL");
        db.execute("PRAGMA journal_mode = WAL");
    } catch (const SqliteError& error) {
        ::unlink(building.c_str());
        return std::string("cannot be created: ") + error.what();
    }
    // A stop signal comes before the archive is in place or after it is complete.
    StopSignalHold hold;
    hold.hold();
    // A file made meanwhile stays; a USB stick's file system (no hard links)
    // takes a rename that replaces nothing.
    const int error = placeAsNewFile(building, path);
    ::unlink(building.c_str());
    for (UnfinishedWork* entry : {&work, &log, &logIndex}) entry->finish();
    // EEXIST: someone else made it meanwhile; it is checked like any other file.
    if (error == 0 || error == EEXIST) return {};
    return std::string("cannot be created: ") + std::strerror(error);
}

// Why SQLite could not open or read a file whose header is an archive's: only
// what SQLite finds in the pages makes it damaged.
std::string openFailure(const std::string& path, const SqliteError& error) {
    const std::string said = std::string(" (") + error.what() + ")";
    switch (error.code() & 0xFF) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_ERROR: return "is a damaged archive" + said;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return "is in use: another program held it for 10 s" + said;
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM: {
        const std::string folder = folderOf(path);
        if (::access(folder.empty() ? "." : folder.c_str(), W_OK) != 0) {
            return "cannot be opened: SQLite keeps its -wal and -shm files beside the archive, and its folder is "
                   "read-only" + said;
        }
        return "cannot be opened" + said;
    }
    default: return "cannot be opened" + said;
    }
}

// The archive at an absolute path read in place, as a URI with immutable=1:
// SQLite then needs no -shm file beside it. Every character but the plain
// ones is %-escaped.
std::string immutableUri(const std::string& absolutePath) {
    std::string uri = "file:";
    static constexpr char HEX[] = "0123456789ABCDEF";
    for (const char c : absolutePath) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            uri += c;
        } else {
            uri += '%';
            uri += HEX[byte >> 4];
            uri += HEX[byte & 0xF];
        }
    }
    return uri + "?immutable=1";
}

}  // namespace

ArchiveOpening MissionArchive::open(const std::string& path, ArchiveAccess access) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        if (errno != ENOENT || access == ArchiveAccess::Read) return {nullptr, refusalOf(path, std::strerror(errno))};
        // SQLite keeps its log beside the archive under the name and "-wal":
        // an archive whose log could have no name could never be opened.
        constexpr std::size_t LONGEST_NAME = 255 - 4;
        if (fileNameOf(path).size() > LONGEST_NAME) {
            return {nullptr, refusalOf(path, "cannot be created: its name is longer than " + std::to_string(LONGEST_NAME) +
                                                 " bytes, and SQLite's log beside it would have none")};
        }
        if (std::string failure = createArchive(path); !failure.empty()) return {nullptr, refusalOf(path, failure)};
        if (::stat(path.c_str(), &info) != 0) return {nullptr, refusalOf(path, std::strerror(errno))};
    }
    if (S_ISDIR(info.st_mode)) return {nullptr, refusalOf(path, "is a directory")};
    if (!S_ISREG(info.st_mode)) return {nullptr, refusalOf(path, "is not a regular file")};
    if (std::string refusal = headerRefusal(path, info.st_size); !refusal.empty()) {
        return {nullptr, refusalOf(path, refusal)};
    }
    // A file without write permission is read-only for everyone, root too.
    if (access == ArchiveAccess::Write && (::access(path.c_str(), W_OK) != 0 || (info.st_mode & 0222) == 0)) {
        return {nullptr, refusalOf(path, "is read-only: nothing can be added to it")};
    }

    // Opens through `name` (the path, or a URI) and checks what SQLite reads.
    const auto openAs = [&](const std::string& name, int moreFlags) -> ArchiveOpening {
        const int flags = (access == ArchiveAccess::Write ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY) |
                          SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE | moreFlags;
        auto db = std::make_unique<SqliteConnection>(name, flags);
        // A second program (the window reading while a live pass writes, two
        // imports) waits for a commit to end instead of failing, from the first
        // read on.
        sqlite3_busy_timeout(db->handle(), WAIT_FOR_OTHERS_MS);
        if (info.st_size <= QUICK_CHECK_LIMIT) {
            SqliteStatement check(*db, "PRAGMA quick_check(1)");
            if (!check.step() || check.text(0) != "ok") {
                return {nullptr, refusalOf(path, "is a damaged archive (" + std::string(check.text(0)) + ")")};
            }
        }
        // The header may lag behind a write-ahead log that is not yet copied
        // back: the version SQLite reads is the one that counts.
        int version = schemaVersionOf(*db);
        if (std::string refusal = versionRefusal(version); !refusal.empty()) return {nullptr, refusalOf(path, refusal)};
        if (!hasArchiveSchema(*db, version)) return {nullptr, refusalOf(path, "is a damaged archive (tables missing)")};
        configure(*db, access);
        if (access == ArchiveAccess::Write && version < ARCHIVE_SCHEMA_VERSION) {
            if (std::string failure = upgrade(*db, version); !failure.empty()) return {nullptr, refusalOf(path, failure)};
        }
        return {std::unique_ptr<MissionArchive>(new MissionArchive(path, access, version, std::move(db))), {}};
    };
    try {
        return openAs(path, 0);
    } catch (const SqliteError& error) {
        // On read-only media, in a folder this user cannot write, or on a full
        // disk, SQLite cannot make the -shm file that WAL mode reads through; a
        // closed archive (no log beside it) is then read in place.
        // The file itself, past any link: its log lies beside it, not beside the link.
        const int code = error.code() & 0xFF;
        char file[PATH_MAX];
        if (access == ArchiveAccess::Read && (code == SQLITE_CANTOPEN || code == SQLITE_READONLY || code == SQLITE_IOERR) &&
            ::realpath(path.c_str(), file) && !hasWriteAheadLog(file)) {
            try {
                return openAs(immutableUri(file), SQLITE_OPEN_URI);
            } catch (const SqliteError& again) {
                return {nullptr, refusalOf(path, openFailure(path, again))};
            }
        }
        return {nullptr, refusalOf(path, openFailure(path, error))};
    }
}

void MissionArchive::waitForOtherPrograms(bool wait) { waitForOtherProgramsUpTo(wait ? WAIT_FOR_OTHERS_MS : 0); }

void MissionArchive::waitForOtherProgramsUpTo(int milliseconds) { sqlite3_busy_timeout(db_->handle(), milliseconds); }

}  // namespace skarna
