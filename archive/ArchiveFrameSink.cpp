#include "archive/ArchiveFrameSink.h"

#include "archive/ArchiveWriter.h"
#include "archive/ReceptionTime.h"
#include "archive/SqliteConnection.h"

namespace skarna {

void ArchiveFrameSink::takeFrame(const FoundFrame& frame) {
    if (!failure_.empty()) return;
    const auto millis = frame.timeMillis ? receptionMillis(*frame.timeMillis) : receptionMillis(frame.frameTime);
    if (!millis) {
        ++withoutTime_;
        return;
    }
    try {
        writer_.addFrame(frame.bytes, *millis, source_, frame.station);
    } catch (const SqliteError& error) {
        failure_ = error.what();
    }
}

}  // namespace skarna
