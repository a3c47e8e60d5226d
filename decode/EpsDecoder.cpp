#include "decode/EpsDecoder.h"

#include "core/ChannelTable.h"
#include "decode/ChannelDecoding.h"
#include "decode/TelemetryCore.h"

namespace skarna {

void decodeEpsBlock(TelemetryCore& core) {
    const FrameBuffer& buffer = core.frameBuffer;
    // The dump goes out before anything is stored, so a frame that fails later
    // still shows in the Debug tab.
    debugEcho(core.debugEcho, &DebugEcho::Check4, buffer);

    const int n = core.store.appendRecord(ChannelGroup::Eps);
    if (n == 0) return;  // the EPS table is full; the store counts the frame
    EpsRecord& record = core.store.epsAt(n);
    record.time = buffer.frameTime;
    record.beaconNumber = core.store.count(ChannelGroup::Beacon);
    decodeRows<EPS_CHANNELS>(buffer, record.values);
}

}  // namespace skarna
