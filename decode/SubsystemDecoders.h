#pragma once

namespace skarna {

struct TelemetryCore;

// Registers the block decoders of the power system (Data Type 254) and of the
// on-board computer (Data Type 128) with the beacon decoder.
void registerSubsystemDecoders(TelemetryCore& core);

}  // namespace skarna
