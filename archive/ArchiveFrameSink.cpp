#include "archive/ArchiveFrameSink.h"

#include <string>
#include <utility>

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
    Reception reception{{frame.bytes.begin(), frame.bytes.end()}, *millis, source_, std::string(frame.station)};
    // Behind frames that wait, a frame waits too: the archive gets them in the order they came.
    if (!waiting_.empty() || !add(reception)) keep(std::move(reception));
}

bool ArchiveFrameSink::add(const Reception& reception) {
    try {
        writer_.addFrame(reception.bytes, reception.millis, reception.source, reception.station);
    } catch (const SqliteError& error) {
        const int code = error.code() & 0xFF;
        // Only a transaction that could not begin left nothing half-written behind.
        if (keepWhileHeld_ && (code == SQLITE_BUSY || code == SQLITE_LOCKED) && !writer_.transactionOpen()) return false;
        failure_ = error.what();
    }
    return true;
}

void ArchiveFrameSink::keep(Reception reception) {
    if (waiting_.size() >= mostWaiting_) {
        ++leftOut_;
        return;
    }
    waiting_.push_back(std::move(reception));
}

bool ArchiveFrameSink::writeWaiting() {
    while (!waiting_.empty() && failure_.empty()) {
        if (!add(waiting_.front())) return false;
        waiting_.pop_front();
    }
    waiting_.clear();  // after a failure, they are not written
    return true;
}

}  // namespace skarna
