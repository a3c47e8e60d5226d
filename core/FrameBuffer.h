#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace skarna {

inline constexpr int FRAME_BUFFER_LAST = 512;   // positions 0 to 512
inline constexpr int TELEMETRY_FRAME_SIZE = 272;

// The one place where the bytes of the frame being decoded live. A telemetry
// frame's byte k lies at position k + 1; a KISS frame also puts its command byte
// at position 0. The buffer is never cleared: positions past the current frame
// keep what an earlier, longer frame left there.
struct FrameBuffer {
    std::array<std::uint8_t, FRAME_BUFFER_LAST + 1> frameBytes{};
    std::int16_t frameLength = 0;
    std::string hexDump;
    std::string frameTime;

    // The byte at a position; a position outside 0 to 512 is a failing step.
    std::uint8_t byteAt(int position) const;
};

}  // namespace skarna
