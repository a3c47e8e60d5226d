/*
 * Turns how a file looked on a second reading (CaptureLook) and the reader it was given into a
 * one-line reason for the no-telemetry warning. When the look fits another reader, the reason
 * names the option to use instead. When it fits the reader given, the reason says the capture held
 * no telemetry frame.
 */
#include "app/cli/NoTelemetryReason.h"

namespace skarna::cli {

std::string noTelemetryReason(CaptureLook look, CaptureKind readAs) {
    // Every kind but Kiss gets the second text of each pair below.
    const bool readAsKiss = readAs == CaptureKind::Kiss;
    switch (look) {
    case CaptureLook::Unreadable: return "it could not be read again to tell why";
    case CaptureLook::Empty: return "the file is empty";
    case CaptureLook::KissFrames:
        return readAsKiss ? "its KISS frames hold no telemetry frame"
                          : "it looks like a KISS capture: read it with --kiss";
    case CaptureLook::SatnogsLines:
        return readAsKiss ? "it looks like a SatNOGS CSV export: read it with --satnogs"
                          : "none of its lines carries a telemetry frame of 272 bytes";
    case CaptureLook::SatnogsLinesOtherTime:
        return readAsKiss ? "it looks like a SatNOGS CSV export: read it with --satnogs"
                          : "its lines hold frames after a time that is not 19 characters long, where a SatNOGS "
                            "export's frame starts (\"2026-11-29 09:41:20|...\")";
    case CaptureLook::OwnExport: return "it is a CSV export of skarna-decode or skarna-viewer, not a capture";
    case CaptureLook::Archive: return "it is a mission archive (or another database), not a capture: name it with --archive";
    case CaptureLook::Text:
        return readAsKiss ? "it is text, not a KISS capture"
                          : "it is text, but no line is a time, \"|\" and hexadecimal digits";
    case CaptureLook::Binary:
        return readAsKiss ? "no KISS frame in it: noise, or not a capture"
                          : "it is not text: noise, or another kind of file";
    }
    // Reached only for a look value that none of the cases above names, and then the reason is
    // empty.
    return {};
}

}  // namespace skarna::cli
