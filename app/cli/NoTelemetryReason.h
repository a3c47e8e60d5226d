#pragma once

#include <string>

#include "intake/CaptureKind.h"
#include "intake/CaptureLook.h"

namespace skarna::cli {

// Why a file read as `readAs` gave no telemetry frame, likely: "it looks like a
// SatNOGS CSV export: read it with --satnogs".
std::string noTelemetryReason(CaptureLook look, CaptureKind readAs);

}  // namespace skarna::cli
