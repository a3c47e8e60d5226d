/*
 * Tests writeArchiveCopy, which writes a snapshot of an open mission archive to a new file. It
 * returns an empty string on success, or a message saying why it refused. Helpers add numbered
 * frames one second apart from PASS_START_MS and read back each frame's firstMs, so an archive's
 * contents are compared as a list of times. The tests check four things: only committed frames
 * reach the copy; a refused path leaves the folder unchanged; the copy is never more widely
 * readable than the archive; leftover copies from ended processes are removed.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ArchiveFixtures.h"
#include "archive/ArchiveCopy.h"
#include "support/FileContents.h"

namespace skarna {
namespace {

using test::numberedFrame;
using test::PASS_START_MS;

// Frame n gets the time PASS_START_MS + 1000·n. For example, frames 0 to 29 cover 0 to 29 seconds,
// the same values timesOf(0, 30) produces.
void addFrames(ArchiveWriter& writer, int first, int count) {
    for (int n = first; n < first + count; ++n)
        writer.addFrame(numberedFrame(n).bytes, PASS_START_MS + 1000LL * n, "pass.kss", "");
}

// When the archive cannot be opened, the EXPECT reports the refusal text and an empty list is
// returned. The comparison then fails instead of the test crashing.
std::vector<std::int64_t> framesIn(const std::string& path) {
    auto opening = MissionArchive::open(path, ArchiveAccess::Read);
    EXPECT_TRUE(opening.archive) << opening.refusal;
    std::vector<std::int64_t> times;
    if (!opening.archive) return times;
    ArchiveReader reader(*opening.archive);
    for (const ArchivedFrame& frame : reader.frames({}, 1000, PeriodEndKept::Oldest)) times.push_back(frame.firstMs);
    return times;
}

std::vector<std::int64_t> timesOf(int first, int count) {
    std::vector<std::int64_t> times;
    for (int n = first; n < first + count; ++n) times.push_back(PASS_START_MS + 1000LL * n);
    return times;
}

// Frames 0–39 are committed before the copy is made, while frames 40–239 are written but
// uncommitted. Expected: the copy holds exactly timesOf(0, 40), and after live.commit() the
// archive holds all 240.
TEST(ArchiveCopy, TheCopyHoldsWhatWasCommittedWhileAnotherWriterGoesOn) {
    const test::ArchiveFolder where;
    auto archive = where.open();
    {
        ArchiveWriter writer(*archive);
        addFrames(writer, 0, 30);
        writer.commit();
    }
    // The archive's bits are set to 0640 so the copy's bits can be checked against them below.
    ASSERT_EQ(::chmod(where.path().c_str(), 0640), 0);
    // A live pass of another connection holds frames it has not committed.
    ArchiveWriter live(*archive);
    addFrames(live, 30, 10);
    live.commit();
    addFrames(live, 40, 200);  // more than a batch: written, not committed

    auto reading = where.open(ArchiveAccess::Read);
    const std::string copy = where.folder().at("mission-copy.db");
    EXPECT_EQ(writeArchiveCopy(*reading, copy), "");
    live.commit();

    EXPECT_EQ(framesIn(copy), timesOf(0, 40));
    EXPECT_EQ(framesIn(where.path()), timesOf(0, 240)) << "the archive itself goes on";
    struct stat info {};
    ASSERT_EQ(::stat(copy.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u) << "the copy is no more readable than the archive";
    // The copy is an archive like any other: frames can be added to it.
    auto copied = MissionArchive::open(copy, ArchiveAccess::Write);
    ASSERT_TRUE(copied.archive) << copied.refusal;
    {
        ArchiveWriter writer(*copied.archive);
        addFrames(writer, 500, 1);
    }
    // Releasing the archive before reading it back closes the connection, so frame 500 counts and
    // the total becomes 41.
    copied.archive.reset();
    EXPECT_EQ(framesIn(copy).size(), 41u);
}

TEST(ArchiveCopy, TheCopyIsANewFileAndNothingIsLeftWhenItCannotBeWritten) {
    const test::ArchiveFolder where;
    auto archive = where.open();
    {
        ArchiveWriter writer(*archive);
        addFrames(writer, 0, 3);
    }
    // Every path below must be refused with a message containing its says text. The folder's names
    // must be the same after each attempt.
    const test::TempFolder& folder = where.folder();
    const std::string earlier = folder.put("earlier.db", "an earlier file");
    // A dangling symbolic link counts as an existing name, even though its target is absent.
    ASSERT_EQ(::symlink("nowhere.db", folder.at("link.db").c_str()), 0);
    folder.put("stale.db-wal", "");
    // The "here" link points at the folder itself, so here/mission.db-journal names the archive's
    // journal through a second path.
    ASSERT_EQ(::symlink(".", folder.at("here").c_str()), 0);
    const struct {
        std::string path;
        const char* says;
    } cases[] = {
        {earlier, "exists: a copy is always a new file"},
        {folder.at("link.db"), "exists: a copy is always a new file"},
        {where.path(), "exists: a copy is always a new file"},
        {folder.at("stale.db"), "stale.db-wal lies beside it"},
        // SQLite took a copy under the archive's "-journal" name for the
        // archive's journal and deleted it when the archive was next written.
        {where.path() + "-journal", "named as the archive's own -journal file"},
        {folder.at("here/mission.db-journal"), "named as the archive's own -journal file"},
        {folder.at("no-such-folder/copy.db"), "cannot be written: No such file or directory"},
        {folder.at(std::string(252, 'c')), "its name is longer than 251 bytes"},
    };
    // Names are taken once, before any attempt, so every later comparison is against the untouched
    // folder.
    const std::vector<std::string> before = folder.names();
    for (const auto& c : cases) {
        const std::string said = writeArchiveCopy(*archive, c.path);
        EXPECT_NE(said.find(c.says), std::string::npos) << c.path << ": " << said;
        EXPECT_EQ(folder.names(), before) << c.path << ": nothing written, nothing left beside";
    }
    EXPECT_EQ(test::readWhole(earlier), "an earlier file");
    EXPECT_EQ(framesIn(where.path()).size(), 3u);
}

// The permission bits of each file SQLite opens as a database, taken as it
// opens it: those of a copy while its pages go in.
class ModesAtOpening {
public:
    // The default VFS is copied, renamed and given the observing open. Passing 1 to
    // sqlite3_vfs_register makes it the default, so every database opened while this object lives
    // goes through open. modes is static and is cleared here.
    ModesAtOpening() {
        real = sqlite3_vfs_find(nullptr);
        observing_ = *real;
        observing_.zName = "skarna-modes-at-opening";
        observing_.xOpen = open;
        modes.clear();
        sqlite3_vfs_register(&observing_, 1);
    }
    ~ModesAtOpening() {
        sqlite3_vfs_unregister(&observing_);
        // Registering real again with 1 makes it the default once more, for the tests that follow.
        sqlite3_vfs_register(real, 1);
    }
    ModesAtOpening(const ModesAtOpening&) = delete;
    ModesAtOpening& operator=(const ModesAtOpening&) = delete;

    static inline std::vector<mode_t> modes;

private:
    // The real xOpen runs first. Bits are recorded only for successful opens of a named main
    // database, so journal and temporary files are skipped.
    static int open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
        const int code = real->xOpen(real, name, file, flags, outFlags);
        struct stat info {};
        if (code == SQLITE_OK && name && (flags & SQLITE_OPEN_MAIN_DB) && ::stat(name, &info) == 0)
            modes.push_back(info.st_mode & 0777);
        return code;
    }

    // Being static, open reaches the real VFS here rather than through its ignored first argument.
    static inline sqlite3_vfs* real = nullptr;
    sqlite3_vfs observing_{};
};

// SQLite made the copy readable by everyone while the pages went in, and
// only then was it given the archive's bits: a private archive could be read
// by another user meanwhile.
TEST(ArchiveCopy, NoOneReadsTheCopyWhileItIsWrittenWhoMayNotReadTheArchive) {
    const test::ArchiveFolder where;
    {
        auto archive = where.open();
        ArchiveWriter writer(*archive);
        addFrames(writer, 0, 3);
    }
    ASSERT_EQ(::chmod(where.path().c_str(), 0600), 0);
    auto reading = where.open(ArchiveAccess::Read);
    // Under umask 022, a file created without explicitly restricted bits could be read by others.
    // A recorded 0600 therefore shows that the copy had the archive's bits from its creation.
    const mode_t earlierMask = ::umask(022);
    std::string said;
    {
        const ModesAtOpening observed;
        said = writeArchiveCopy(*reading, where.folder().at("copy.db"));
    }
    ::umask(earlierMask);
    EXPECT_EQ(said, "");
    // reading was opened before the observer was installed, so the only main database recorded is
    // the copy.
    EXPECT_EQ(ModesAtOpening::modes, std::vector<mode_t>{0600});
}

TEST(ArchiveCopy, CopiesThatKilledBackupsLeftInTheFolderAreRemoved) {
    const test::ArchiveFolder where;
    auto archive = where.open();
    {
        ArchiveWriter writer(*archive);
        addFrames(writer, 0, 3);
    }
    const std::string archiveBytes = test::readWhole(where.path());
    // The child exits at once and is reaped. Its pid then names a process that has ended, which
    // gives the ".copying-<pid>" mark of a killed copy.
    const pid_t ended = ::fork();
    if (ended == 0) ::_exit(0);
    ASSERT_GT(ended, 0);
    ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
    const std::string endedMark = ".copying-" + std::to_string(ended);
    const test::TempFolder& folder = where.folder();
    // The file is written and, if old is true, its modification time is moved back one hour.
    const auto put = [&](const std::string& name, const std::string& bytes, bool old) {
        const std::string file = folder.put(name, bytes);
        if (old) std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    };
    put(".monday.db" + endedMark, archiveBytes, true);        // killed: removed
    put(".tuesday.db.copying-1", archiveBytes, true);          // its maker still runs
    put(".wednesday.db" + endedMark, archiveBytes, false);     // too recent: maybe another machine's
    put(".thursday.db" + endedMark, "not an archive", true);  // not ours
    // Writing the friday.db copy also removes leftovers. Only monday qualifies: it is old, its
    // maker has ended, and it holds archive bytes.
    EXPECT_EQ(writeArchiveCopy(*archive, folder.at("friday.db")), "");
    const std::vector<std::string> left = folder.names();
    EXPECT_EQ(std::count(left.begin(), left.end(), ".monday.db" + endedMark), 0);
    for (const std::string& kept : {std::string(".tuesday.db.copying-1"), ".wednesday.db" + endedMark, ".thursday.db" + endedMark, std::string("friday.db")})
        EXPECT_EQ(std::count(left.begin(), left.end(), kept), 1) << kept;
}

}  // namespace
}  // namespace skarna
