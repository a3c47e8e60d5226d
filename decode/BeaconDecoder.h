#pragma once

namespace skarna {

struct TelemetryCore;

// Decodes the telemetry frame in the frame buffer: appends its beacon record
// (the beacon channels, stamped with frameTime), stores the text message of
// Data Type 3 and hands Data Types with a registered block decoder (254, 128)
// to it. A failing step throws DecodeFailure; what was stored before it stays.
void decodeTelemetryFrame(TelemetryCore& core);

}  // namespace skarna
