// skarna-decode: loads capture files as one batch, the way File > Open does in
// the window, optionally shows records, writes the report and the export, and
// prints a summary; or decodes a pass live, from a KISS server or a growing file.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>

#include "app/Version.h"
#include "app/cli/ArchiveRun.h"
#include "app/cli/BatchRun.h"
#include "app/cli/CommandLineOptions.h"
#include "app/cli/ExitStatus.h"
#include "app/cli/InterruptedRun.h"
#include "app/cli/LiveRun.h"
#include "app/cli/OutputWriter.h"
#include "app/cli/StandardInput.h"
#include "app/cli/SummaryPrinter.h"
#include "app/cli/UsageChecks.h"
#include "archive/SqliteConnection.h"

namespace skarna::cli {
namespace {

// A full disk or a closed pipe on stdout is a failure too, not a silent loss.
int finished(int status) {
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "skarna-decode: cannot write standard output: %s\n", std::strerror(errno));
        return EXIT_FAILED;
    }
    return status;
}

int decode(const Options& options) {
    checkUsage(options);
    if (options.connect) return runConnect(options);
    if (options.follow) return runFollow(options);
    endRunOnStopSignals();
    if (options.archive) {
        try {
            if (options.backup) return copyArchive(options);
            return options.files.empty() ? decodeArchivePeriod(options) : importIntoArchive(options);
        } catch (const SqliteError& error) {
            // A page found damaged after the checks at opening (large archives get the header's only).
            std::fprintf(stderr, "skarna-decode: %s: %s\n", options.archive->c_str(), error.what());
            return EXIT_FAILED;
        }
    }
    StandardInputFile standardInput;
    const bool readsStandardInput = std::find(options.files.begin(), options.files.end(), STANDARD_STREAM) != options.files.end();
    if (readsStandardInput && !standardInput.open()) {
        std::fprintf(stderr, "skarna-decode: cannot read standard input: %s\n", standardInput.failure().c_str());
        return EXIT_FAILED;
    }
    BatchRun run = runBatch(options, standardInput.path());
    // An export on stdout is all that goes there.
    std::FILE* const out = writesToStandardOutput(options.csv) || writesToStandardOutput(options.tlm) ? stderr : stdout;
    printSummary(out, run);
    if (!outputsApart(options, *run.session)) return EXIT_FAILED;
    const bool written = writeOutputs(out, options, run);
    return run.filesRead > 0 && written ? EXIT_DONE : EXIT_FAILED;
}

}  // namespace
}  // namespace skarna::cli

int main(int argc, char** argv) {
    using namespace skarna::cli;
    try {
        const Options options = parseCommandLine(argc, argv);
        switch (options.action) {
        case Options::Action::Help: std::fputs(usageText().c_str(), stdout); return finished(EXIT_DONE);
        case Options::Action::Version:
            std::printf("skarna-decode %s\n", skarna::programVersion());
            return finished(EXIT_DONE);
        case Options::Action::Decode: break;
        }
        return finished(decode(options));
    } catch (const UsageError& error) {
        std::fprintf(stderr, "skarna-decode: %s\n", error.text.c_str());
        std::fputs("Try skarna-decode --help.\n", stderr);
        return EXIT_USAGE;
    } catch (const std::bad_alloc&) {
        std::fputs("skarna-decode: out of memory\n", stderr);
        return EXIT_FAILED;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "skarna-decode: %s\n", error.what());
        return EXIT_FAILED;
    }
}
