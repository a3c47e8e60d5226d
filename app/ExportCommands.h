#pragma once

#include <optional>
#include <string>

#include "export/ExportOutcome.h"

namespace skarna {

struct DecoderSession;

// "TLM File" > "Write CSV File" and "Write TLM File", and the screenshot
// button: each refused while a batch loads, each saying in Text4 what became
// of it. The exports return whether their file was written. An export writes
// nothing when no records are loaded, and a CSV export
// replaces an earlier one that holds more records only when the user agrees.
bool writeCsvCommand(DecoderSession& session, const std::optional<std::string>& path = std::nullopt);
bool writeTlmCommand(DecoderSession& session, const std::optional<std::string>& path = std::nullopt);
void screenshotCommand(DecoderSession& session);

// The same exports, saying what became of them (the command line names the
// reason of a failure); none when refused while a batch loads.
std::optional<ExportOutcome> runCsvExport(DecoderSession& session, const std::optional<std::string>& path = std::nullopt);
std::optional<ExportOutcome> runTlmExport(DecoderSession& session, const std::optional<std::string>& path = std::nullopt);

}  // namespace skarna
