#pragma once

#include <span>

#include "intake/ReadSummary.h"

namespace skarna {

struct ArchivedFrame;
struct TelemetryCore;

// Places an archived frame in the frame buffer as a SatNOGS line would (bytes
// at positions 1 to 272, the hex dump, frameTime the earliest reception as
// receptionTimeText gives it) and decodes it into the store. Returns false
// when its decoding ended at a failing step.
bool decodeArchivedFrame(TelemetryCore& core, const ArchivedFrame& frame);

// Decodes the frames in order into the store, which keeps its CAPACITY
// records per table: what did not fit is counted as not stored, as for any load.
ReadSummary decodeArchivedFrames(TelemetryCore& core, std::span<const ArchivedFrame> frames);

}  // namespace skarna
