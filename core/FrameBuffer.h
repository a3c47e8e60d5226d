#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/FixedText.h"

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
    TimeText frameTime;

    // The byte at a position; a position outside 0 to 512 is a failing step.
    [[gnu::always_inline]] std::uint8_t byteAt(int position) const {
        if (position < 0 || position > FRAME_BUFFER_LAST) failUnreadable(position);
        return frameBytes[static_cast<std::size_t>(position)];
    }

    // The hex dump of the frame placed last: two upper-case hex digits and a
    // blank per byte. Few frames are ever shown, so it is written out when it
    // is read, from the bytes the reader placed.
    const std::string& hexDump() const;
    // The dump is positions 0 to count - 1 (a KISS frame, command byte first).
    void dumpFramePositions(std::size_t count);
    // The dump is two zero bytes, then positions 1 to count (a SatNOGS line).
    void dumpExportPositions(std::size_t count);
    // The dump is this text.
    void setHexDump(std::string_view dump);

private:
    [[noreturn]] static void failUnreadable(int position);

    enum class DumpSource : std::uint8_t { Text, FramePositions, ExportPositions };
    mutable DumpSource dumpSource_ = DumpSource::Text;
    std::uint16_t dumpCount_ = 0;
    mutable std::string hexDump_;
};

// Appends the two upper-case hex digits and a blank of each byte.
void appendHexDump(std::string& dump, const std::uint8_t* bytes, std::size_t count);

}  // namespace skarna
