#include "app/cli/LiveRun.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <poll.h>
#include <string>

#include "app/CaptureFollower.h"
#include "app/DecoderSession.h"
#include "app/LivePass.h"
#include "app/LoadStatus.h"
#include "app/OpenCommands.h"
#include "app/ReconnectDelay.h"
#include "app/cli/BatchRun.h"
#include "app/cli/CommandLineOptions.h"
#include "app/cli/CommandLineSession.h"
#include "app/cli/ExitStatus.h"
#include "app/cli/LiveArchive.h"
#include "app/cli/LiveOutputs.h"
#include "app/cli/NoTelemetryReason.h"
#include "app/cli/OutputWriter.h"
#include "app/cli/ServerConnection.h"
#include "app/cli/StopSignals.h"
#include "app/cli/SummaryPrinter.h"
#include "app/cli/UsageChecks.h"
#include "archive/ArchiveImport.h"
#include "viewer/ChannelCatalogue.h"

namespace skarna::cli {
namespace {

// How long one address of a server is given to take a connection.
constexpr std::chrono::seconds CONNECT_TIMEOUT{10};
// How often a followed file is looked at for new bytes, a replacement or a cut.
constexpr std::chrono::milliseconds FOLLOW_INTERVAL{100};
// How much of a followed file is read before a stop is looked for.
constexpr std::size_t FOLLOW_PART = 16 << 20;

// Waits for the time given, or until a stop is asked; false when it was.
bool waitUnlessStopped(const StopSignals& signals, std::chrono::milliseconds time) {
    pollfd stop{signals.fd(), POLLIN, 0};
    const auto end = std::chrono::steady_clock::now() + time;
    while (!signals.stopAsked()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) return true;
        ::poll(&stop, 1, static_cast<int>(left.count()));
    }
    return false;
}

// What a live pass of the command line is made of, for both kinds of source.
struct LiveRun {
    explicit LiveRun(const Options& options)
        : options(options),
          // An output on standard output is all that goes there; lines and summary go to stderr.
          out(writesToStandardOutput(options.csv) || writesToStandardOutput(options.tlm) ? stderr : stdout),
          session(std::make_unique<DecoderSession>()),
          outputs(*session, options.quiet ? nullptr : out),
          pass(*session, outputs) {
        setUpCommandLineSession(*session, options);
        applyCatalogue(session->view.panel);
        // A closed pipe on the monitor is a failed write, not the end of the program.
        std::signal(SIGPIPE, SIG_IGN);
    }

    // Bytes of the source, decoded; what they stored is made durable before
    // the next bytes are read.
    void take(std::string_view bytes) {
        pass.push(bytes);
        outputs.sync();
        archive.commitIfDue();
    }

    // --archive: false when it was asked for and cannot be opened.
    bool openArchive() { return !options.archive || archive.open(*options.archive, pass); }

    // Says how the pass ended, shows the records asked for and writes the report.
    bool finish() {
        if (signals.stopAsked()) std::fprintf(stderr, "skarna-decode: %s: the pass ends\n", signals.signalName());
        pass.finish();
        applyShows(*session, options.shows);
        std::fflush(nullptr);
        bool written = outputs.finishCsv(out);
        if (options.tlm.wanted) written = writeReport(out, options.tlm, *session) && written;
        return archive.finish(out, signals) && written;
    }

    // A source ended: says so when it ended in the middle of a frame.
    void endSource() {
        const LivePass::EndedSource ended = pass.endSource();
        if (ended.endedInAFrame) std::fprintf(stderr, "skarna-decode: %s\n", endedInAFrameText(ended.read.file.path).c_str());
    }

    const Options& options;
    std::FILE* const out;
    StopSignals signals;
    std::unique_ptr<DecoderSession> session;
    LiveOutputs outputs;
    LivePass pass;
    LiveArchive archive;
};

}  // namespace

int runConnect(const Options& options) {
    LiveRun run(options);
    const ServerAddress& server = *options.connect;
    const std::string name = server.text();
    run.pass.start();
    if (!run.openArchive()) return EXIT_FAILED;

    ReconnectDelay delay;
    ServerConnection connection;
    int connections = 0;
    bool csvStarted = false;
    bool outputFailed = false;
    const auto retry = [&] {
        if (!options.reconnect || run.signals.stopAsked()) return false;
        const auto wait = delay.next();
        std::fprintf(stderr, "skarna-decode: connecting again in %lld s\n", static_cast<long long>(wait.count()));
        return waitUnlessStopped(run.signals, wait);
    };
    while (!run.signals.stopAsked()) {
        std::fprintf(stderr, "skarna-decode: connecting to %s\n", name.c_str());
        const auto attempt = connection.connect(server, run.signals.fd(), CONNECT_TIMEOUT);
        if (attempt.stopped) break;
        if (!attempt.connected()) {
            std::fprintf(stderr, "skarna-decode: cannot connect to %s: %s\n", name.c_str(), attempt.failure.c_str());
            if (retry()) continue;
            break;
        }
        ++connections;
        delay.reset();
        std::fprintf(stderr, "skarna-decode: connected to %s\n", name.c_str());
        // The export is started by the first connection, so that a server
        // that is down leaves an earlier file of that name as it was.
        run.archive.beginSource(name);
        run.pass.beginSource(name, CaptureKind::Kiss, LivePass::Source::Server);
        if (!csvStarted && options.csv.wanted) {
            csvStarted = true;
            if (!run.outputs.startCsv(*exportPathOf(options.csv))) {
                outputFailed = true;
                break;
            }
        }
        const auto ending = connection.readAll(
            run.signals.fd(), [&run](std::string_view bytes) { run.take(bytes); }, ServerConnection::DEFAULT_PIECE_SIZE,
            [&run] { run.archive.commitIfDue(); });
        connection.close();
        run.endSource();
        if (ending.end == ServerConnection::End::Stopped) break;
        if (ending.end == ServerConnection::End::Lost) {
            std::fprintf(stderr, "skarna-decode: the connection to %s was lost: %s\n", name.c_str(), ending.reason.c_str());
        } else {
            std::fprintf(stderr, "skarna-decode: %s closed the connection\n", name.c_str());
        }
        if (!retry()) break;
    }
    if (run.pass.inSource()) run.endSource();

    if (connections == 0 || outputFailed) {
        if (connections == 0) std::fprintf(stderr, "skarna-decode: no connection to %s was made: nothing written\n", name.c_str());
        run.outputs.finishCsv(run.out);
        run.archive.finish(run.out, run.signals);
        return EXIT_FAILED;
    }
    const bool written = run.finish();
    for (const FileRead& read : run.pass.sources().files) std::fprintf(run.out, "%s\n", fileSummaryText(read).c_str());
    const ReadSummary& total = run.pass.sources().total;
    std::fprintf(run.out, "total: %d %s, %s telemetry frames, %s damaged\n", connections,
                 connections == 1 ? "connection" : "connections", groupedCount(total.telemetryFrames).c_str(),
                 groupedCount(total.damagedFrames()).c_str());
    printStoreSummary(run.out, *run.session);
    return written ? EXIT_DONE : EXIT_FAILED;
}

int runFollow(const Options& options) {
    LiveRun run(options);
    const std::string followed = options.files.back();
    const CaptureKind kind = options.kind.value_or(captureKindOf(followed));

    if (!run.openArchive()) return EXIT_FAILED;
    // The files before the last one are read as one batch, as without --follow.
    BatchRun earlier;
    const std::vector<std::string> others(options.files.begin(), options.files.end() - 1);
    earlier.fileCount = others.size();
    const std::vector<std::string> readable = readableFiles(others, earlier);
    if (readable.empty()) {
        run.pass.start();
    } else if (const auto batch = loadCaptureFiles(*run.session, batchFilesOf(readable, options.kind))) {
        earlier.batch = *batch;
    }
    for (const LeftOutFile& file : earlier.leftOut) {
        std::fprintf(stderr, "skarna-decode: cannot read %s: %s\n", file.path.c_str(), file.reason.c_str());
    }
    for (const BatchFile& file : batchFilesOf(readable, options.kind)) run.archive.importFile(file.path, file.kind);

    run.archive.beginSource(sourceNameOf(followed));
    CaptureFollower follower(run.pass, followed, kind, [&run] {
        run.outputs.sync();
        run.archive.commitIfDue();
    });
    if (const std::string failure = follower.start(); !failure.empty()) {
        std::fprintf(stderr, "skarna-decode: cannot follow %s: %s\n", followed.c_str(), failure.c_str());
        return EXIT_FAILED;
    }
    if (options.csv.wanted && !run.outputs.startCsv(*exportPathFor(run.session->exportTarget(exportPathOf(options.csv)), "csv"))) {
        return EXIT_FAILED;
    }
    std::fprintf(stderr, "skarna-decode: following %s (SIGINT or SIGTERM ends the pass)\n", followed.c_str());
    for (;;) {
        const CaptureFollower::Look look = follower.look(FOLLOW_PART);
        if (!look.said.empty()) std::fprintf(stderr, "skarna-decode: %s\n", look.said.c_str());
        if (look.notACapture) {
            std::fprintf(stderr, "skarna-decode: %s: no telemetry frame so far (%s)\n", followed.c_str(),
                         noTelemetryReason(*look.notACapture, kind).c_str());
        }
        // A file far ahead is caught up with at once, a stop looked for between parts.
        if (!look.reachedEnd) {
            if (run.signals.stopAsked()) break;
            continue;
        }
        run.archive.commitIfDue();
        if (!waitUnlessStopped(run.signals, FOLLOW_INTERVAL)) break;
    }
    // What was written before the signal belongs to the pass.
    if (const std::string said = follower.finish(); !said.empty()) std::fprintf(stderr, "skarna-decode: %s\n", said.c_str());

    const bool written = run.finish();
    BatchSummary all = earlier.batch;
    for (const FileRead& read : run.pass.sources().files) {
        all.files.push_back(read);
        all.total += read.summary;
    }
    for (const FileRead& read : all.files) std::fprintf(run.out, "%s\n", fileSummaryText(read).c_str());
    for (const LeftOutFile& left : earlier.leftOut) {
        std::fprintf(run.out, "%s: cannot read: %s\n", left.path.c_str(), left.reason.c_str());
    }
    std::fprintf(run.out, "total: %s\n", totalSummaryText(all, earlier.leftOut.size()).c_str());
    printStoreSummary(run.out, *run.session);
    // As for a batch: no file read to its end is a failure.
    const bool anyRead =
        std::any_of(all.files.begin(), all.files.end(), [](const FileRead& read) { return read.summary.opened(); });
    return written && anyRead ? EXIT_DONE : EXIT_FAILED;
}

}  // namespace skarna::cli
