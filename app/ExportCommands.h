#pragma once

#include <optional>
#include <string>

namespace skarna {

struct DecoderSession;

// "TLM File" > "Write CSV File" and "Write TLM File", and the screenshot
// button: each refused while a batch loads, each saying in Text4 what became
// of it. The exports return whether their file was written. An export beside
// the capture file writes nothing when no records are loaded, and a CSV export
// replaces an earlier one that holds more records only when the user agrees.
bool writeCsvCommand(DecoderSession& session, const std::optional<std::string>& path = std::nullopt);
bool writeTlmCommand(DecoderSession& session, const std::optional<std::string>& path = std::nullopt);
void screenshotCommand(DecoderSession& session);

}  // namespace skarna
