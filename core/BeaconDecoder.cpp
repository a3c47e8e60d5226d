/*
 * Decodes the telemetry frame held in the core's frame buffer into a newly appended beacon record:
 * sixteen header values first, then, by Data Type, either the text message or the block decoder
 * registered for it. registerBlockDecoder fills the table that decodeTelemetryFrame consults by
 * Data Type after the header.
 */
#include "core/BeaconDecoder.h"

#include "core/FieldReaders.h"
#include "core/TelemetryCore.h"

namespace skarna {

void registerBlockDecoder(TelemetryCore& core, int dataType, BlockDecoder decoder) {
    core.blockDecoders.at(static_cast<std::size_t>(dataType)) = decoder;
}

std::optional<double> txPaVoltFromCode(std::uint8_t code) {
    switch (code) {
    case 64: return 2.2;
    case 32: return 2.38;
    case 16: return 3.0;
    case 0: return 3.65;
    default: return std::nullopt;
    }
}

namespace {

// Clears the message and marks it written on every call; Info Size 2 or less gives lastPosition 38
// or less, so the loop never runs and the message stays empty.
void decodeTextMessage(TelemetryCore& core, BeaconRecord& record) {
    const FrameBuffer& buffer = core.frameBuffer;
    debugEcho(core.debugEcho, &DebugEcho::Check3, buffer);
    record.message.clear();
    record.messageWritten = true;
    // Info Size counts two bytes before the text; an Info Size above 236 reaches
    // past the frame into whatever earlier frames left in the buffer.
    const int lastPosition = buffer.byteAt(37) + 36;
    // Example: Info Size 10 gives lastPosition 46, so positions 39 to 46 make an eight-character
    // message.
    for (int position = 39; position <= lastPosition; ++position) {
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

    auto& v = record.values;
    v.store(0, buffer.byteAt(17));
    v.store(1, readU16LE(buffer, 18));
    v.store(2, buffer.byteAt(20));
    v.store(3, buffer.byteAt(21));
    // Example: a raw 1024 gives (1 × 2500 − 509) / 6.45, about 308.7.
    v.store(4, ((readU16LE(buffer, 22) / 1024 * 2500) - 509) / 6.45);
    // A code outside the table stores nothing, so slot 5 keeps what it held.
    if (const auto volt = txPaVoltFromCode(buffer.byteAt(24))) v.store(5, *volt);
    v.store(6, buffer.byteAt(25) * 0.5);
    v.store(7, readU16LE(buffer, 26) / 4096 * 2.5 * 3.75);
    v.store(8, readU16LE(buffer, 28) / 1024 * 2.5 * 4);
    v.store(9, readU16LE(buffer, 30));
    v.store(10, buffer.byteAt(32));
    v.store(11, readU16LE(buffer, 33));
    v.store(12, buffer.byteAt(35));
    v.store(13, buffer.byteAt(36));
    v.store(14, buffer.byteAt(37));
    v.store(15, buffer.byteAt(38));

    const double dataType = v[15];
    // Text frames stop here, so a block decoder never runs for Data Type 3.
    if (dataType == 3) {
        decodeTextMessage(core, record);
        return;
    }
    // An empty slot means the record keeps only its header values.
    if (const BlockDecoder decoder = core.blockDecoders[static_cast<std::size_t>(dataType)]) {
        decoder(core);
    }
}

}  // namespace skarna
