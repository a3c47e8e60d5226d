#include "decode/BeaconDecoder.h"

#include "core/ChannelTable.h"
#include "decode/ChannelDecoding.h"
#include "decode/TelemetryCore.h"

namespace skarna {

void registerBlockDecoder(TelemetryCore& core, int dataType, BlockDecoder decoder) {
    core.blockDecoders.at(static_cast<std::size_t>(dataType)) = decoder;
}

namespace {

void decodeTextMessage(TelemetryCore& core, BeaconRecord& record) {
    const FrameBuffer& buffer = core.frameBuffer;
    debugEcho(core.debugEcho, &DebugEcho::Check3, buffer);
    record.message.clear();
    record.messageWritten = true;
    // Info Size counts two bytes before the text; an Info Size above 236 reaches
    // past the frame into whatever earlier frames left in the buffer.
    const int lastPosition = buffer.byteAt(INFO_SIZE_POSITION) + MESSAGE_START - 3;
    for (int position = MESSAGE_START; position <= lastPosition; ++position) {
        record.message += static_cast<char>(buffer.byteAt(position));
    }
}

}  // namespace

void decodeTelemetryFrame(TelemetryCore& core) {
    const FrameBuffer& buffer = core.frameBuffer;
    const int n = core.store.appendRecord(ChannelGroup::Beacon);
    if (n == 0) return;  // the beacon table is full: the whole frame is not stored
    BeaconRecord& record = core.store.beaconAt(n);
    record.time = buffer.frameTime;
    for (const ChannelDefinition& row : channelDefinitions(ChannelGroup::Beacon)) decodeChannel(buffer, row, record.values);

    const double dataType = record.values[DATA_TYPE_CHANNEL];
    if (dataType == TEXT_MESSAGE_TYPE) {
        decodeTextMessage(core, record);
        return;
    }
    if (const BlockDecoder decoder = core.blockDecoders[static_cast<std::size_t>(dataType)]) {
        decoder(core);
    }
}

}  // namespace skarna
