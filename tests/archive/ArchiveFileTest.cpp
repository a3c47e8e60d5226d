#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <chrono>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "ArchiveFixtures.h"
#include "core/FilePath.h"
#include "support/FileSizeLimit.h"
#include "archive/ArchiveImport.h"
#include "archive/ArchiveSchema.h"

namespace skarna {
namespace {

using test::numberedFrame;
using test::PASS_START_MS;

std::string contentOf(const std::string& path) {
    if (std::filesystem::is_directory(path)) return "(a directory)";
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// An archive of three frames, closed.
std::string closedArchive(const test::ArchiveFolder& where) {
    auto archive = where.open();
    ArchiveWriter writer(*archive);
    for (int n = 1; n <= 3; ++n) writer.addFrame(numberedFrame(n).bytes, PASS_START_MS + n, "pass.kss", "");
    writer.commit();
    return where.path();
}

std::string sqliteFile(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return path;
}

TEST(ArchiveFile, ForeignDamagedAndNewerFilesAreRefusedAndLeftAsTheyWere) {
    const test::ArchiveFolder where;
    const std::string archive = closedArchive(where);
    const std::string bytes = contentOf(archive);
    const test::TempFolder& folder = where.folder();

    std::string damagedPage = bytes;
    // The header of every page after the first.
    for (std::size_t page = 16384; page < bytes.size(); page += 16384)
        for (std::size_t i = page; i < page + 64; ++i) damagedPage[i] = '\x55';
    std::string newer = bytes;
    newer[63] = static_cast<char>(ARCHIVE_SCHEMA_VERSION + 1);  // user_version, the header's low byte

    const struct {
        const char* name;
        std::string path;
        std::string says;
    } cases[] = {
        {"text file", folder.put("notes.db", "just some text\n"), "not an SQLite database"},
        {"empty file", folder.put("empty.db", ""), "empty file"},
        {"another program's database", sqliteFile(folder.at("other.db"), "CREATE TABLE t (x); INSERT INTO t VALUES (1);"),
         "another program"},
        {"truncated archive", folder.put("cut.db", bytes.substr(0, bytes.size() - 5000)), "truncated"},
        // Cut at a page boundary it once passed for merely damaged.
        {"truncated at a page", folder.put("cut-page.db", bytes.substr(0, bytes.size() - 16384)),
         "is a truncated archive (" + std::to_string(bytes.size() - 16384) + " bytes of " + std::to_string(bytes.size()) + ")"},
        {"damaged page", folder.put("damaged.db", damagedPage), "damaged"},
        {"newer schema", folder.put("newer.db", newer), "newer version (schema 3"},
        {"directory", folder.path(), "directory"},
    };
    for (const auto& c : cases) {
        const std::string before = contentOf(c.path);
        for (const ArchiveAccess access : {ArchiveAccess::Read, ArchiveAccess::Write}) {
            const ArchiveOpening opening = MissionArchive::open(c.path, access);
            EXPECT_EQ(opening.archive, nullptr) << c.name;
            EXPECT_NE(opening.refusal.find(c.says), std::string::npos) << c.name << ": " << opening.refusal;
            EXPECT_EQ(opening.refusal.rfind(c.path, 0), 0u) << "names the file: " << opening.refusal;
        }
        EXPECT_EQ(contentOf(c.path), before) << c.name;
        EXPECT_FALSE(std::filesystem::exists(c.path + "-wal")) << c.name;
    }
}

TEST(ArchiveFile, MissingFileIsCreatedForWritingOnlyAndReadBack) {
    const test::ArchiveFolder where;
    const ArchiveOpening reading = MissionArchive::open(where.path(), ArchiveAccess::Read);
    EXPECT_EQ(reading.archive, nullptr);
    EXPECT_NE(reading.refusal.find("No such file"), std::string::npos) << reading.refusal;
    EXPECT_FALSE(where.folder().has("mission.db"));

    closedArchive(where);
    EXPECT_EQ(where.folder().names(), std::vector<std::string>{"mission.db"});  // no half-made file left beside it
    auto archive = where.open(ArchiveAccess::Read);
    ArchiveReader reader(*archive);
    EXPECT_EQ(reader.overview().frames, 3);
}

// While a write-ahead log waits to be carried over, the header may count
// pages the file does not hold yet: the file is then not judged by it. The log
// lies beside the file, not beside a link to it; through a link the archive
// was once refused as truncated where its own path was opened.
TEST(ArchiveFile, ALinkedArchiveIsJudgedByTheLogBesideItsFile) {
    const test::ArchiveFolder where;
    const std::string bytes = contentOf(closedArchive(where));
    const std::string ahead = where.folder().put("ahead.db", bytes.substr(0, bytes.size() - 16384));
    where.folder().put("ahead.db-wal", "a log waiting to be carried over");
    const std::string link = where.folder().at("link.db");
    std::filesystem::create_symlink(ahead, link);
    const ArchiveOpening direct = MissionArchive::open(ahead, ArchiveAccess::Read);
    const ArchiveOpening linked = MissionArchive::open(link, ArchiveAccess::Read);
    EXPECT_EQ(direct.refusal.find("truncated"), std::string::npos) << direct.refusal;
    EXPECT_EQ(linked.refusal.find("truncated"), std::string::npos) << linked.refusal;
    EXPECT_EQ(linked.archive != nullptr, direct.archive != nullptr);
}

// A program killed while it made the archive leaves its half-made file; the
// next one to make it removes those that are surely left: of a process that no
// longer runs, begun as an archive, untouched for ten minutes. Anything else of
// a like name stays.
TEST(ArchiveFile, HalfMadeArchivesOfEndedProcessesAreRemoved) {
    const test::ArchiveFolder source;
    const std::string archiveBytes = contentOf(closedArchive(source));
    const test::ArchiveFolder where;
    const pid_t ended = ::fork();
    if (ended == 0) ::_exit(0);
    ASSERT_GT(ended, 0);
    ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
    const std::string endedName = ".mission.db.building-" + std::to_string(ended);
    const auto put = [&](const std::string& name, const std::string& bytes, bool old) {
        const std::string file = where.folder().put(name, bytes);
        if (old) std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    };
    put(endedName, archiveBytes, true);
    put(endedName + "-wal", "log", true);
    put(".mission.db.building-1", archiveBytes, true);  // init runs as long as the system does
    put(".other.db.building-" + std::to_string(ended), archiveBytes, true);
    put("mission.db.new-20240310", "my own copy", true);
    ASSERT_NE(where.open(ArchiveAccess::Write), nullptr);
    EXPECT_EQ(where.folder().names(), (std::vector<std::string>{".mission.db.building-1", ".other.db.building-" + std::to_string(ended),
                                                                "mission.db", "mission.db.new-20240310"}));

    // Too recent, or not an archive: it may be another machine's, or the user's.
    for (const bool recent : {true, false}) {
        std::filesystem::remove(where.path());
        put(endedName, recent ? archiveBytes : "not an archive", !recent);
        ASSERT_NE(where.open(ArchiveAccess::Write), nullptr);
        EXPECT_TRUE(where.folder().has(endedName)) << (recent ? "recent" : "not an archive");
    }

    // A name too long for SQLite's log beside it is refused before anything is made.
    const std::string tooLong = where.folder().at(std::string(249, 'n') + ".db");
    const ArchiveOpening refused = MissionArchive::open(tooLong, ArchiveAccess::Write);
    EXPECT_EQ(refused.archive, nullptr);
    EXPECT_NE(refused.refusal.find("longer than 251 bytes"), std::string::npos) << refused.refusal;
    EXPECT_FALSE(where.folder().has(fileNameOf(tooLong)));

    // An archive's long name gives a hidden name cut short, found all the same.
    const std::string longPath = where.folder().at(std::string(242, 'm') + ".db");
    const std::string cutShort = fileNameOf(hiddenBeside(longPath, ".building-" + std::to_string(ended)));
    ASSERT_LT(cutShort.size(), ("." + fileNameOf(longPath) + ".building-" + std::to_string(ended)).size());
    put(cutShort, archiveBytes, true);
    ASSERT_NE(MissionArchive::open(longPath, ArchiveAccess::Write).archive, nullptr);
    EXPECT_FALSE(where.folder().has(cutShort));
}

TEST(ArchiveFile, ReadOnlyArchiveIsReadButNotWritten) {
    const test::ArchiveFolder where;
    const std::string path = closedArchive(where);
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    const std::string before = contentOf(path);

    const ArchiveOpening writing = MissionArchive::open(path, ArchiveAccess::Write);
    EXPECT_EQ(writing.archive, nullptr);
    EXPECT_NE(writing.refusal.find("read-only"), std::string::npos) << writing.refusal;

    auto archive = where.open(ArchiveAccess::Read);
    ASSERT_NE(archive, nullptr);
    ArchiveReader reader(*archive);
    EXPECT_EQ(reader.overview().frames, 3);
    archive.reset();
    EXPECT_EQ(contentOf(path), before);
}

// On a full disk SQLite cannot make the -shm file it reads through: a closed
// archive was then refused ("disk I/O error") until space was freed. A file
// size limit refuses the -shm file as a full disk does.
TEST(ArchiveFile, AClosedArchiveIsReadOnAFullDisk) {
    const test::ArchiveFolder where;
    const std::string path = closedArchive(where);
    const std::string before = contentOf(path);
    {
        const test::FileSizeLimit full(1);
        const ArchiveOpening reading = MissionArchive::open(path, ArchiveAccess::Read);
        ASSERT_NE(reading.archive, nullptr) << reading.refusal;
        ArchiveReader reader(*reading.archive);
        EXPECT_EQ(reader.overview().frames, 3);
        // Nothing can be added: the system's reason is named.
        const ArchiveOpening writing = MissionArchive::open(path, ArchiveAccess::Write);
        EXPECT_EQ(writing.archive, nullptr);
        EXPECT_NE(writing.refusal.find("disk I/O error: File too large"), std::string::npos) << writing.refusal;
    }
    EXPECT_EQ(contentOf(path), before);
}

// What a reader that may not write the archive's folder gets: the frame count,
// or the refusal. It runs in a child process that, when run as root, first
// gives up root's rights, which would let it write anyway.
std::string readAsUnprivileged(const std::string& path) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
        std::string said = "unreachable";
        if (::access(path.c_str(), R_OK) == 0) {
            const ArchiveOpening opening = MissionArchive::open(path, ArchiveAccess::Read);
            said = opening.archive ? std::to_string(ArchiveReader(*opening.archive).overview().frames) : opening.refusal;
        }
        [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], said.data(), said.size());
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    std::string said;
    char piece[256];
    for (ssize_t got; (got = ::read(pipeEnds[0], piece, sizeof piece)) > 0;) said.append(piece, static_cast<std::size_t>(got));
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return said;
}

TEST(ArchiveFile, ClosedArchiveInAFolderThatCannotBeWrittenIsReadInPlace) {
    const test::ArchiveFolder where;
    const std::string path = closedArchive(where);
    const std::string folder = where.folder().path();
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    const std::string said = readAsUnprivileged(path);
    ::chmod(folder.c_str(), 0755);
    if (said == "unreachable") GTEST_SKIP() << "the temporary folder cannot be reached without root's rights";
    // It once failed as "a damaged archive (unable to open database file)".
    EXPECT_EQ(said, "3");
    EXPECT_EQ(where.folder().names(), std::vector<std::string>{"mission.db"});
}

TEST(ArchiveFile, ArchiveWhoseLogHoldsCommitsIsRefusedNotReadStaleAlsoThroughALink) {
    const test::ArchiveFolder where;
    closedArchive(where);
    // Three more frames committed into the log, and the file and its log
    // copied while the archive is open: a copy whose last commits are in the log.
    const test::TempFolder copy("skarna-archive-copy");
    {
        auto archive = where.open();
        ArchiveWriter writer(*archive);
        for (int n = 4; n <= 6; ++n) writer.addFrame(numberedFrame(n).bytes, PASS_START_MS + n, "pass.kss", "");
        writer.commit();
        for (const char* name : {"mission.db", "mission.db-wal"})
            std::filesystem::copy_file(where.folder().at(name), copy.at(name));
    }
    const test::TempFolder links("skarna-archive-links");
    ASSERT_EQ(::symlink(copy.at("mission.db").c_str(), links.at("mission.db").c_str()), 0);
    for (const char* name : {"mission.db", "mission.db-wal"}) ASSERT_EQ(::chmod(copy.at(name).c_str(), 0444), 0);
    ASSERT_EQ(::chmod(copy.path().c_str(), 0555), 0);
    ASSERT_EQ(::chmod(links.path().c_str(), 0755), 0);
    const std::string said = readAsUnprivileged(links.at("mission.db"));
    ::chmod(copy.path().c_str(), 0755);
    if (said == "unreachable") GTEST_SKIP() << "the temporary folder cannot be reached without root's rights";
    // It once looked for the log beside the link, and read 3 of the 6 frames.
    EXPECT_NE(said.find("cannot be opened"), std::string::npos) << said;
}

TEST(ArchiveFile, OpeningWaitsForAnotherProgramThatHoldsTheArchive) {
    const test::ArchiveFolder where;
    const std::string path = closedArchive(where);
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr), SQLITE_OK);
    std::thread letGo([holder] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(holder);
    });
    // It once read the archive before it began to wait, and called it damaged ("database is locked").
    for (const ArchiveAccess access : {ArchiveAccess::Read, ArchiveAccess::Write}) {
        const ArchiveOpening opening = MissionArchive::open(path, access);
        EXPECT_NE(opening.archive, nullptr) << opening.refusal;
    }
    letGo.join();
}

}  // namespace
}  // namespace skarna
