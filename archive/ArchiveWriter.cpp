#include "archive/ArchiveWriter.h"

#include <algorithm>

#include "archive/FrameHash.h"
#include "archive/MissionArchive.h"
#include "archive/SqliteConnection.h"

namespace skarna {

// A reception without a station keeps station 0, which names none.
constexpr std::int64_t NO_STATION = 0;

struct ArchiveWriter::Statements {
    explicit Statements(SqliteConnection& db)
        : findFrame(db, "SELECT id, first_ms, bytes FROM frame WHERE hash = ?"),
          insertFrame(db, "INSERT OR IGNORE INTO frame (hash, first_ms, bytes) VALUES (?, ?, ?)"),
          moveFirstTime(db, "UPDATE frame SET first_ms = ? WHERE id = ?"),
          insertReception(db, "INSERT OR IGNORE INTO reception (frame_id, time_ms, source_id, station_id) VALUES (?, ?, ?, ?)"),
          findSource(db, "SELECT id FROM source WHERE name = ?"),
          insertSource(db, "INSERT INTO source (name) VALUES (?)"),
          findStation(db, "SELECT id FROM station WHERE name = ?"),
          insertStation(db, "INSERT INTO station (name) VALUES (?)") {}
    SqliteStatement findFrame;
    SqliteStatement insertFrame;
    SqliteStatement moveFirstTime;
    SqliteStatement insertReception;
    SqliteStatement findSource;
    SqliteStatement insertSource;
    SqliteStatement findStation;
    SqliteStatement insertStation;
};

ArchiveWriter::ArchiveWriter(MissionArchive& archive, Clock clock)
    : archive_(archive), clock_(std::move(clock)), statements_(std::make_unique<Statements>(archive.db())) {}

ArchiveWriter::~ArchiveWriter() {
    try {
        commit();
    } catch (const SqliteError&) {
        // Nothing more can be done here; the open transaction is rolled back
        // when the connection closes, and the archive stays as last committed.
    }
}

void ArchiveWriter::begin() {
    // IMMEDIATE: the write lock is taken now, so a second writer waits here
    // instead of failing half-way.
    archive_.db().execute("BEGIN IMMEDIATE");
    open_ = true;
    openedAt_ = clock_();
}

void ArchiveWriter::commit() {
    if (!open_) return;
    open_ = false;
    try {
        archive_.db().execute("COMMIT");
    } catch (const SqliteError&) {
        // A commit that fails leaves the transaction open: end it, and forget
        // the names it may have added.
        open_ = true;
        rollback();
        throw;
    }
}

void ArchiveWriter::rollback() {
    if (!open_) return;
    open_ = false;
    sqlite3_exec(archive_.db().handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    // Names added in the transaction are gone with it.
    sources_.clear();
    stations_.clear();
}

bool ArchiveWriter::commitIfDue() {
    if (!open_ || clock_() - openedAt_ < LIVE_COMMIT_INTERVAL) return false;
    commit();
    return true;
}

std::int64_t ArchiveWriter::idOf(SqliteStatement& find, SqliteStatement& insert,
                                 std::map<std::string, std::int64_t, std::less<>>& known, std::string_view name) {
    if (const auto found = known.find(name); found != known.end()) return found->second;
    std::int64_t id = 0;
    {
        StatementRun run(find);
        find.bind(1, name);
        if (find.step()) id = find.integer(0);
    }
    if (id == 0) {
        StatementRun run(insert);
        insert.bind(1, name);
        insert.step();
        id = sqlite3_last_insert_rowid(archive_.db().handle());
    }
    known.emplace(std::string(name), id);
    return id;
}

FrameAddition ArchiveWriter::addFrame(std::span<const std::uint8_t> bytes, std::int64_t timeMs, std::string_view source,
                                      std::string_view station) {
    if (!open_) begin();
    Statements& s = *statements_;
    const std::int64_t sourceId = idOf(s.findSource, s.insertSource, sources_, source);
    const std::int64_t stationId =
        station.empty() ? NO_STATION : idOf(s.findStation, s.insertStation, stations_, station);

    FrameAddition addition;
    std::int64_t frameId = 0;
    // A frame goes under its hash; when another frame holds that key, under
    // the next free one (keys are never given up, so the chain never breaks).
    // Most frames are new: the insert comes first and is the only step for them.
    for (std::int64_t key = frameHash(bytes);; ++key) {
        {
            StatementRun run(s.insertFrame);
            s.insertFrame.bind(1, key).bind(2, timeMs).bindBlob(3, bytes);
            s.insertFrame.step();
        }
        if (sqlite3_changes(archive_.db().handle()) > 0) {
            frameId = sqlite3_last_insert_rowid(archive_.db().handle());
            addition.newFrame = true;
            break;
        }
        StatementRun run(s.findFrame);
        s.findFrame.bind(1, key);
        if (!s.findFrame.step()) throw SqliteError(SQLITE_CORRUPT, "a frame key was refused but is not in the archive");
        const auto stored = s.findFrame.blob(2);
        if (std::equal(stored.begin(), stored.end(), bytes.begin(), bytes.end())) {
            frameId = s.findFrame.integer(0);
            if (timeMs < s.findFrame.integer(1)) {
                StatementRun move(s.moveFirstTime);
                s.moveFirstTime.bind(1, timeMs).bind(2, frameId);
                s.moveFirstTime.step();
            }
            break;
        }
    }
    {
        StatementRun run(s.insertReception);
        s.insertReception.bind(1, frameId).bind(2, timeMs).bind(3, sourceId).bind(4, stationId);
        s.insertReception.step();
        addition.newReception = sqlite3_changes(archive_.db().handle()) > 0;
    }
    return addition;
}

}  // namespace skarna
