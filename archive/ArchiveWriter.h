#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/FrameBuffer.h"

namespace skarna {

class MissionArchive;
class SqliteStatement;

// What a writer has added to the archive since it was made.
struct ArchiveCounts {
    long long frames = 0;           // frames taken (each with its reception)
    long long newFrames = 0;        // of those, frames whose bytes the archive did not hold
    long long alreadyArchived = 0;  // of those, frames it held already (also from earlier in the same transaction)
    long long newReceptions = 0;    // receptions (frame, time, source, station) not archived before
};

// Adds frames to an archive opened for writing, each with the reception that
// brought it: a frame is stored once by its bytes; every reception is kept
// once; the frame's earliest reception time moves earlier when an earlier
// reception arrives. Writes happen in transactions that the caller ends: a
// capture file is imported in one (commit at its end); a live connection
// commits once a second (commitIfDue), so a crash or power cut loses at most
// the open transaction. Frames are written in batches of BATCH_SIZE, one
// statement per batch, which halves SQLite's work per frame; a new frame's
// row carries its reception, so that it costs no row in the reception table.
class ArchiveWriter {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    static constexpr std::chrono::milliseconds LIVE_COMMIT_INTERVAL{1000};
    static constexpr std::size_t BATCH_SIZE = 64;

    explicit ArchiveWriter(MissionArchive& archive, Clock clock = std::chrono::steady_clock::now);
    // Commits what is open; rolls it back when left by an exception.
    ~ArchiveWriter();
    ArchiveWriter(const ArchiveWriter&) = delete;
    ArchiveWriter& operator=(const ArchiveWriter&) = delete;

    // The frame's 272 bytes, received at timeMs (UTC milliseconds) from the
    // source (a file name, a server address) by the station (empty: the
    // source names none). Opens a transaction when none is open. Throws
    // SqliteError when the archive cannot be written.
    void addFrame(std::span<const std::uint8_t> bytes, std::int64_t timeMs, std::string_view source,
                  std::string_view station);
    // Ends the open transaction, if any, with a commit.
    void commit();
    // For live data: commits when the open transaction has been open for
    // LIVE_COMMIT_INTERVAL or longer. The live loop calls this after every
    // frame and on a timer, so that frames never wait much longer than a
    // second to be committed. True when it committed.
    bool commitIfDue();
    // Ends the open transaction, if any, undoing what it added.
    void rollback();
    bool transactionOpen() const { return open_; }

    // What was added so far; frames of the open transaction count once they
    // are written (at the latest by its commit), and no more once it is
    // rolled back.
    const ArchiveCounts& counts() const { return counts_; }

private:
    struct Pending {
        std::array<std::uint8_t, TELEMETRY_FRAME_SIZE> bytes;
        std::int32_t hash;
        std::int64_t timeMs;
        std::int64_t sourceId;
        std::int64_t stationId;
    };
    // What a frame's row says of its earliest reception.
    struct StoredFirst {
        std::int64_t frameId;
        std::int64_t timeMs;
        std::int64_t sourceId;
        std::int64_t stationId;
    };

    std::int64_t idOf(SqliteStatement& find, SqliteStatement& insert, std::map<std::string, std::int64_t, std::less<>>& known,
                      std::string_view name);
    void begin();
    void flush();
    void insertNewFrames();
    void fileOneByOne(const Pending& frame);
    void addReception(const StoredFirst& first, const Pending& frame);

    MissionArchive& archive_;
    Clock clock_;
    int exceptionsAtStart_ = 0;  // exceptions on their way when the writer was made
    bool open_ = false;
    std::chrono::steady_clock::time_point openedAt_{};
    std::map<std::string, std::int64_t, std::less<>> sources_;
    std::map<std::string, std::int64_t, std::less<>> stations_;
    std::vector<Pending> pending_;
    ArchiveCounts counts_;
    ArchiveCounts committedCounts_;  // as they stood at the last commit
    struct Statements;
    std::unique_ptr<Statements> statements_;
};

}  // namespace skarna
