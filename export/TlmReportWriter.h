#pragma once

#include <string>

namespace skarna {

struct DecoderSession;

// "Write TLM File": the panel as a fixed-width text report beside the input.
// Returns false when the report could not be written.
bool writeTlmReport(DecoderSession& session);
// Explicit target path (the command line's --tlm PATH).
bool writeTlmReport(DecoderSession& session, const std::string& outputPath);

// The text followed by blanks up to the width; a longer text is returned whole.
std::string padRight(const std::string& text, std::size_t width);

}  // namespace skarna
