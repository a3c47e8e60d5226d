#pragma once

#include <string>

#include "intake/CaptureKind.h"
#include "intake/ReadSummary.h"

namespace skarna {

struct TelemetryCore;
class LineProgress;

// PROVISIONAL: replaced by the streaming readers.
ReadSummary readCaptureFile(const std::string& path, CaptureKind kind, TelemetryCore& core, LineProgress* lines = nullptr);

}  // namespace skarna
