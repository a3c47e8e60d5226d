/*
 * Prints the report at the end of a run. Reasons for unread files and no-telemetry warnings go to
 * stderr first. Then the per-file summaries, the unread files, the totals and the store counts go
 * to `out`. printStoreSummary needs only the session, so it can be printed without a BatchRun.
 */
#include "app/cli/SummaryPrinter.h"

#include "app/LoadStatus.h"
#include "app/cli/BatchRun.h"
#include "app/cli/NoTelemetryReason.h"

namespace skarna::cli {
namespace {

std::string beaconTime(const TelemetryStore& store, int n) {
    // Beacons are asked for by number from 1 to the count, so with none there is no beacon to ask
    // for.
    if (store.count(ChannelGroup::Beacon) == 0) return "(none)";
    // A frame before the first time frame of a capture, or of a capture without
    // time frames (a live server that sends none), has no time.
    const std::string time = store.beaconAt(n).time.text();
    return time.empty() ? "(no time)" : time;
}

void warnOfEmptyFiles(const BatchRun& run) {
    for (const FileRead& read : run.batch.files) {
        // Only files that opened yet gave no telemetry frame are warned of.
        if (!read.summary.opened() || read.summary.telemetryFrames > 0) continue;
        warnOfNoTelemetry(run.nameOf(read.file.path), read.file.path, read.file.kind);
    }
}

}  // namespace

void warnOfNoTelemetry(const std::string& shownName, const std::string& path, CaptureKind readAs) {
    // shownName goes into the message, while captureLookOf examines the file by its real path.
    std::fprintf(stderr, "skarna-decode: warning: %s: no telemetry frame: %s\n", shownName.c_str(),
                 noTelemetryReason(captureLookOf(path), readAs).c_str());
}

void printSummary(std::FILE* out, const BatchRun& run) {
    for (const LeftOutFile& file : run.leftOut) {
        std::fprintf(stderr, "skarna-decode: cannot read %s: %s\n", file.path.c_str(), file.reason.c_str());
    }
    warnOfEmptyFiles(run);

    // Taken by value, so the shown name can replace the path without changing the batch.
    for (FileRead read : run.batch.files) {
        read.file.path = run.nameOf(read.file.path);
        std::fprintf(out, "%s\n", fileSummaryText(read).c_str());
    }
    for (const LeftOutFile& file : run.leftOut) {
        std::fprintf(out, "%s: cannot read: %s\n", file.path.c_str(), file.reason.c_str());
    }
    // The count of files left out goes into the total line beside the batch's own counts.
    std::fprintf(out, "total: %s\n", totalSummaryText(run.batch, run.leftOut.size()).c_str());
    std::fprintf(out, "files read: %zu of %zu\n", run.filesRead, run.fileCount);
    printStoreSummary(out, *run.session);
}

void printStoreSummary(std::FILE* out, const DecoderSession& session) {
    const TelemetryStore& store = session.core.store;
    const int beacons = store.count(ChannelGroup::Beacon);
    std::fprintf(out, "beacon records: %d\n", beacons);
    std::fprintf(out, "EPS records: %d\n", store.count(ChannelGroup::Eps));
    std::fprintf(out, "OBC records: %d\n", store.count(ChannelGroup::Obc));
    std::fprintf(out, "first beacon time: %s\n", beaconTime(store, 1).c_str());
    std::fprintf(out, "last beacon time: %s\n", beaconTime(store, beacons).c_str());
    std::fprintf(out, "section listing lines: %zu\n", session.core.sectionListing.lines.size());
    std::fprintf(out, "frames not stored: %d\n", store.framesNotStored());
}

}  // namespace skarna::cli
