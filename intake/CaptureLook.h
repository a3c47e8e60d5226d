#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "intake/CaptureKind.h"

namespace skarna {

// What a file looks like from its first bytes: enough to tell a user why a
// file gave no telemetry frame, and to keep an output from replacing a capture.
enum class CaptureLook {
    Unreadable,
    Empty,
    KissFrames,    // starts with a KISS frame of a telemetry or time command
    SatnogsLines,  // one of its first lines is a time, "|" and hexadecimal digits
    SatnogsLinesOtherTime,  // such lines, but with a time of another length than 19 characters
    OwnExport,     // a CSV export of this program: its header line names the channels
    Archive,       // an SQLite database, as a mission archive is
    Text,          // other text
    Binary,        // other bytes: noise, or another kind of file
};

// How many of a file's first bytes its look is judged by.
inline constexpr std::size_t CAPTURE_LOOK_BYTES = 64 << 10;

// Unreadable when the file cannot be opened or read.
CaptureLook captureLookOf(const std::string& path);
// The look of a file's first bytes (up to CAPTURE_LOOK_BYTES of them).
CaptureLook captureLookOfBytes(std::string_view firstBytes);

// Whether the first bytes of a capture that is still being written (a file
// followed during a pass) already show that it is no capture of the kind it
// is read as; its look then. Nothing while they may still become one: no byte
// yet, a first KISS frame of a telemetry or time command not closed yet (also
// after the end of a frame cut at the file's start), or a text whose first
// lines, by which a SatNOGS export is known, are not all written. A capture that has begun well is never judged bad, whatever comes
// after its first frame (only time frames, a frame cut short).
std::optional<CaptureLook> notACaptureOf(CaptureKind readAs, std::string_view firstBytes);

}  // namespace skarna
