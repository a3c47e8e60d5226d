#include "app/DecoderSession.h"

#include "decode/SubsystemDecoders.h"

namespace skarna {

DecoderSession::DecoderSession() { registerSubsystemDecoders(core); }

ExportTarget DecoderSession::exportTarget(const std::optional<std::string>& requestedPath) const {
    return {inputPath, view.List3.entries(), requestedPath, exportEncoding};
}

}  // namespace skarna
