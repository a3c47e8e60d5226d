/*
 * Appends a frame's hex dump to the Debug text when the switch chosen by member pointer is ticked.
 */
#include "decode/DebugEcho.h"

#include "core/FrameBuffer.h"

namespace skarna {

void debugEcho(DebugEcho& echo, bool DebugEcho::*checkBox, const FrameBuffer& buffer) {
    if (!(echo.*checkBox)) return;
    echo.text += buffer.hexDump();
    echo.text += "\r\n";
}

}  // namespace skarna
