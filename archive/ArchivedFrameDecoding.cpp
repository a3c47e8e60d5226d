/*
 * Rebuilds the frame buffer from an archived frame and runs the telemetry decoder on it, either
 * for one frame or for a span in order. A span's summary counts every frame as seen and as
 * telemetry, counts the failed decodings, and counts how many records the store turned away during
 * the call.
 */
#include "archive/ArchivedFrameDecoding.h"

#include <algorithm>

#include "archive/ArchiveReader.h"
#include "archive/ReceptionTime.h"
#include "core/DecodeFailure.h"
#include "core/FieldReaders.h"
#include "decode/BeaconDecoder.h"
#include "decode/TelemetryCore.h"

namespace skarna {

bool decodeArchivedFrame(TelemetryCore& core, const ArchivedFrame& frame) {
    FrameBuffer& buffer = core.frameBuffer;
    // Position 0 of frameBytes is left as it is; the frame is copied from position 1 on.
    std::copy(frame.bytes.begin(), frame.bytes.end(), buffer.frameBytes.begin() + 1);
    buffer.frameLength = TELEMETRY_FRAME_SIZE;
    // Dumped as a SatNOGS line's frame is: two zero bytes, then the frame.
    buffer.dumpExportPositions(TELEMETRY_FRAME_SIZE);
    buffer.frameTime = receptionTimeText(frame.firstMs);
    // Only DecodeFailure is turned into false; any other exception leaves the function.
    try {
        decodeTelemetryFrame(core);
    } catch (const DecodeFailure&) {
        return false;
    }
    return true;
}

ReadSummary decodeArchivedFrames(TelemetryCore& core, std::span<const ArchivedFrame> frames) {
    ReadSummary summary;
    // framesNotStored is the store's running total, so the difference gives this call's share: 10
    // before and 13 after reports 3.
    const int notStoredBefore = core.store.framesNotStored();
    for (const ArchivedFrame& frame : frames) {
        ++summary.framesSeen;
        ++summary.telemetryFrames;
        if (!decodeArchivedFrame(core, frame)) ++summary.decodingFailed;
    }
    summary.framesNotStored = core.store.framesNotStored() - notStoredBefore;
    return summary;
}

}  // namespace skarna
