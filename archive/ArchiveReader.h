#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "archive/ArchivePeriod.h"
#include "core/FrameBuffer.h"

namespace skarna {

class MissionArchive;

// One archived frame: its bytes and the time of its earliest reception.
struct ArchivedFrame {
    std::int64_t id = 0;
    std::int64_t firstMs = 0;
    std::array<std::uint8_t, TELEMETRY_FRAME_SIZE> bytes{};
};

// One reception of a frame.
struct Reception {
    std::int64_t timeMs = 0;
    std::string source;
    std::string station;  // empty: the source names none
};

// What the archive holds, in short.
struct ArchiveOverview {
    long long frames = 0;
    long long receptions = 0;
    std::int64_t firstMs = 0;  // the earliest reception of the oldest frame (0 with no frames)
    std::int64_t lastMs = 0;   // that of the newest frame
};

// While it lives, the reads of the archive (by any reader of it) see it as it
// stood at the first of them, whatever a writer commits meanwhile: a count
// and the frames it counted then agree.
class ArchiveSnapshot {
public:
    explicit ArchiveSnapshot(MissionArchive& archive);
    ~ArchiveSnapshot();
    ArchiveSnapshot(const ArchiveSnapshot&) = delete;
    ArchiveSnapshot& operator=(const ArchiveSnapshot&) = delete;

private:
    MissionArchive& archive_;
    bool begun_ = false;
};

// Which frames of a period a list takes when the period holds more than it may.
enum class PeriodEndKept { Oldest, Newest };

// Reads an archive: frames in the order of their earliest reception (frames
// received at the same millisecond in the order they were archived), their
// receptions, and the periods the window offers. Reading never writes.
class ArchiveReader {
public:
    explicit ArchiveReader(MissionArchive& archive);
    ~ArchiveReader();
    ArchiveReader(const ArchiveReader&) = delete;
    ArchiveReader& operator=(const ArchiveReader&) = delete;

    MissionArchive& archive() const { return archive_; }

    ArchiveOverview overview();
    long long countFrames(const ArchivePeriod& period);
    // At most `limit` frames of the period, oldest first: the oldest ones of
    // the period or its newest ones.
    std::vector<ArchivedFrame> frames(const ArchivePeriod& period, std::size_t limit, PeriodEndKept kept);
    // Every frame of the period, oldest first, one at a time (the frame passed
    // is valid during the call only).
    void forEachFrame(const ArchivePeriod& period, const std::function<void(const ArchivedFrame&)>& take);
    // Every frame of the period in the order they lie in the file, which is
    // fastest when the order does not matter (a chart's columns): the time and
    // the bytes, valid during the call only.
    void scanFrames(const ArchivePeriod& period,
                    const std::function<void(std::int64_t firstMs, std::span<const std::uint8_t> bytes)>& take);
    // The receptions of a frame, earliest first.
    std::vector<Reception> receptionsOf(std::int64_t frameId);

    // The newest run of frames in which no two neighbours lie more than
    // PASS_GAP_MS apart; an empty period when the archive is empty.
    ArchivePeriod lastPass();
    // The last `spanMs` up to the newest frame (the last day, the last 30 days).
    ArchivePeriod lastSpan(std::int64_t spanMs);

private:
    struct Statements;
    struct ReceptionStatements;
    ReceptionStatements& receptionStatements();

    MissionArchive& archive_;
    std::unique_ptr<Statements> statements_;
    std::unique_ptr<ReceptionStatements> receptionStatements_;
};

}  // namespace skarna
