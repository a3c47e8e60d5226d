#include "archive/ArchiveReader.h"

#include <algorithm>
#include <cstring>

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

}  // namespace

struct ArchiveReader::Statements {
    explicit Statements(SqliteConnection& db)
        : oldest(db, "SELECT id, first_ms, bytes FROM frame WHERE first_ms BETWEEN ? AND ? ORDER BY first_ms, id LIMIT ?"),
          newest(db, "SELECT id, first_ms, bytes FROM frame WHERE first_ms BETWEEN ? AND ? ORDER BY first_ms DESC, id DESC LIMIT ?"),
          inFileOrder(db, "SELECT first_ms, bytes FROM frame NOT INDEXED WHERE first_ms BETWEEN ? AND ?"),
          count(db, "SELECT count(*) FROM frame WHERE first_ms BETWEEN ? AND ?"),
          receptions(db,
                     "SELECT r.time_ms, s.name, coalesce(t.name, '') FROM reception r JOIN source s ON s.id = r.source_id "
                     "LEFT JOIN station t ON t.id = r.station_id WHERE r.frame_id = ? ORDER BY r.time_ms, s.name"),
          newestTime(db, "SELECT max(first_ms) FROM frame"),
          earlierTime(db, "SELECT max(first_ms) FROM frame WHERE first_ms < ?") {}
    SqliteStatement oldest;
    SqliteStatement newest;
    SqliteStatement inFileOrder;
    SqliteStatement count;
    SqliteStatement receptions;
    SqliteStatement newestTime;
    SqliteStatement earlierTime;
};

ArchiveReader::ArchiveReader(MissionArchive& archive)
    : archive_(archive), statements_(std::make_unique<Statements>(archive.db())) {}

ArchiveReader::~ArchiveReader() = default;

ArchiveOverview ArchiveReader::overview() {
    ArchiveOverview overview;
    SqliteStatement query(archive_.db(),
                          "SELECT (SELECT count(*) FROM frame), (SELECT count(*) FROM reception), "
                          "(SELECT min(first_ms) FROM frame), (SELECT max(first_ms) FROM frame)");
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
    SqliteStatement& query = statements_->receptions;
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
