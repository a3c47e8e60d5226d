#include "archive/ArchiveWriter.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include "archive/FrameHash.h"
#include "archive/MissionArchive.h"
#include "archive/SqliteConnection.h"

namespace skarna {
namespace {

// A reception without a station keeps station 0, which names none.
constexpr std::int64_t NO_STATION = 0;
// A frame row whose source is 0 holds no reception (a frame archived by
// version 1 whose receptions named none at its earliest time).
constexpr std::int64_t NO_SOURCE = 0;

// "INSERT ... VALUES (?, ?, ?), (?, ?, ?) ..." for `rows` rows of `row`.
std::string manyRows(const char* head, const char* row, std::size_t rows, const char* tail = "") {
    std::string sql = head;
    for (std::size_t k = 0; k < rows; ++k) sql += (k == 0 ? " " : ", ") + std::string(row);
    return sql + tail;
}

}  // namespace

struct ArchiveWriter::Statements {
    explicit Statements(SqliteConnection& db)
        : insertBatch(db, manyRows("INSERT OR IGNORE INTO frame (hash, first_ms, bytes, source_id, station_id) VALUES",
                                   "(?, ?, ?, ?, ?)", BATCH_SIZE)
                              .c_str()),
          newestKeys(db, "SELECT hash FROM frame ORDER BY id DESC LIMIT ?"),
          insertFrame(db, "INSERT OR IGNORE INTO frame (hash, first_ms, bytes, source_id, station_id) VALUES (?, ?, ?, ?, ?)"),
          findFrame(db, "SELECT id, first_ms, source_id, station_id, bytes FROM frame WHERE hash = ?"),
          moveFirstReception(db, "UPDATE frame SET first_ms = ?, source_id = ?, station_id = ? WHERE id = ?"),
          insertReception(db, "INSERT OR IGNORE INTO reception (frame_id, time_ms, source_id, station_id) VALUES (?, ?, ?, ?)"),
          findSource(db, "SELECT id FROM source WHERE name = ?"),
          insertSource(db, "INSERT INTO source (name) VALUES (?)"),
          findStation(db, "SELECT id FROM station WHERE name = ?"),
          insertStation(db, "INSERT INTO station (name) VALUES (?)") {}
    SqliteStatement insertBatch;
    SqliteStatement newestKeys;
    SqliteStatement insertFrame;
    SqliteStatement findFrame;
    SqliteStatement moveFirstReception;
    SqliteStatement insertReception;
    SqliteStatement findSource;
    SqliteStatement insertSource;
    SqliteStatement findStation;
    SqliteStatement insertStation;
};

ArchiveWriter::ArchiveWriter(MissionArchive& archive, Clock clock)
    : archive_(archive),
      clock_(std::move(clock)),
      exceptionsAtStart_(std::uncaught_exceptions()),
      statements_(std::make_unique<Statements>(archive.db())) {
    pending_.reserve(BATCH_SIZE);
}

ArchiveWriter::~ArchiveWriter() {
    try {
        // Left because something failed (out of memory, a read error thrown
        // through): what was added since the last commit is undone, never
        // committed half.
        if (std::uncaught_exceptions() > exceptionsAtStart_) rollback();
        else commit();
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
    try {
        flush();
        archive_.db().execute("COMMIT");
        open_ = false;
        committedCounts_ = counts_;
    } catch (const SqliteError&) {
        // A failing write or commit leaves the transaction open: end it.
        rollback();
        throw;
    }
}

void ArchiveWriter::rollback() {
    pending_.clear();
    if (!open_) return;
    open_ = false;
    sqlite3_exec(archive_.db().handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    // What the transaction added is gone, and so is its count.
    counts_ = committedCounts_;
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

void ArchiveWriter::addFrame(std::span<const std::uint8_t> bytes, std::int64_t timeMs, std::string_view source,
                             std::string_view station) {
    if (!open_) begin();
    Statements& s = *statements_;
    Pending frame{};
    std::copy_n(bytes.begin(), std::min(bytes.size(), frame.bytes.size()), frame.bytes.begin());
    frame.hash = frameHash(frame.bytes);
    frame.timeMs = timeMs;
    frame.sourceId = idOf(s.findSource, s.insertSource, sources_, source);
    frame.stationId = station.empty() ? NO_STATION : idOf(s.findStation, s.insertStation, stations_, station);
    pending_.push_back(frame);
    if (pending_.size() == BATCH_SIZE) flush();
}

void ArchiveWriter::flush() {
    if (pending_.empty()) return;
    counts_.frames += static_cast<long long>(pending_.size());
    if (pending_.size() == BATCH_SIZE) {
        insertNewFrames();
    } else {
        for (Pending& frame : pending_) fileOneByOne(frame);
    }
    pending_.clear();
}

// Most frames are new: one statement inserts the batch, each row with the
// reception that brought it, and SQLite numbers the rows after the newest
// one (appending to the table costs no search, where a number of our own
// would be looked up). When it inserted fewer rows than the batch holds, the
// newest rows' keys tell which: rows are inserted in the batch's order, and
// of the frames sharing a key only the first can have been inserted (a key
// taken before the batch refuses them all). The others (held already, a
// repeat within the batch, or another frame holds their key) are filed one
// by one.
void ArchiveWriter::insertNewFrames() {
    SqliteStatement& insert = statements_->insertBatch;
    {
        StatementRun run(insert);
        int index = 1;
        for (const Pending& frame : pending_) {
            insert.bind(index, std::int64_t{frame.hash}).bind(index + 1, frame.timeMs).bindBlob(index + 2, frame.bytes);
            insert.bind(index + 3, frame.sourceId).bind(index + 4, frame.stationId);
            index += 5;
        }
        insert.step();
    }
    const auto inserted = static_cast<std::size_t>(sqlite3_changes(archive_.db().handle()));
    counts_.newFrames += static_cast<long long>(inserted);
    counts_.newReceptions += static_cast<long long>(inserted);
    if (inserted == pending_.size()) return;

    std::vector<std::int64_t> keys;  // of the inserted rows, in the batch's order
    {
        SqliteStatement& newest = statements_->newestKeys;
        StatementRun run(newest);
        newest.bind(1, static_cast<std::int64_t>(inserted));
        while (newest.step()) keys.push_back(newest.integer(0));
    }
    std::reverse(keys.begin(), keys.end());
    auto next = keys.begin();
    for (const Pending& frame : pending_) {
        if (next != keys.end() && *next == frame.hash) {
            ++next;
        } else {
            fileOneByOne(frame);
        }
    }
}

// A frame goes under its hash; when another frame holds that key, under the
// next free one (keys are never given up, so the chain never breaks).
void ArchiveWriter::fileOneByOne(const Pending& frame) {
    Statements& s = *statements_;
    for (std::int64_t key = frame.hash;; ++key) {
        {
            StatementRun run(s.insertFrame);
            s.insertFrame.bind(1, key).bind(2, frame.timeMs).bindBlob(3, frame.bytes);
            s.insertFrame.bind(4, frame.sourceId).bind(5, frame.stationId);
            s.insertFrame.step();
        }
        if (sqlite3_changes(archive_.db().handle()) > 0) {
            ++counts_.newFrames;
            ++counts_.newReceptions;
            return;
        }
        StatementRun run(s.findFrame);
        s.findFrame.bind(1, key);
        if (!s.findFrame.step()) throw SqliteError(SQLITE_CORRUPT, "a frame key was refused but is not in the archive");
        const auto stored = s.findFrame.blob(4);
        if (std::equal(stored.begin(), stored.end(), frame.bytes.begin(), frame.bytes.end())) {
            ++counts_.alreadyArchived;
            const StoredFirst first{s.findFrame.integer(0), s.findFrame.integer(1), s.findFrame.integer(2),
                                    s.findFrame.integer(3)};
            s.findFrame.reset();
            addReception(first, frame);
            return;
        }
    }
}

// The frame's row holds its earliest reception; the reception table holds
// the others. An earlier reception takes the row's place and the one it held
// moves to the table; any other is added to the table unless it is there.
void ArchiveWriter::addReception(const StoredFirst& first, const Pending& frame) {
    Statements& s = *statements_;
    sqlite3* db = archive_.db().handle();
    const bool rowHolds = first.sourceId != NO_SOURCE;
    if (rowHolds && frame.timeMs == first.timeMs && frame.sourceId == first.sourceId && frame.stationId == first.stationId) return;
    if (frame.timeMs < first.timeMs) {
        {
            StatementRun run(s.moveFirstReception);
            s.moveFirstReception.bind(1, frame.timeMs).bind(2, frame.sourceId).bind(3, frame.stationId).bind(4, first.frameId);
            s.moveFirstReception.step();
        }
        ++counts_.newReceptions;
        if (!rowHolds) return;
        StatementRun run(s.insertReception);
        s.insertReception.bind(1, first.frameId).bind(2, first.timeMs).bind(3, first.sourceId).bind(4, first.stationId);
        s.insertReception.step();
        return;
    }
    StatementRun run(s.insertReception);
    s.insertReception.bind(1, first.frameId).bind(2, frame.timeMs).bind(3, frame.sourceId).bind(4, frame.stationId);
    s.insertReception.step();
    counts_.newReceptions += sqlite3_changes(db);
}

}  // namespace skarna
