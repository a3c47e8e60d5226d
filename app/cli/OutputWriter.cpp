/*
 * Writes the CSV export and the TLM report of a session, and first checks that no two outputs
 * would write one file. Each output goes through writeOutput, which flushes what was printed, runs
 * the export and reports the result. Success goes to `out` and failure to stderr. Standard output
 * reaches the exports as /dev/stdout.
 */
#include "app/cli/OutputWriter.h"

#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/ExportCommands.h"
#include "app/cli/BatchRun.h"
#include "app/cli/CommandLineOptions.h"
#include "app/cli/UsageChecks.h"
#include "export/ExportFile.h"

namespace skarna::cli {
namespace {

using ExportRun = std::optional<ExportOutcome> (*)(DecoderSession&, const std::optional<std::string>&);

// One export: true when it was not asked for or was written, and false with a line on stderr
// otherwise. For the failure line, the path shown is standard output, then the outcome's path,
// then `what` when the export gave no outcome.
bool writeOutput(std::FILE* out, const OutputRequest& output, const char* what, ExportRun exportRun,
                 DecoderSession& session) {
    if (!output.wanted) return true;
    const bool toStandardOutput = output.path == STANDARD_STREAM;
    // Whatever was printed goes out before an export that shares its stream.
    std::fflush(nullptr);
    const auto outcome = exportRun(session, exportPathOf(output));
    if (outcome && outcome->written()) {
        if (toStandardOutput) std::fprintf(out, "%s written to standard output\n", what);
        else std::fprintf(out, "%s has been written\n", outcome->path.c_str());
        return true;
    }
    const std::string path = toStandardOutput ? "standard output" : outcome ? outcome->path : what;
    // An outcome with an empty reason, or no outcome at all, is reported as no capture having been
    // read.
    const std::string reason = outcome && !outcome->reason.empty() ? outcome->reason : "no capture file was read";
    std::fprintf(stderr, "skarna-decode: cannot write %s: %s\n", path.c_str(), reason.c_str());
    return false;
}

}  // namespace

bool outputsApart(const Options& options, DecoderSession& session) {
    // The paths the exports take, their defaults beside the capture read last included.
    std::vector<NamedOutput> targets;
    for (const auto& [output, option, extension] : {std::tuple{&options.csv, "--csv", "csv"}, std::tuple{&options.tlm, "--tlm", "tlm"}}) {
        if (!output->wanted) continue;
        // A request for which exportPathFor gives no path is left out of the clash check.
        if (const auto path = exportPathFor(session.exportTarget(exportPathOf(*output)), extension)) targets.push_back({option, *path});
    }
    if (options.influx) targets.push_back({"--influx", *options.influx});
    const auto clash = outputsWritingOneFile(targets);
    if (clash) {
        std::fprintf(stderr, "skarna-decode: %s and %s would both write %s: nothing written\n", clash->first.option,
                     clash->second.option, clash->first.path.c_str());
    }
    return !clash;
}

std::optional<std::string> exportPathOf(const OutputRequest& output) {
    if (output.path == STANDARD_STREAM) return std::string("/dev/stdout");
    return output.path;
}

bool writeOutputs(std::FILE* out, const Options& options, BatchRun& run) {
    if (!options.csv.wanted && !options.tlm.wanted) return true;
    if (run.filesRead == 0) {
        std::fputs("skarna-decode: no capture file could be read: nothing written\n", stderr);
        return false;
    }
    bool allWritten = writeOutput(out, options.csv, "CSV export", runCsvExport, *run.session);
    // The TLM call comes first in the expression, so a failed CSV export does not skip it through
    // short-circuiting.
    allWritten = writeOutput(out, options.tlm, "TLM report", runTlmExport, *run.session) && allWritten;
    return allWritten;
}

bool writeReport(std::FILE* out, const OutputRequest& tlm, DecoderSession& session) {
    return writeOutput(out, tlm, "TLM report", runTlmExport, session);
}

}  // namespace skarna::cli
