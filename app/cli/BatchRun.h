#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "app/DecoderSession.h"
#include "app/cli/CommandLineOptions.h"
#include "intake/BatchLoader.h"

namespace skarna::cli {

// A FILE that could not be opened and was left out of the batch.
struct LeftOutFile {
    std::string path;
    std::string reason;  // "No such file or directory", "not a regular file"
};

// What loading the command line's files gave.
struct BatchRun {
    std::unique_ptr<DecoderSession> session;
    BatchSummary batch;
    std::vector<LeftOutFile> leftOut;
    std::size_t fileCount = 0;   // the FILEs named
    std::size_t filesRead = 0;   // of those, the files opened and read (whatever they held)
    std::string standardInputPath;  // the path standard input was read by, if it was

    // The name a message uses for a file of the batch: "(standard input)" for "-".
    std::string nameOf(const std::string& path) const;
};

// Loads the FILEs as one batch, exactly as the window's File > Open does (a
// file that cannot be opened left out, so that the default output names follow
// the last file that was read), then applies each --show. Standard input is
// read by `standardInputPath` when "-" is the FILE.
BatchRun runBatch(const Options& options, const std::string& standardInputPath);

// --show, as a user would: the option button is clicked, then the scroll bar set.
void showRecordOf(DecoderSession& session, const Show& show);
// The files of the command line that can be read; the others, with the reason,
// into leftOut (standard input by the path it is read by).
std::vector<std::string> readableFiles(const std::vector<std::string>& files, BatchRun& run);
// Each --show in order, by showRecordOf.
void applyShows(DecoderSession& session, const std::vector<Show>& shows);

}  // namespace skarna::cli
