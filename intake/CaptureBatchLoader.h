#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "intake/CaptureKind.h"
#include "intake/ReadSummary.h"

namespace skarna {

struct DecoderSession;

// Where a batch stands: told before each capture file is read and once more
// when the batch ends, for a progress line (the command line, the window's status).
struct BatchProgress {
    std::size_t fileNumber = 0;  // 1 to fileCount: the file about to be read; fileCount + 1 at the end
    std::size_t fileCount = 0;
    long long framesSoFar = 0;   // telemetry frames of the batch decoded so far (stored or not)
    const std::string* path = nullptr;  // the file about to be read; none at the end
};
using BatchProgressCallback = std::function<void(const BatchProgress&)>;

// Reads one capture file into the session's core and says what it gave.
using CaptureFileReading = std::function<ReadSummary(const std::string& path)>;

// The message of a selection longer than the dialog can return.
inline constexpr const char* TOO_MANY_FILES_MESSAGE = "Es wurden zu viele Dateien ausgew\xE4hlt!";

// File > "Open Kiss File": resets the panel, the counts and the section listing,
// asks for files and loads them with the KISS capture reader.
// Refused (no effect) while a batch is being loaded.
void openKissFiles(DecoderSession& session, const BatchProgressCallback& progress = {});
// File > "Open SatNOGS CSV": resets the counts, asks for files and loads them
// with the SatNOGS CSV reader. Refused while a batch is being loaded.
void openCsvFiles(DecoderSession& session, const BatchProgressCallback& progress = {});
// Loads the given files as if they had been chosen in the dialog of the
// command of that kind (the window's command line and drag-and-drop, and
// skarna-decode): the same reset, List3 replaced by the paths, the same load.
// False, with no effect, while a batch is being loaded.
bool loadCaptureFiles(DecoderSession& session, CaptureKind kind, const std::vector<std::string>& paths,
                      const BatchProgressCallback& progress = {});
// Reads every entry of List3 in order with readFile, showing the data after
// each file; returns what the files gave, added up.
ReadSummary loadFileList(DecoderSession& session, const CaptureFileReading& readFile,
                         const BatchProgressCallback& progress = {});
// What the window shows after each capture file: channel 5 selected and its record shown.
void refreshAfterLoad(DecoderSession& session);

// The entries that a confirmed selection puts into List3: one full path, or
// the directory joined with each name ("/" between them).
std::vector<std::string> selectionPaths(const std::string& selection);

}  // namespace skarna
