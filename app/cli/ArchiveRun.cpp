/*
 * Runs the three archive modes of the command line: importing capture files into a mission
 * archive, decoding a period of it into a session and its outputs, and copying it. Each mode opens
 * the archive through openArchive, which prints any refusal on standard error, and then reads it
 * through an ArchiveReader. Import writes through an ArchiveWriter whose block ends before that
 * reader is made. The period decode fills a BatchRun that counts the archive as one file named and
 * read, prints a summary and then writes --csv, --tlm and --influx. Every mode returns EXIT_DONE
 * or EXIT_FAILED.
 */
#include "app/cli/ArchiveRun.h"

#include <cstdio>
#include <memory>
#include <string>

#include "app/ArchiveCommands.h"
#include "app/LoadStatus.h"
#include "app/cli/BatchRun.h"
#include "app/cli/CommandLineOptions.h"
#include "app/cli/CommandLineSession.h"
#include "app/cli/ExitStatus.h"
#include "app/cli/OutputWriter.h"
#include "app/cli/SummaryPrinter.h"
#include "app/cli/UsageChecks.h"
#include "archive/ArchiveCopy.h"
#include "archive/ArchiveImport.h"
#include "archive/ArchiveWriter.h"
#include "archive/InfluxLineWriter.h"
#include "archive/MissionArchive.h"
#include "archive/ReceptionTime.h"
#include "core/UnfinishedWork.h"
#include "export/ExportFile.h"
#include "export/OutputDestination.h"
#include "intake/BatchLoader.h"
#include "viewer/ChannelCatalogue.h"

namespace skarna::cli {
namespace {

// Returns null when MissionArchive::open refuses the path, after printing the refusal reason;
// every caller turns that into EXIT_FAILED.
std::unique_ptr<MissionArchive> openArchive(const std::string& path, ArchiveAccess access) {
    ArchiveOpening opening = MissionArchive::open(path, access);
    if (!opening.archive) std::fprintf(stderr, "skarna-decode: %s\n", opening.refusal.c_str());
    return std::move(opening.archive);
}

// An archive without frames has no oldest or newest reception, so a time is formatted only when
// frames is positive.
std::string timeOrNone(long long frames, std::int64_t ms) { return frames > 0 ? receptionTimeText(ms) : "(none)"; }

// Prints one line per archive: the frame and reception counts grouped by groupedCount, then the
// oldest and newest reception times, both "(none)" for an empty archive.
void printOverview(std::FILE* out, const std::string& path, const ArchiveOverview& overview) {
    std::fprintf(out, "archive %s: %s frames, %s receptions, oldest %s, newest %s\n", path.c_str(),
                 groupedCount(static_cast<unsigned long long>(overview.frames)).c_str(),
                 groupedCount(static_cast<unsigned long long>(overview.receptions)).c_str(),
                 timeOrNone(overview.frames, overview.firstMs).c_str(), timeOrNone(overview.frames, overview.lastMs).c_str());
}

// Prints the overview as the reader reports it at the moment of the call, so after an import it
// counts the whole archive and not just this run's files.
void printArchive(std::FILE* out, const std::string& path, ArchiveReader& reader) {
    printOverview(out, path, reader.overview());
}

// --influx: the period as line protocol, on standard output or into a file
// written whole or not at all.
bool writeInflux(std::FILE* out, const std::string& target, const std::string& archivePath, ArchiveReader& reader,
                 const ArchivePeriod& period, long long framesInPeriod) {
    // Messages say "standard output" rather than "-".
    const std::string where = target == STANDARD_STREAM ? "standard output" : target;
    // No lines would replace a file with an empty one; a FIFO, a device or
    // standard output replace nothing and get their (no) lines.
    if (framesInPeriod == 0 && target != STANDARD_STREAM &&
        outputDestinationOf(target).kind == OutputDestination::Kind::ReplacedFile) {
        // For example, an empty period with --influx out.lp returns false here and leaves out.lp
        // as it was, so the run exits with EXIT_FAILED.
        std::fprintf(stderr, "skarna-decode: cannot write %s: nothing to write, no frames in the period\n", where.c_str());
        return false;
    }
    InfluxExportSummary summary;
    // written starts true and is only ever cleared, so a single failed fwrite or flush makes the
    // whole export count as failed.
    bool written = true;
    std::string reason;
    // What was printed goes out first: a long export may be stopped by a signal.
    std::fflush(nullptr);
    if (target == STANDARD_STREAM) {
        // Each line goes to stdout as writeInfluxLines produces it; putting the fwrite test before
        // && written keeps an earlier failure from being overwritten by a later success.
        summary = writeInfluxLines(reader, period, [&written](std::string_view line) {
            written = std::fwrite(line.data(), 1, line.size(), stdout) == line.size() && written;
        });
        // Buffered lines can fail only when they are flushed, so the result of the flush joins
        // written as well.
        written = std::fflush(stdout) == 0 && written;
        if (!written) reason = "standard output failed";
    } else if (sameFile(target, archivePath)) {
        // Writing the export over the archive being read is refused before any file is opened;
        // summary stays default and is never printed.
        written = false;
        reason = "it is the archive itself";
    } else {
        // The outcome depends on commit alone; when it fails without giving a reason, a generic
        // one is used for the message.
        ReplacingFile file(target);
        summary = writeInfluxLines(reader, period, [&file](std::string_view line) { file.write(line); });
        written = file.commit();
        if (!written) reason = file.failureReason().empty() ? "the file could not be written" : file.failureReason();
    }
    if (!written) {
        std::fprintf(stderr, "skarna-decode: cannot write %s: %s\n", where.c_str(), reason.c_str());
        return false;
    }
    // The summary goes to out, which decodeArchivePeriod sets to stderr when --influx names
    // standard output, so it does not land among the lines.
    std::fprintf(out, "InfluxDB lines: %s lines for %s frames written to %s", groupedCount(summary.lines).c_str(),
                 groupedCount(summary.frames).c_str(), where.c_str());
    // Skipped values and frames are mentioned only when their counts are above zero, so a clean
    // export prints just the first clause.
    if (summary.fieldsSkipped > 0) {
        std::fprintf(out, "; %s values left out (NaN or infinite, which line protocol cannot carry)",
                     groupedCount(summary.fieldsSkipped).c_str());
    }
    if (summary.framesOutOfRange > 0) {
        std::fprintf(out, "; %s frames left out (received before 1677 or after 2262, beyond line protocol's nanoseconds)",
                     groupedCount(summary.framesOutOfRange).c_str());
    }
    std::fputs("\n", out);
    return true;
}

}  // namespace

int importIntoArchive(const Options& options) {
    // A refused archive ends the run before any FILE is looked at.
    auto archive = openArchive(*options.archive, ArchiveAccess::Write);
    if (!archive) return EXIT_FAILED;
    // One failed file clears allImported, but the loop goes on, so later files are still imported
    // and the exit status still reports the failure.
    bool allImported = true;
    {
        // The writer lives only in this block, so it is gone before the ArchiveReader below reads
        // the final counts.
        ArchiveWriter writer(*archive);
        for (const BatchFile& file : batchFilesOf(options.files, options.kind)) {
            // A stop signal during the file's import leaves the archive as the
            // files before it left it; from the commit on it waits until the
            // file's lines are out.
            StopSignalHold hold;
            // work is finished right after importCaptureFile returns, so its message covers only
            // the import itself and not the printing that follows.
            UnfinishedWork work("the import of " + file.path + " rolled back");
            const ImportSummary summary = importCaptureFile(writer, file.path, file.kind, &hold);
            work.finish();
            // Frames read before a read failure are not imported either; the extra words appear
            // only when some telemetry frames had already been read.
            if (!summary.read.opened()) {
                std::fprintf(stderr, "skarna-decode: cannot read %s%s: %s\n", file.path.c_str(),
                             summary.read.telemetryFrames > 0 ? " to its end (nothing of it imported)" : "",
                             summary.read.failure.c_str());
                allImported = false;
                continue;
            }
            // An archive write failure also leaves this file out, and the loop moves on to the
            // next file.
            if (!summary.failure.empty()) {
                std::fprintf(stderr, "skarna-decode: %s: nothing imported: the archive could not be written: %s\n",
                             file.path.c_str(), summary.failure.c_str());
                allImported = false;
                continue;
            }
            // Said as a batch load says it, with the likely cause.
            if (summary.read.telemetryFrames == 0) warnOfNoTelemetry(file.path, file.path, file.kind);
            std::printf("%s: %s frames, %s new, %s already archived; %s receptions added", file.path.c_str(),
                        groupedCount(summary.frames).c_str(), groupedCount(summary.newFrames).c_str(),
                        groupedCount(summary.alreadyArchived).c_str(), groupedCount(summary.newReceptions).c_str());
            // Frames without a time are counted apart and mentioned only when there are any.
            if (summary.withoutTime > 0) {
                std::printf("; %s frames without a time not archived", groupedCount(summary.withoutTime).c_str());
            }
            std::printf("\n");
            // Standard output into a file is written in blocks: the lines of
            // the files archived so far must not wait for the end of the run.
            std::fflush(stdout);
        }
    }
    ArchiveReader reader(*archive);
    printArchive(stdout, *options.archive, reader);
    // The overview is printed whether or not every file was imported; only the exit status tells
    // the two cases apart.
    return allImported ? EXIT_DONE : EXIT_FAILED;
}

int decodeArchivePeriod(const Options& options) {
    auto archive = openArchive(*options.archive, ArchiveAccess::Read);
    if (!archive) return EXIT_FAILED;
    ArchiveReader reader(*archive);
    ArchivePeriod period;
    // periodBound is dereferenced without a check because parseCommandLine already refused any
    // --from or --to text it cannot read; an unset bound leaves that end of the period open.
    if (options.from) period.fromMs = *periodBound(*options.from, PeriodEnd::From);
    if (options.to) period.toMs = *periodBound(*options.to, PeriodEnd::To);

    BatchRun run;
    run.session = std::make_unique<DecoderSession>();
    // The archive counts as the one file named and read.
    run.fileCount = 1;
    run.filesRead = 1;
    DecoderSession& session = *run.session;
    setUpCommandLineSession(session, options);
    // The counts in load feed the summary lines below; the store in session.core holds the decoded
    // records.
    const ArchiveLoad load = loadArchivePeriod(session, reader, *options.archive, period, PeriodEndKept::Oldest);
    // Shows are applied after the load, so their record numbers refer to the records just loaded.
    for (const Show& show : options.shows) showRecordOf(session, show);

    // When any output goes to standard output, the summary moves to stderr so that data and
    // summary never share a stream.
    std::FILE* const out = writesToStandardOutput(options.csv) || writesToStandardOutput(options.tlm) ||
                                   (options.influx && namesStandardOutput(*options.influx))
                               ? stderr
                               : stdout;
    printArchive(out, *options.archive, reader);
    const TelemetryStore& store = session.core.store;
    std::fprintf(out, "period: %s to %s\n", options.from ? options.from->c_str() : "(oldest frame)",
                 options.to ? options.to->c_str() : "(newest frame)");
    std::fprintf(out, "frames in period: %lld\n", load.framesInPeriod);
    std::fprintf(out, "records stamped with each frame's earliest reception, YYYY-MM-DD HH:MM:SS.mmm UTC\n");
    std::fprintf(out, "beacon records: %d\n", store.count(ChannelGroup::Beacon));
    std::fprintf(out, "EPS records: %d\n", store.count(ChannelGroup::Eps));
    std::fprintf(out, "OBC records: %d\n", store.count(ChannelGroup::Obc));
    // beaconAt is indexed from 1, so the first and last records are 1 and count; with no beacon
    // records both lines print "(none)".
    std::fprintf(out, "first beacon time: %s\n", store.count(ChannelGroup::Beacon) > 0 ? store.beaconAt(1).time.text().c_str() : "(none)");
    std::fprintf(out, "last beacon time: %s\n",
                 store.count(ChannelGroup::Beacon) > 0 ? store.beaconAt(store.count(ChannelGroup::Beacon)).time.text().c_str() : "(none)");
    std::fprintf(out, "damaged frames: %lld\n", load.decodingFailed);
    // Frames left out and frames not stored are summed; the capacity per table is printed only
    // when that sum is positive.
    std::fprintf(out, "frames not stored: %lld", load.framesLeftOut + load.framesNotStored);
    if (load.framesLeftOut + load.framesNotStored > 0) std::fprintf(out, " (%d records per table)", CAPACITY);
    std::fputs("\n", out);

    // When outputsApart refuses, nothing is written and the run fails.
    if (!outputsApart(options, session)) return EXIT_FAILED;
    bool written = writeOutputs(out, options, run);
    // writeInflux is called before && written is evaluated, so it runs even after a failed --csv
    // or --tlm, and any earlier failure stays in the result.
    if (options.influx) written = writeInflux(out, *options.influx, *options.archive, reader, period, load.framesInPeriod) && written;
    return written ? EXIT_DONE : EXIT_FAILED;
}

int copyArchive(const Options& options) {
    auto archive = openArchive(*options.archive, ArchiveAccess::Read);
    if (!archive) return EXIT_FAILED;
    ArchiveReader reader(*archive);
    ArchiveOverview copied;
    std::string failure;
    {
        // What the copy holds is what this snapshot counts.
        ArchiveSnapshot snapshot(*archive);
        // Both calls run while the snapshot is alive; it ends with the block before any message is
        // printed.
        copied = reader.overview();
        failure = writeArchiveCopy(*archive, *options.backup);
    }
    // On failure only the backup path and the reason are printed, and the overview of the copy is
    // not.
    if (!failure.empty()) {
        std::fprintf(stderr, "skarna-decode: %s: %s\n", options.backup->c_str(), failure.c_str());
        return EXIT_FAILED;
    }
    // The counts were taken inside the snapshot, but the line names the source archive's path.
    printOverview(stdout, *options.archive, copied);
    std::printf("copied into %s\n", options.backup->c_str());
    return EXIT_DONE;
}

}  // namespace skarna::cli
