#pragma once

#include <string>

#include "intake/CaptureKind.h"

namespace skarna::cli {

// What a file looks like from its first bytes: enough to tell a user why a
// file gave no telemetry frame, and to keep an output from replacing a capture.
enum class CaptureLook {
    Unreadable,
    Empty,
    KissFrames,    // starts with a KISS frame of a telemetry or time command
    SatnogsLines,  // one of its first lines is a time, "|" and hexadecimal digits
    Text,          // other text
    Binary,        // other bytes: noise, or another kind of file
};

CaptureLook captureLookOf(const std::string& path);

// Why a file read as `readAs` gave no telemetry frame, likely: "it looks like a
// SatNOGS CSV export: read it with --satnogs".
std::string noTelemetryReason(CaptureLook look, CaptureKind readAs);

}  // namespace skarna::cli
