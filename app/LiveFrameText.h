#pragma once

#include <string>

#include "intake/LiveCaptureReader.h"

namespace skarna {

class TelemetryStore;

// The line the command line prints for each frame of a live pass, so that it
// can serve as a monitor: the frame's time, its beacon record number and kind,
// and its key values in their display forms, with their units:
//
//   2026-11-26 18:31:56.123 UTC  #42  EPS  Battery Volt 7.41 V  TX PA Temp 25.30 C  Battery1 Temp 12.00 C ...
//
// Only values the frame wrote are shown. A frame the full store could not
// take says so.
std::string liveFrameText(const TelemetryStore& store, const LiveFrame& frame, char decimalSeparator);

}  // namespace skarna
