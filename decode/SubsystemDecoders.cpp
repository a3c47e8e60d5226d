#include "decode/SubsystemDecoders.h"

#include "core/TelemetryCore.h"

namespace skarna {

void registerSubsystemDecoders(TelemetryCore& core) {
    // The EPS and OBC block decoders register here as they are built.
    (void)core;
}

}  // namespace skarna
