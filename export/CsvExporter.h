#pragma once

#include <string>

namespace skarna {

struct DecoderSession;

// "Write CSV File": the beacon records, one line each, semicolon-separated.
// Returns false when the export could not be written.
bool writeCsvExport(DecoderSession& session);
// Explicit target path (the command line's --csv PATH).
bool writeCsvExport(DecoderSession& session, const std::string& outputPath);

// A record's time as its field: quoted (inner quotes doubled) when it holds
// ";", a double quote, CR or LF; a leading "'" when it starts like a formula.
std::string csvTimeField(const std::string& time);

}  // namespace skarna
