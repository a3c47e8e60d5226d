/*
 * Turns each decoded frame of a live pass into a CSV line and a monitor line. startCsv creates the
 * export; until then, frameDecoded writes only the monitor line. After startCsv, each frameDecoded
 * appends the lines of newly stored records, sync makes them durable after each piece, and
 * finishCsv closes the export when the pass ends. A CSV failure is said on stderr once, guarded by
 * csvFailureSaid_, and the pass goes on.
 */
#include "app/cli/LiveOutputs.h"

#include <cerrno>
#include <cstring>

#include "app/DecoderSession.h"
#include "app/LiveFrameText.h"

namespace skarna::cli {

LiveOutputs::LiveOutputs(DecoderSession& session, std::FILE* monitor) : session_(session), monitor_(monitor) {}

bool LiveOutputs::startCsv(const std::string& path) {
    csv_ = std::make_unique<GrowingCsvExport>(path, session_.view.panel, session_.exportEncoding);
    // Writes a line for each record already in the store, so that later calls from frameDecoded
    // add only the records stored after it.
    csv_->writeNewLines(session_.core.store, session_.display.decimalSeparator);
    csv_->sync();
    if (!csv_->failed()) return true;
    // Nothing has been decoded yet: the pass does not start without its export.
    csvFailureSaid_ = true;
    std::fprintf(stderr, "skarna-decode: cannot write %s: %s\n", csv_->path().c_str(), csv_->failureReason().c_str());
    return false;
}

void LiveOutputs::sync() {
    if (csv_ && !csv_->sync()) reportCsvFailure();
}

bool LiveOutputs::finishCsv(std::FILE* out) {
    if (!csv_) return true;
    const bool written = csv_->close();
    // An export that is written but empty fails only when it goes to a regular file; an empty one
    // going anywhere else still counts as written.
    if (written && csv_->linesWritten() == 0 && csv_->writesARegularFile()) {
        // As an export written at once: no records, nothing written.
        std::fprintf(stderr, "skarna-decode: cannot write %s: nothing to write, no records are loaded\n", csv_->path().c_str());
        return false;
    }
    if (written) {
        std::fprintf(out, "%s has been written (%d records)\n", csv_->path().c_str(), csv_->linesWritten());
    } else {
        reportCsvFailure();
    }
    return written;
}

void LiveOutputs::reportCsvFailure() {
    // startCsv also sets this flag, so a failure is said once and not again on every frame or sync
    // that follows.
    if (csvFailureSaid_) return;
    csvFailureSaid_ = true;
    std::fprintf(stderr, "skarna-decode: cannot write %s: %s (the file holds %d records; the pass goes on for the report)\n",
                 csv_->path().c_str(), csv_->failureReason().c_str(), csv_->linesWritten());
}

void LiveOutputs::frameDecoded(const LiveFrame& frame) {
    if (csv_) {
        csv_->writeNewLines(session_.core.store, session_.display.decimalSeparator);
        if (csv_->failed()) reportCsvFailure();
    }
    if (!monitor_) return;
    const std::string line = liveFrameText(session_.core.store, frame, session_.display.decimalSeparator);
    if (std::fprintf(monitor_, "%s\n", line.c_str()) < 0 || std::fflush(monitor_) != 0) {
        // A monitor nobody reads any more (a closed pipe) does not end the pass.
        std::fprintf(stderr, "skarna-decode: cannot write the line of a frame: %s; no more lines are printed\n",
                     std::strerror(errno));
        // From here on, frameDecoded returns before building the line, just as it does with
        // --quiet.
        monitor_ = nullptr;
    }
}

void LiveOutputs::storeFull() {
    std::fprintf(stderr,
                 "skarna-decode: the store is full (%d beacon records): later frames are counted as not stored, "
                 "are not decoded and get no line in the CSV export\n",
                 CAPACITY);
}

}  // namespace skarna::cli
