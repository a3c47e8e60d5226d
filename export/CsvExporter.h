#pragma once

#include <string>
#include <string_view>

#include "export/ExportFile.h"
#include "export/ExportOutcome.h"

namespace skarna {

class TelemetryStore;
struct ChannelPanel;

// "Write CSV File": the beacon records, one line each, semicolon-separated,
// under a header of the panel's captions; each line also carries the values
// of the EPS or OBC record decoded from the same frame.
ExportOutcome writeCsvExport(const TelemetryStore& store, const ChannelPanel& panel, char decimalSeparator,
                             const ExportTarget& target);

// A record's time as its field: quoted (inner quotes doubled) when it holds
// ";", a double quote, CR or LF; a leading "'" when it starts like a formula.
std::string csvTimeField(std::string_view time);
// The same field appended to the text of the export.
void appendCsvTimeField(std::string& text, std::string_view time);

}  // namespace skarna
