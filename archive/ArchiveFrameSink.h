#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "intake/TelemetryFrameSink.h"

namespace skarna {

class ArchiveWriter;

// Adds each telemetry frame a reader finds to the archive, with its reception:
// the time its time text names, the source being read (a file's name, a
// server's address) and the station the capture names for it. A frame whose
// time text names no time is counted and left out, since the archive orders
// frames by time. Once the archive cannot be written, the reason is kept and
// the frames that follow are left alone. A live pass may instead let frames
// wait while another program holds the archive (keepFramesWhileHeld): they
// wait here, in the order they came, until writeWaiting() gets them in. Once
// the most that may wait are waiting, later frames are counted as left out
// until the waiting ones are in; those waiting are never dropped.
class ArchiveFrameSink final : public TelemetryFrameSink {
public:
    // Frames that may wait for the archive: some hours of a pass, a few MB.
    static constexpr std::size_t MOST_WAITING = 100000;

    ArchiveFrameSink(ArchiveWriter& writer, std::string source) : writer_(writer), source_(std::move(source)) {}

    void takeFrame(const FoundFrame& frame) override;

    // The source of the frames that follow (a followed file replaced, a
    // connection made again).
    void setSource(std::string source) { source_ = std::move(source); }
    long long framesWithoutTime() const { return withoutTime_; }
    // Why the archive could not be written; empty while it could.
    const std::string& failure() const { return failure_; }

    // A held archive (SQLite's busy) keeps the frames waiting instead of
    // being a failure, up to `most` of them; off by default: an import fails
    // as a whole.
    void keepFramesWhileHeld(bool keep, std::size_t most = MOST_WAITING) {
        keepWhileHeld_ = keep;
        mostWaiting_ = most;
    }
    // Frames that wait for another program to let go of the archive.
    std::size_t waiting() const { return waiting_.size(); }
    // Frames that came while the most that may wait were waiting: not archived.
    long long framesLeftOut() const { return leftOut_; }
    // Adds the waiting frames, oldest first, as far as the archive lets it.
    // True when none waits any more.
    bool writeWaiting();

private:
    struct Reception {
        std::vector<std::uint8_t> bytes;
        std::int64_t millis = 0;
        std::string source;
        std::string station;
    };
    // False when another program holds the archive: nothing was added.
    bool add(const Reception& reception);
    void keep(Reception reception);

    ArchiveWriter& writer_;
    std::string source_;
    long long withoutTime_ = 0;
    std::string failure_;
    std::deque<Reception> waiting_;
    std::size_t mostWaiting_ = MOST_WAITING;
    long long leftOut_ = 0;
    bool keepWhileHeld_ = false;
};

}  // namespace skarna
