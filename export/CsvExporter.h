#pragma once

#include <string>

namespace skarna {

struct DecoderSession;

// "Write CSV File": the beacon records, one line each, semicolon-separated.
// Returns false when the export could not be written.
bool writeCsvExport(DecoderSession& session);
bool writeCsvExport(DecoderSession& session, const std::string& outputPath);

}  // namespace skarna
