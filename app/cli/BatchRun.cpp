/*
 * Loads the command line's capture files into one DecoderSession and applies the --show requests.
 * runBatch first splits the FILEs into readable paths and leftOut entries by trying to open each
 * one. It then builds the session, swaps its event pump for a progress line while loadCaptureFiles
 * runs, restores the pump and counts the files that were opened. Standard input is handled by the
 * path it was read through and renamed to STANDARD_INPUT_NAME wherever a message or the report
 * names it.
 */
#include "app/cli/BatchRun.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/OpenCommands.h"
#include "app/cli/CommandLineSession.h"
#include "app/cli/ProgressLine.h"
#include "app/cli/StandardInput.h"
#include "viewer/ChannelCatalogue.h"
#include "viewer/RecordBrowser.h"

namespace skarna::cli {
namespace {

// The reason a capture file cannot be read, or none. Opened without
// waiting: a FIFO without a writer would hold the open up for good.
std::optional<std::string> unreadable(const std::string& path) {
    // O_NOCTTY keeps a terminal path from becoming the controlling terminal, and O_CLOEXEC keeps
    // the descriptor out of child processes.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return std::string(std::strerror(errno));
    struct stat info {};
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    ::close(fd);
    // A directory can open read-only, so fstat catches it here; if fstat itself failed, info stays
    // zeroed and the reason given is "not a regular file".
    if (!regular) return std::string(S_ISDIR(info.st_mode) ? "Is a directory" : "not a regular file");
    return std::nullopt;
}

}  // namespace

void showRecordOf(DecoderSession& session, const Show& show) {
    session.view.panel.rows[static_cast<std::size_t>(show.channel)].chosen = true;
    const Viewer viewer = session.viewer();
    selectChannel(viewer, show.channel);
    ScrollBarState& scroll = session.view.HScroll1;
    // An empty range (maximum below minimum) leaves the position alone; otherwise, for example,
    // record 500 on a 1 to 120 bar becomes 120.
    if (scroll.maximum >= scroll.minimum) scroll.position = std::clamp(show.position, scroll.minimum, scroll.maximum);
    onScroll(viewer);
}

std::string BatchRun::nameOf(const std::string& path) const {
    return !standardInputPath.empty() && path == standardInputPath ? STANDARD_INPUT_NAME : path;
}

BatchRun runBatch(const Options& options, const std::string& standardInputPath) {
    BatchRun run;
    run.fileCount = options.files.size();
    run.standardInputPath = standardInputPath;
    const std::vector<std::string> readable = readableFiles(options.files, run);

    run.session = std::make_unique<DecoderSession>();
    DecoderSession& session = *run.session;
    setUpCommandLineSession(session, options);
    applyCatalogue(session.view.panel);
    ProgressLine progress(session.core.store);
    EventPump* const quiet = session.platform.events;
    // events points at the local progress only during the load and is restored before progress
    // goes out of scope.
    session.platform.events = &progress;
    const auto batch = loadCaptureFiles(session, batchFilesOf(readable, options.kind),
                                        [&progress](const BatchProgress& p) { progress.batchProgress(p); });
    session.platform.events = quiet;  // the progress line ends with the batch
    // A failed load leaves run.batch default, so filesRead comes out as zero.
    if (batch) run.batch = *batch;
    run.filesRead = static_cast<std::size_t>(std::count_if(
        run.batch.files.begin(), run.batch.files.end(), [](const FileRead& read) { return read.summary.opened(); }));
    // The report names standard input as the capture it was read from.
    if (!standardInputPath.empty() && session.inputPath == standardInputPath) session.inputPath = STANDARD_INPUT_NAME;

    applyShows(session, options.shows);
    return run;
}

std::vector<std::string> readableFiles(const std::vector<std::string>& files, BatchRun& run) {
    std::vector<std::string> readable;
    for (const std::string& file : files) {
        // "-" is checked through the path standard input was read by, and a failure is recorded
        // under the standard input name by nameOf.
        const std::string path = file == STANDARD_STREAM ? run.standardInputPath : file;
        if (const auto reason = unreadable(path)) {
            run.leftOut.push_back({run.nameOf(path), *reason});
        } else {
            readable.push_back(path);
        }
    }
    return readable;
}

void applyShows(DecoderSession& session, const std::vector<Show>& shows) {
    for (const Show& show : shows) showRecordOf(session, show);
}

}  // namespace skarna::cli
