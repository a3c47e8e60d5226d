#include "archive/ArchiveCopy.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sqlite3.h>

#include "archive/LeftBehindFiles.h"
#include "archive/MissionArchive.h"
#include "archive/SqliteConnection.h"
#include "core/FilePath.h"
#include "core/NewFilePlacement.h"
#include "core/UnfinishedWork.h"

namespace skarna {
namespace {

// The files SQLite keeps beside a database, named after it.
constexpr const char* COMPANIONS[] = {"-wal", "-shm", "-journal"};

bool exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// The companion of the archive that `path` names ("-journal" for mission.db-journal
// beside mission.db, also through a link or ".."), or nullptr. SQLite names them
// after the archive's own file, links resolved.
const char* archiveCompanionNamed(const std::string& archivePath, const std::string& path) {
    char archiveFile[PATH_MAX];
    if (!::realpath(archivePath.c_str(), archiveFile)) return nullptr;
    const std::string archiveFolder = folderOf(archiveFile);
    const std::string copyFolder = folderOf(path);
    struct stat archiveFolderInfo {};
    struct stat copyFolderInfo {};
    if (::stat(archiveFolder.c_str(), &archiveFolderInfo) != 0 ||
        ::stat(copyFolder.empty() ? "." : copyFolder.c_str(), &copyFolderInfo) != 0)
        return nullptr;
    if (archiveFolderInfo.st_dev != copyFolderInfo.st_dev || archiveFolderInfo.st_ino != copyFolderInfo.st_ino) return nullptr;
    for (const char* companion : COMPANIONS)
        if (fileNameOf(path) == fileNameOf(archiveFile) + companion) return companion;
    return nullptr;
}

// Makes the file's contents durable; false with errno when it cannot.
bool syncFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    const int error = errno;
    ::close(fd);
    errno = error;
    return synced;
}

// The new name in its folder survives a power cut once the folder is synced.
void syncFolderOf(const std::string& path) {
    const std::string folder = folderOf(path);
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Copies every page of the archive into the empty database at `copy`.
std::string copyPages(MissionArchive& archive, const std::string& copy) {
    try {
        SqliteConnection target(copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXRESCODE);
        // Nobody sees the file before it is complete and synced: it is written
        // without a journal and without syncing.
        target.execute("PRAGMA journal_mode = OFF");
        target.execute("PRAGMA synchronous = OFF");
        sqlite3_backup* const backup = sqlite3_backup_init(target.handle(), "main", archive.db().handle(), "main");
        if (!backup) return sqlite3_errmsg(target.handle());
        // All pages in one step: one read transaction of the archive, so the
        // copy is the archive at one moment, whatever is committed meanwhile.
        const int stepped = sqlite3_backup_step(backup, -1);
        const int finished = sqlite3_backup_finish(backup);
        if (stepped != SQLITE_DONE) return sqlite3_errstr(stepped);
        if (finished != SQLITE_OK) return sqlite3_errmsg(target.handle());
    } catch (const SqliteError& error) {
        return error.what();
    }
    return {};
}

// Marks the hidden name a copy is written under: ".mission-copy.db.copying-4242".
constexpr std::string_view COPYING_MARK = ".copying-";

// Removes the hidden copies that backups into the folder left when they were
// killed (as large as their archives).
void removeLeftCopies(const std::string& folder) {
    const std::string where = folder.empty() ? "." : folder;
    DIR* listing = ::opendir(where.c_str());
    if (!listing) return;
    std::vector<std::pair<std::string, pid_t>> left;
    while (const dirent* entry = ::readdir(listing)) {
        if (const pid_t pid = makerOf(entry->d_name, COPYING_MARK); pid != 0) left.emplace_back(where + "/" + entry->d_name, pid);
    }
    ::closedir(listing);
    for (const auto& [copying, pid] : left) {
        if (!isLeftBehind(copying, pid)) continue;
        for (const char* part : {"-journal", ""}) ::unlink((copying + part).c_str());
    }
}

}  // namespace

std::string archiveCopyRefusal(const std::string& path) {
    if (path.empty()) return "names no file";
    if (exists(path)) return "exists: a copy is always a new file; name another";
    for (const char* companion : COMPANIONS) {
        if (exists(path + companion)) {
            return "cannot be written: " + path + companion + " lies beside it, a file SQLite would take for the " +
                   "copy's own; remove it or name another copy";
        }
    }
    // SQLite's log beside the copy needs a name too, once the copy is opened.
    constexpr std::size_t LONGEST_NAME = 255 - 4;
    if (fileNameOf(path).size() > LONGEST_NAME) {
        return "cannot be written: its name is longer than " + std::to_string(LONGEST_NAME) +
               " bytes, and SQLite's log beside it would have none";
    }
    return {};
}

std::string writeArchiveCopy(MissionArchive& archive, const std::string& path) {
    if (std::string refusal = archiveCopyRefusal(path); !refusal.empty()) return refusal;
    // SQLite rolls back and deletes the archive's "-journal" file when the
    // archive is next written: a copy under that name would be lost.
    if (const char* companion = archiveCompanionNamed(archive.path(), path)) {
        return std::string("cannot be written: it is named as the archive's own ") + companion +
               " file, which SQLite would take for the archive's and delete; name another";
    }
    removeLeftCopies(folderOf(path));
    const std::string copying = hiddenBeside(path, std::string(COPYING_MARK) + std::to_string(::getpid()));
    ::unlink(copying.c_str());
    // A stop signal meanwhile takes the half-written copy with it.
    UnfinishedWork work(path + " not written", copying);
    UnfinishedWork journal({}, copying + "-journal");
    const auto removeCopying = [&copying] {
        for (const char* part : {"-journal", ""}) ::unlink((copying + part).c_str());
    };
    // Made new and readable by its owner only: SQLite would make it readable
    // by everyone while the pages go in, and say of a folder that cannot be
    // written that the file does not exist.
    const int made = ::open(copying.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (made < 0) return std::string("cannot be written: ") + std::strerror(errno);
    ::close(made);
    if (std::string failure = copyPages(archive, copying); !failure.empty()) {
        removeCopying();
        return "cannot be written: " + failure;
    }
    // Readable by those who may read the archive, no more.
    struct stat archiveInfo {};
    if (::stat(archive.path().c_str(), &archiveInfo) == 0) ::chmod(copying.c_str(), archiveInfo.st_mode & 0777);
    if (!syncFile(copying)) {
        const int error = errno;
        removeCopying();
        return std::string("cannot be written: ") + std::strerror(error);
    }
    // A stop signal comes before the copy is in place or after it is complete.
    StopSignalHold hold;
    hold.hold();
    // A file made meanwhile stays.
    const int error = placeAsNewFile(copying, path);
    removeCopying();
    work.finish();
    journal.finish();
    if (error == EEXIST) return "exists: a copy is always a new file; name another";
    if (error != 0) return std::string("cannot be written: ") + std::strerror(error);
    syncFolderOf(path);
    return {};
}

}  // namespace skarna
