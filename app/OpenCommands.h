#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "intake/BatchLoader.h"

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

// The message of a selection longer than the dialog can return.
inline constexpr const char* TOO_MANY_FILES_MESSAGE = "Es wurden zu viele Dateien ausgew\xE4hlt!";
// The longest selection text (the folder and the chosen names) the dialog returns.
inline constexpr std::size_t LONGEST_SELECTION = 2048;

// File > "Open Kiss File": asks for files, starting in the folder of the capture
// read last; once the user has chosen them, resets the panel, the counts and
// the section listing and loads them with the KISS capture reader. A cancelled
// dialog changes nothing. Refused (no effect) while a batch is being loaded.
// `beforeLoad`, when given, runs once the files are chosen and before anything
// is reset (the window ends a live pass there, and only there).
void openKissFiles(DecoderSession& session, const BatchProgressCallback& progress = {},
                   const std::function<void()>& beforeLoad = {});
// File > "Open SatNOGS CSV": the same, with only the counts reset and the
// SatNOGS CSV reader. Refused while a batch is being loaded.
void openCsvFiles(DecoderSession& session, const BatchProgressCallback& progress = {},
                  const std::function<void()>& beforeLoad = {});
// Loads the given files as one batch, each with the reader of its kind, as if
// chosen in an Open dialog (the window's command line and drag-and-drop, and
// skarna-decode): one reset (the KISS command's when any file is a KISS
// capture), List3 replaced by the paths, the files read in List3's order.
// None, with no effect, while a batch is being loaded.
std::optional<BatchSummary> loadCaptureFiles(DecoderSession& session, const std::vector<BatchFile>& files,
                                             const BatchProgressCallback& progress = {});
// The same for files all of one kind.
std::optional<BatchSummary> loadCaptureFiles(DecoderSession& session, CaptureKind kind,
                                             const std::vector<std::string>& paths,
                                             const BatchProgressCallback& progress = {});

// The length of the selection text a file dialog returns for these paths: one
// full path, or the folder they share followed by each name after a NUL.
std::size_t selectionTextLength(const std::vector<std::string>& paths);

}  // namespace skarna
