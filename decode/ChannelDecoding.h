#pragma once

#include "core/ChannelDefinition.h"
#include "core/FieldReaders.h"

namespace skarna {

// One row of a channel table applied to the frame in the buffer: its field read,
// converted and stored into the record. A channel without a field, or whose
// conversion gives no value, stores nothing and the slot keeps what it held; a
// failing step (DecodeFailure) ends the decoding of the frame here.
template <typename Values>
void decodeChannel(const FrameBuffer& buffer, const ChannelDefinition& row, Values& values) {
    if (row.source.reader == FieldReader::None) return;
    if (const auto value = row.conversion(readField(buffer, row.source))) values.store(row.channel, *value);
}

}  // namespace skarna
