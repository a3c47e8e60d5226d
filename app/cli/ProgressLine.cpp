/*
 * Keeps the batch progress line on stderr. batchProgress records which file is being read and
 * shows the line, or clears it once the file number passes the count. runPendingEvents redraws the
 * line between files.
 */
#include "app/cli/ProgressLine.h"

#include <cstdio>
#include <unistd.h>

#include "core/TelemetryStore.h"

namespace skarna::cli {

ProgressLine::ProgressLine(const TelemetryStore& store) : store_(store), enabled_(::isatty(STDERR_FILENO) == 1) {}

void ProgressLine::batchProgress(const BatchProgress& progress) {
    fileNumber_ = progress.fileNumber;
    fileCount_ = progress.fileCount;
    if (progress.fileNumber > progress.fileCount) {
        clear();
    } else {
        show();
    }
}

void ProgressLine::show() {
    if (!enabled_) return;
    const auto now = Clock::now();
    if (now - started_ < std::chrono::milliseconds(500)) return;
    if (shown_ && now - lastShown_ < std::chrono::milliseconds(100)) return;
    // Beacons plus frames not stored: 40 beacons and 2 unstored frames show as "42 frames".
    const long long frames = store_.count(ChannelGroup::Beacon) + store_.framesNotStored();
    std::fprintf(stderr, "\rreading file %zu of %zu, %lld frames\033[K", fileNumber_, fileCount_, frames);
    std::fflush(stderr);
    shown_ = true;
    lastShown_ = now;
}

void ProgressLine::clear() {
    if (!shown_) return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    shown_ = false;
}

}  // namespace skarna::cli
