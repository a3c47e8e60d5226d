#include "app/DecoderSession.h"

#include "decode/SubsystemDecoders.h"

namespace skarna {

DecoderSession::DecoderSession() { registerSubsystemDecoders(core); }

}  // namespace skarna
