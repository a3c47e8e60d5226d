#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ArchiveFixtures.h"
#include "archive/ArchiveSchema.h"
#include "archive/FrameHash.h"
#include "archive/SqliteConnection.h"
#include "support/FileContents.h"

namespace skarna {
namespace {

using test::readWhole;

using test::numberedFrame;
using test::PASS_START_MS;

const std::int64_t T0 = PASS_START_MS;

// The tables of version 1, as the first release wrote them: every reception
// of a frame, the earliest too, in the reception table.
constexpr const char* VERSION_1_TABLES = R"sql(
CREATE TABLE source (id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE);
CREATE TABLE station (id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE);
CREATE TABLE frame (id INTEGER PRIMARY KEY, hash INTEGER NOT NULL, first_ms INTEGER NOT NULL, bytes BLOB NOT NULL);
CREATE UNIQUE INDEX frame_by_hash ON frame (hash);
CREATE INDEX frame_by_time ON frame (first_ms);
CREATE TABLE reception (
    frame_id INTEGER NOT NULL, time_ms INTEGER NOT NULL, source_id INTEGER NOT NULL, station_id INTEGER NOT NULL,
    PRIMARY KEY (frame_id, time_ms, source_id, station_id)
) WITHOUT ROWID;
INSERT INTO source (id, name) VALUES (1, 'pass.kss'), (2, 'satnogs.csv');
INSERT INTO station (id, name) VALUES (1, 'Lindvik VHF');
PRAGMA application_id = 0x534B4131;
PRAGMA user_version = 1;
)sql";

struct Version1Reception {
    int frame;  // frames 1 to 3, numbered as numberedFrame numbers them
    std::int64_t ms;
    std::int64_t sourceId;
    std::int64_t stationId;
};

// Frame 1 heard first by the SatNOGS station, frame 2 by both sources in the
// same millisecond, frame 3 once.
const std::vector<Version1Reception> VERSION_1_RECEPTIONS = {
    {1, T0 + 2000, 1, 0}, {1, T0 + 500, 2, 1}, {2, T0 + 1000, 1, 0}, {2, T0 + 1000, 2, 1}, {3, T0 + 3000, 1, 0},
};

// The receptions above as the reader tells them, frame by frame, earliest first.
const std::vector<std::string> RECEPTIONS_READ = {
    "1795945260500 satnogs.csv/Lindvik VHF; 1795945262000 pass.kss/",
    "1795945261000 pass.kss/; 1795945261000 satnogs.csv/Lindvik VHF",
    "1795945263000 pass.kss/",
};

std::string version1Archive(const test::ArchiveFolder& where) {
    SqliteConnection db(where.path(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    db.execute(("PRAGMA page_size = " + std::to_string(ARCHIVE_PAGE_SIZE)).c_str());
    db.execute("BEGIN");
    db.execute(VERSION_1_TABLES);
    for (int n = 1; n <= 3; ++n) {
        std::int64_t first = INT64_MAX;
        for (const Version1Reception& r : VERSION_1_RECEPTIONS)
            if (r.frame == n) first = std::min(first, r.ms);
        // The statement reads the bound bytes when it steps: they must outlive the binding.
        const auto numbered = numberedFrame(n);
        SqliteStatement frame(db, "INSERT INTO frame (id, hash, first_ms, bytes) VALUES (?, ?, ?, ?)");
        frame.bind(1, n).bind(2, frameHash(numbered.bytes)).bind(3, first).bindBlob(4, numbered.bytes);
        frame.step();
    }
    for (const Version1Reception& r : VERSION_1_RECEPTIONS) {
        SqliteStatement reception(db, "INSERT INTO reception VALUES (?, ?, ?, ?)");
        reception.bind(1, r.frame).bind(2, r.ms).bind(3, r.sourceId).bind(4, r.stationId);
        reception.step();
    }
    db.execute("COMMIT");
    db.execute("PRAGMA journal_mode = WAL");
    return where.path();
}

std::string receptionsText(ArchiveReader& reader, std::int64_t frameId) {
    std::string text;
    for (const Reception& r : reader.receptionsOf(frameId)) {
        text += (text.empty() ? "" : "; ") + std::to_string(r.timeMs) + " " + r.source + "/" + r.station;
    }
    return text;
}

// What a reader of the three frames must see, whichever version it reads.
void expectVersion1Content(ArchiveReader& reader) {
    const ArchiveOverview overview = reader.overview();
    EXPECT_EQ(overview.frames, 3);
    EXPECT_EQ(overview.receptions, 5);
    EXPECT_EQ(overview.firstMs, T0 + 500);
    EXPECT_EQ(overview.lastMs, T0 + 3000);
    const auto frames = reader.frames({}, 10, PeriodEndKept::Oldest);
    ASSERT_EQ(frames.size(), 3u);
    // Oldest first: frame 1 (500), frame 2 (1000), frame 3 (3000), under their old numbers.
    for (int n = 1; n <= 3; ++n) {
        const ArchivedFrame& frame = frames[static_cast<std::size_t>(n - 1)];
        EXPECT_EQ(frame.id, n);
        EXPECT_EQ(test::bytesOf(frame), numberedFrame(n).text());
        EXPECT_EQ(receptionsText(reader, n), RECEPTIONS_READ[static_cast<std::size_t>(n - 1)]) << "frame " << n;
    }
}

TEST(ArchiveUpgrade, Version1ArchiveIsReadAsItIsAndLeftUnchanged) {
    const test::ArchiveFolder where;
    const std::string path = version1Archive(where);
    const std::string before = readWhole(path);

    auto archive = where.open(ArchiveAccess::Read);
    ASSERT_NE(archive, nullptr);
    EXPECT_EQ(archive->schemaVersion(), 1);
    ArchiveReader reader(*archive);
    expectVersion1Content(reader);
    archive.reset();
    EXPECT_EQ(readWhole(path), before);
}

TEST(ArchiveUpgrade, Version1ArchiveOpenedForWritingIsConvertedAndKeepsEveryReception) {
    const test::ArchiveFolder where;
    version1Archive(where);
    // A reader that opened the archive before the conversion follows it.
    auto early = where.open(ArchiveAccess::Read);
    ArchiveReader earlyReader(*early);
    expectVersion1Content(earlyReader);

    auto archive = where.open(ArchiveAccess::Write);
    ASSERT_NE(archive, nullptr);
    EXPECT_EQ(archive->schemaVersion(), ARCHIVE_SCHEMA_VERSION);
    {
        SqliteStatement version(archive->db(), "PRAGMA user_version");
        ASSERT_TRUE(version.step());
        EXPECT_EQ(version.integer(0), ARCHIVE_SCHEMA_VERSION);
        // The earliest receptions moved into the frame rows; the two others stay.
        SqliteStatement rest(archive->db(), "SELECT count(*) FROM reception");
        ASSERT_TRUE(rest.step());
        EXPECT_EQ(rest.integer(0), 2);
    }
    ArchiveReader reader(*archive);
    expectVersion1Content(reader);
    expectVersion1Content(earlyReader);

    // Receptions it holds add nothing, whether in a frame's row or in the table;
    // an earlier one takes the row's place.
    ArchiveWriter writer(*archive);
    writer.addFrame(numberedFrame(1).bytes, T0 + 2000, "pass.kss", "");
    writer.addFrame(numberedFrame(1).bytes, T0 + 500, "satnogs.csv", "Lindvik VHF");
    writer.addFrame(numberedFrame(2).bytes, T0 + 1000, "pass.kss", "");
    writer.addFrame(numberedFrame(2).bytes, T0 + 1000, "satnogs.csv", "Lindvik VHF");
    writer.addFrame(numberedFrame(3).bytes, T0 + 100, "late.kss", "");
    writer.addFrame(numberedFrame(4).bytes, T0 + 4000, "late.kss", "");
    writer.commit();
    EXPECT_EQ(writer.counts().alreadyArchived, 5);
    EXPECT_EQ(writer.counts().newFrames, 1);
    EXPECT_EQ(writer.counts().newReceptions, 2);

    EXPECT_EQ(receptionsText(reader, 1), RECEPTIONS_READ[0]);
    EXPECT_EQ(receptionsText(reader, 2), RECEPTIONS_READ[1]);
    EXPECT_EQ(receptionsText(reader, 3), "1795945260100 late.kss/; 1795945263000 pass.kss/");
    const auto frames = reader.frames({}, 10, PeriodEndKept::Oldest);
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(frames[0].id, 3);
    EXPECT_EQ(frames[0].firstMs, T0 + 100);
    EXPECT_EQ(reader.overview().receptions, 7);
}

}  // namespace
}  // namespace skarna
