#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace skarna {

// One telemetry frame as a reader finds it, before anything is decoded.
struct FoundFrame {
    std::span<const std::uint8_t> bytes;  // the 272 frame bytes (frame-buffer positions 1 to 272)
    // The time text the frame would be stamped with; empty when the time came
    // from a numeric KISS time frame: a sink gets its milliseconds instead,
    // since writing them out as text only for the sink to read them back cost
    // as much as the archive's own work on the frame.
    std::string_view frameTime;
    std::string_view station;  // the station the capture names for it; empty when it names none
    std::optional<std::uint64_t> timeMillis;  // a numeric time frame's milliseconds since 1970 UTC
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
