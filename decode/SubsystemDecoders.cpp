/*
 * Fills the block-decoder table, so that frames of Data Type 254 and 128 reach the EPS and OBC
 * decoders.
 */
#include "decode/SubsystemDecoders.h"

#include "decode/TelemetryCore.h"
#include "decode/EpsDecoder.h"
#include "decode/ObcDecoder.h"

namespace skarna {

void registerSubsystemDecoders(TelemetryCore& core) {
    registerBlockDecoder(core, 254, decodeEpsBlock);
    registerBlockDecoder(core, 128, decodeObcBlock);
}

}  // namespace skarna
