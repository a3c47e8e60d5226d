#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "intake/CaptureKind.h"
#include "intake/CaptureLook.h"

namespace skarna {

struct BatchSummary;
struct DecoderSession;
struct FileRead;
struct ReadSummary;

// A count with its thousands grouped by blanks: 2412 gives "2 412".
std::string groupedCount(unsigned long long count);

// What a batch gave, in short, for the status line: "3 files, 2 412 frames,
// 17 damaged, 1 unreadable" (the parts that are 0 left out, but the frames).
std::string batchSummaryText(const BatchSummary& batch);
// The same for a live pass from a server, whose sources are its connections:
// "3 connections, 280 frames".
std::string connectionsSummaryText(const BatchSummary& connections);

// One file's line of the command line's summary: "pass.kss: 49 152 bytes,
// 344 frames, 172 telemetry, 0 damaged", or why it could not be read.
std::string fileSummaryText(const FileRead& read);
// The command line's total over the batch, files that were left out because
// they could not be opened included.
std::string totalSummaryText(const BatchSummary& batch, std::size_t filesLeftOut);

// Why a file read as `readAs` gives no telemetry frame, as far as its look
// tells: the same guess as the command line's, in the window's words ("it is
// a CSV export of this program, not a capture").
std::string noTelemetryCause(CaptureLook look, CaptureKind readAs);

// What went wrong with the files of a batch, one line each: a file not found, a
// folder, a file that could not be read, or one that gave no telemetry frames
// with the likely cause (a SatNOGS export opened as a KISS capture, ...).
std::vector<std::string> batchProblems(const BatchSummary& batch);

// After a batch: the status line keeps the path of the file read last, says
// when frames did not fit into the store, and names the first file that gave
// nothing (loadProblems lists them all); the summary goes beside it.
void showBatchOutcome(DecoderSession& session, const BatchSummary& batch);

}  // namespace skarna
