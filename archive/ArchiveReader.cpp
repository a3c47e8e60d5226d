#include "archive/ArchiveReader.h"

#include <algorithm>
#include <cstring>

#include "archive/ArchiveSchema.h"
#include "archive/MissionArchive.h"
#include "archive/SqliteConnection.h"

namespace skarna {
namespace {

void copyFrame(const SqliteStatement& row, ArchivedFrame& frame) {
    frame.id = row.integer(0);
    frame.firstMs = row.integer(1);
    const auto bytes = row.blob(2);
    frame.bytes.fill(0);
    std::memcpy(frame.bytes.data(), bytes.data(), std::min(bytes.size(), frame.bytes.size()));
}

// A frame's receptions: the earliest one in its row (none when its source is
// 0), the others in the reception table. Version 1 kept them all in the table.
constexpr const char* RECEPTIONS =
    "SELECT r.time_ms, s.name, coalesce(t.name, '') FROM ("
    "SELECT first_ms AS time_ms, source_id, station_id FROM frame WHERE id = ?1 AND source_id != 0 "
    "UNION ALL SELECT time_ms, source_id, station_id FROM reception WHERE frame_id = ?1) r "
    "JOIN source s ON s.id = r.source_id LEFT JOIN station t ON t.id = r.station_id ORDER BY r.time_ms, s.name";
constexpr const char* RECEPTIONS_OF_VERSION_1 =
    "SELECT r.time_ms, s.name, coalesce(t.name, '') FROM reception r JOIN source s ON s.id = r.source_id "
    "LEFT JOIN station t ON t.id = r.station_id WHERE r.frame_id = ? ORDER BY r.time_ms, s.name";
// Every frame of version 2 holds one reception in its row. (Only a frame of a
// damaged version-1 archive, none of whose receptions was at its time, holds
// none; counting those would read every frame row, which the window cannot
// wait for on a large archive.)
constexpr const char* OVERVIEW =
    "SELECT (SELECT count(*) FROM frame), (SELECT count(*) FROM frame) + (SELECT count(*) FROM reception), "
    "(SELECT min(first_ms) FROM frame), (SELECT max(first_ms) FROM frame)";
constexpr const char* OVERVIEW_OF_VERSION_1 =
    "SELECT (SELECT count(*) FROM frame), (SELECT count(*) FROM reception), "
    "(SELECT min(first_ms) FROM frame), (SELECT max(first_ms) FROM frame)";

}  // namespace

// The statements that read receptions depend on the schema version.
struct ArchiveReader::ReceptionStatements {
    ReceptionStatements(SqliteConnection& db, int version)
        : version(version),
          receptions(db, version >= 2 ? RECEPTIONS : RECEPTIONS_OF_VERSION_1),
          overview(db, version >= 2 ? OVERVIEW : OVERVIEW_OF_VERSION_1) {}
    int version;
    SqliteStatement receptions;
    SqliteStatement overview;
};

struct ArchiveReader::Statements {
    explicit Statements(SqliteConnection& db)
        : oldest(db, "SELECT id, first_ms, bytes FROM frame WHERE first_ms BETWEEN ? AND ? ORDER BY first_ms, id LIMIT ?"),
          newest(db, "SELECT id, first_ms, bytes FROM frame WHERE first_ms BETWEEN ? AND ? ORDER BY first_ms DESC, id DESC LIMIT ?"),
          inFileOrder(db, "SELECT first_ms, bytes FROM frame NOT INDEXED WHERE first_ms BETWEEN ? AND ?"),
          count(db, "SELECT count(*) FROM frame WHERE first_ms BETWEEN ? AND ?"),
          newestTime(db, "SELECT max(first_ms) FROM frame"),
          earlierTime(db, "SELECT max(first_ms) FROM frame WHERE first_ms < ?"),
          schemaVersion(db, "PRAGMA user_version") {}
    SqliteStatement oldest;
    SqliteStatement newest;
    SqliteStatement inFileOrder;
    SqliteStatement count;
    SqliteStatement newestTime;
    SqliteStatement earlierTime;
    SqliteStatement schemaVersion;
};

ArchiveSnapshot::ArchiveSnapshot(MissionArchive& archive) : archive_(archive) {
    try {
        archive_.db().execute("BEGIN");
        begun_ = true;
    } catch (const SqliteError&) {
        // Inside a transaction already: its reads see one archive anyway.
    }
}

ArchiveSnapshot::~ArchiveSnapshot() {
    if (!begun_) return;
    try {
        archive_.db().execute("COMMIT");
    } catch (const SqliteError&) {
        // A read-only transaction has nothing to keep; it ends with the connection.
    }
}

ArchiveReader::ArchiveReader(MissionArchive& archive)
    : archive_(archive),
      statements_(std::make_unique<Statements>(archive.db())),
      receptionStatements_(std::make_unique<ReceptionStatements>(archive.db(), archive.schemaVersion())) {}

ArchiveReader::~ArchiveReader() = default;

// A writer may convert a version-1 archive while this reader has it open:
// from then on its receptions are read the new way. An archive of the
// current version is not asked again (an export asks for every frame's
// receptions).
ArchiveReader::ReceptionStatements& ArchiveReader::receptionStatements() {
    if (receptionStatements_->version >= ARCHIVE_SCHEMA_VERSION) return *receptionStatements_;
    int version = 0;
    {
        SqliteStatement& query = statements_->schemaVersion;
        StatementRun run(query);
        if (query.step()) version = static_cast<int>(query.integer(0));
    }
    if (version != receptionStatements_->version) {
        receptionStatements_ = std::make_unique<ReceptionStatements>(archive_.db(), version);
    }
    return *receptionStatements_;
}

ArchiveOverview ArchiveReader::overview() {
    ArchiveOverview overview;
    SqliteStatement& query = receptionStatements().overview;
    StatementRun run(query);
    if (query.step()) {
        overview.frames = query.integer(0);
        overview.receptions = query.integer(1);
        overview.firstMs = query.integer(2);
        overview.lastMs = query.integer(3);
    }
    return overview;
}

long long ArchiveReader::countFrames(const ArchivePeriod& period) {
    SqliteStatement& count = statements_->count;
    StatementRun run(count);
    count.bind(1, period.fromMs).bind(2, period.toMs);
    return count.step() ? count.integer(0) : 0;
}

std::vector<ArchivedFrame> ArchiveReader::frames(const ArchivePeriod& period, std::size_t limit, PeriodEndKept kept) {
    SqliteStatement& query = kept == PeriodEndKept::Oldest ? statements_->oldest : statements_->newest;
    StatementRun run(query);
    query.bind(1, period.fromMs).bind(2, period.toMs).bind(3, static_cast<std::int64_t>(limit));
    std::vector<ArchivedFrame> frames;
    while (query.step()) copyFrame(query, frames.emplace_back());
    if (kept == PeriodEndKept::Newest) std::reverse(frames.begin(), frames.end());
    return frames;
}

void ArchiveReader::forEachFrame(const ArchivePeriod& period, const std::function<void(const ArchivedFrame&)>& take) {
    // A statement of its own: the caller may ask for other things on the way.
    SqliteStatement query(archive_.db(),
                          "SELECT id, first_ms, bytes FROM frame WHERE first_ms BETWEEN ? AND ? ORDER BY first_ms, id");
    query.bind(1, period.fromMs).bind(2, period.toMs);
    ArchivedFrame frame;
    while (query.step()) {
        copyFrame(query, frame);
        take(frame);
    }
}

void ArchiveReader::scanFrames(const ArchivePeriod& period,
                               const std::function<void(std::int64_t, std::span<const std::uint8_t>)>& take) {
    SqliteStatement& query = statements_->inFileOrder;
    StatementRun run(query);
    query.bind(1, period.fromMs).bind(2, period.toMs);
    while (query.step()) take(query.integer(0), query.blob(1));
}

std::vector<Reception> ArchiveReader::receptionsOf(std::int64_t frameId) {
    SqliteStatement& query = receptionStatements().receptions;
    StatementRun run(query);
    query.bind(1, frameId);
    std::vector<Reception> receptions;
    while (query.step()) {
        receptions.push_back({query.integer(0), std::string(query.text(1)), std::string(query.text(2))});
    }
    return receptions;
}

ArchivePeriod ArchiveReader::lastPass() {
    SqliteStatement& newest = statements_->newestTime;
    std::int64_t last = 0;
    {
        StatementRun run(newest);
        if (!newest.step() || newest.isNull(0)) return {1, 0};
        last = newest.integer(0);
    }
    // Steps back from frame time to frame time through the time index until
    // the gap to the next earlier frame is longer than a pass allows.
    SqliteStatement& earlier = statements_->earlierTime;
    std::int64_t first = last;
    for (;;) {
        StatementRun run(earlier);
        earlier.bind(1, first);
        if (!earlier.step() || earlier.isNull(0)) break;
        const std::int64_t before = earlier.integer(0);
        if (first - before > PASS_GAP_MS) break;
        first = before;
    }
    return {first, last};
}

ArchivePeriod ArchiveReader::lastSpan(std::int64_t spanMs) {
    SqliteStatement& newest = statements_->newestTime;
    StatementRun run(newest);
    if (!newest.step() || newest.isNull(0)) return {1, 0};
    const std::int64_t last = newest.integer(0);
    return {last - spanMs + 1, last};
}

}  // namespace skarna
