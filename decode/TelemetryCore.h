#pragma once

#include <array>

#include "decode/DebugEcho.h"
#include "core/FrameBuffer.h"
#include "decode/SectionListing.h"
#include "core/TelemetryStore.h"

namespace skarna {

struct TelemetryCore;

// Decodes the payload of the frame in the buffer; registered per Data Type.
using BlockDecoder = void (*)(TelemetryCore& core);

// What the readers and decoders share while frames are decoded: the store, the
// frame buffer, the Debug echo, the OBC section listing and the table from Data
// Type to block decoder. The DecoderSession owns one.
struct TelemetryCore {
    TelemetryStore store;
    FrameBuffer frameBuffer;
    DebugEcho debugEcho;
    SectionListing sectionListing;
    std::array<BlockDecoder, 256> blockDecoders{};
};

void registerBlockDecoder(TelemetryCore& core, int dataType, BlockDecoder decoder);

}  // namespace skarna
