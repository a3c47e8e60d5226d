#include "intake/CaptureFile.h"

#include "decode/TelemetryCore.h"
#include "intake/FileBytes.h"
#include "intake/KissCaptureReader.h"
#include "intake/SatnogsCsvReader.h"

namespace skarna {

ReadSummary readCaptureFile(const std::string& path, CaptureKind kind, TelemetryCore& core, LineProgress* lines) {
    ReadSummary summary;
    const auto bytes = readFileBytes(path);
    if (!bytes) {
        summary.failure = "cannot be read";
        return summary;
    }
    const int before = core.store.count(ChannelGroup::Beacon) + core.store.framesNotStored();
    if (kind == CaptureKind::Kiss) KissCaptureReader(core).readCaptureBytes(*bytes);
    else SatnogsCsvReader(core, lines).readCaptureBytes(*bytes);
    summary.telemetryFrames = static_cast<std::uint64_t>(core.store.count(ChannelGroup::Beacon) + core.store.framesNotStored() - before);
    return summary;
}

}  // namespace skarna
