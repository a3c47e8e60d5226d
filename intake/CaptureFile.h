#pragma once

#include <string>

#include "intake/CaptureKind.h"
#include "intake/ReadSummary.h"

namespace skarna {

class LineProgress;
class TelemetryFrameSink;
struct TelemetryCore;

// Reads one capture file of the kind into the core and says what it gave. The
// file is read in blocks, whatever its size: a KISS capture from its start, a
// SatNOGS export from its end (its lines are taken from the last to the
// first), after a quick count of its lines so that `lines` is told each line's
// index from the top. A file that cannot be opened or read, or that is not a
// regular file, gives no frames and a summary that names the reason. With a
// sink, the telemetry frames go to it instead of being decoded into the store.
ReadSummary readCaptureFile(const std::string& path, CaptureKind kind, TelemetryCore& core,
                            LineProgress* lines = nullptr, TelemetryFrameSink* sink = nullptr);

}  // namespace skarna
