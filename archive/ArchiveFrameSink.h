#pragma once

#include <string>

#include "intake/TelemetryFrameSink.h"

namespace skarna {

class ArchiveWriter;

// Adds each telemetry frame a reader finds to the archive, with its reception:
// the time its time text names, the source being read (a file's name, a
// server's address) and the station the capture names for it. A frame whose
// time text names no time is counted and left out, since the archive orders
// frames by time. Once the archive cannot be written, the reason is kept and
// the frames that follow are left alone.
class ArchiveFrameSink final : public TelemetryFrameSink {
public:
    ArchiveFrameSink(ArchiveWriter& writer, std::string source) : writer_(writer), source_(std::move(source)) {}

    void takeFrame(const FoundFrame& frame) override;

    // The source of the frames that follow (a followed file replaced, a
    // connection made again).
    void setSource(std::string source) { source_ = std::move(source); }
    long long framesWithoutTime() const { return withoutTime_; }
    // Why the archive could not be written; empty while it could.
    const std::string& failure() const { return failure_; }

private:
    ArchiveWriter& writer_;
    std::string source_;
    long long withoutTime_ = 0;
    std::string failure_;
};

}  // namespace skarna
