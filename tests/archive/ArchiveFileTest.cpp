#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ArchiveFixtures.h"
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
        const char* says;
    } cases[] = {
        {"text file", folder.put("notes.db", "just some text\n"), "not an SQLite database"},
        {"empty file", folder.put("empty.db", ""), "empty file"},
        {"another program's database", sqliteFile(folder.at("other.db"), "CREATE TABLE t (x); INSERT INTO t VALUES (1);"),
         "another program"},
        {"truncated archive", folder.put("cut.db", bytes.substr(0, bytes.size() - 5000)), "truncated"},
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

}  // namespace
}  // namespace skarna
