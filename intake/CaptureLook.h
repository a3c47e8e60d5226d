#pragma once

#include <string>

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

// Unreadable when the file cannot be opened or read.
CaptureLook captureLookOf(const std::string& path);

}  // namespace skarna
