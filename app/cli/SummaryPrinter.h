#pragma once

#include <cstdio>
#include <string>

#include "intake/CaptureKind.h"

namespace skarna {
struct DecoderSession;
}

namespace skarna::cli {

struct BatchRun;

// The summary of a batch on `out` (stdout, or stderr when an output goes to
// stdout): one line per file, the total, the counts of the store; and on
// stderr each file that could not be read, and each file that gave no
// telemetry frame, with the likely reason.
void printSummary(std::FILE* out, const BatchRun& run);

// On stderr: the file at `path`, read as `readAs`, gave no telemetry frame,
// with the likely reason; `shownName` is the name the user gave it.
void warnOfNoTelemetry(const std::string& shownName, const std::string& path, CaptureKind readAs);

// What the store holds at the end of a batch or a live pass: the records per
// table, the first and last beacon time, the section listing lines, the
// frames not stored.
void printStoreSummary(std::FILE* out, const DecoderSession& session);

}  // namespace skarna::cli
