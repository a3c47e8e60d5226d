#include "decode/SubsystemDecoders.h"

#include "core/TelemetryCore.h"
#include "decode/EpsDecoder.h"

namespace skarna {

void registerSubsystemDecoders(TelemetryCore& core) {
    registerBlockDecoder(core, 254, decodeEpsBlock);
}

}  // namespace skarna
