#pragma once

#include <cstdint>
#include <optional>

namespace skarna {

struct TelemetryCore;

// Decodes the telemetry frame in the frame buffer: appends its beacon record
// (channels 0 to 15, stamped with frameTime), stores the text message of Data
// Type 3 and hands Data Types with a registered block decoder (254, 128) to it.
// A failing step throws DecodeFailure; what was stored before it stays.
void decodeTelemetryFrame(TelemetryCore& core);

// Channel 5 ("TX PA Volt") from its code byte; none for a byte outside the table.
std::optional<double> txPaVoltFromCode(std::uint8_t code);

}  // namespace skarna
