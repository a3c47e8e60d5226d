#pragma once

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

}  // namespace skarna
