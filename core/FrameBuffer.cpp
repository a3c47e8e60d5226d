#include "core/FrameBuffer.h"

#include "core/DecodeFailure.h"

namespace skarna {

std::uint8_t FrameBuffer::byteAt(int position) const {
    if (position < 0 || position > FRAME_BUFFER_LAST) {
        throw DecodeFailure("frame buffer position " + std::to_string(position) + " cannot be read");
    }
    return frameBytes[static_cast<std::size_t>(position)];
}

}  // namespace skarna
