#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace skarna {

// One telemetry frame as a reader finds it, before anything is decoded.
struct FoundFrame {
    std::span<const std::uint8_t> bytes;  // the 272 frame bytes (frame-buffer positions 1 to 272)
    std::string_view frameTime;           // the time text the frame would be stamped with
    std::string_view station;             // the station the capture names for it; empty when it names none
};

// Takes the telemetry frames of a capture in place of decodeTelemetryFrame:
// the mission archive stores frames by their bytes without decoding them. A
// reader without a sink decodes each frame into the store, as always.
class TelemetryFrameSink {
public:
    virtual ~TelemetryFrameSink() = default;
    virtual void takeFrame(const FoundFrame& frame) = 0;
};

}  // namespace skarna
