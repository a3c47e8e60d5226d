#pragma once

namespace skarna {

struct TelemetryCore;

// Decodes the power-subsystem block of a Data Type 254 frame (positions 39 to
// 102) into a new EPS record, channels 16 to 70. A battery thermistor reading of
// 0 is a failing step (DecodeFailure): the record stays appended with the
// channels before it, and the channels from the failing one on are not written.
void decodeEpsBlock(TelemetryCore& core);

}  // namespace skarna
