#pragma once

#include <string>

#include "export/ExportFile.h"
#include "export/ExportOutcome.h"

namespace skarna {

struct ChannelPanel;

// "Write TLM File": the panel, as the window shows it, as a fixed-width text
// report named after the capture file read last.
ExportOutcome writeTlmReport(const ChannelPanel& panel, const ExportTarget& target);

// The text followed by blanks up to the width; a longer text is returned whole.
std::string padRight(const std::string& text, std::size_t width);

}  // namespace skarna
