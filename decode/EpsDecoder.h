#pragma once

namespace skarna {

struct TelemetryCore;

// Decodes the power-subsystem block of a Data Type 254 frame into a new EPS
// record, row by row of the power system's channel table. A battery thermistor
// reading of 0 is a failing step (DecodeFailure): the record stays appended with
// the channels before it, and the channels from the failing one on are not written.
void decodeEpsBlock(TelemetryCore& core);

}  // namespace skarna
