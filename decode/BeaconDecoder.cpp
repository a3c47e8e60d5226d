#include "decode/BeaconDecoder.h"

#include "core/ChannelTable.h"
#include "decode/ChannelDecoding.h"
#include "decode/TelemetryCore.h"

namespace skarna {

void registerBlockDecoder(TelemetryCore& core, int dataType, BlockDecoder decoder) {
    core.blockDecoders.at(static_cast<std::size_t>(dataType)) = decoder;
}

namespace {

void decodeTextMessage(TelemetryCore& core, int n) {
    const FrameBuffer& buffer = core.frameBuffer;
    debugEcho(core.debugEcho, &DebugEcho::Check3, buffer);
    core.store.beaconAt(n).messageWritten = true;
    // Info Size counts two bytes before the text; an Info Size above 236 reaches
    // past the frame into whatever earlier frames left in the buffer (never past
    // position 291).
    const int lastPosition = buffer.byteAt(INFO_SIZE_POSITION) + MESSAGE_START - 3;
    const int length = lastPosition >= MESSAGE_START ? lastPosition - MESSAGE_START + 1 : 0;
    core.store.messageAt(n).assign(
        {reinterpret_cast<const char*>(buffer.frameBytes.data()) + MESSAGE_START, static_cast<std::size_t>(length)});
}

}  // namespace

void decodeTelemetryFrame(TelemetryCore& core) {
    const FrameBuffer& buffer = core.frameBuffer;
    const int n = core.store.appendRecord(ChannelGroup::Beacon);
    if (n == 0) return;  // the beacon table is full: the whole frame is not stored
    BeaconRecord& record = core.store.beaconAt(n);
    record.time = buffer.frameTime;
    decodeRows<BEACON_CHANNELS>(buffer, record.values);

    const double dataType = record.values[DATA_TYPE_CHANNEL];
    if (dataType == TEXT_MESSAGE_TYPE) {
        decodeTextMessage(core, n);
        return;
    }
    if (const BlockDecoder decoder = core.blockDecoders[static_cast<std::size_t>(dataType)]) {
        decoder(core);
    }
}

}  // namespace skarna
