#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "intake/KissRun.h"
#include "intake/ReadSummary.h"
#include "intake/TelemetryFrameSink.h"

namespace skarna {

struct TelemetryCore;

inline constexpr std::size_t KISS_TELEMETRY_FRAME_SIZE = 273;  // command byte + 272 frame bytes

// Reads KISS captures (*.kss) as their bytes arrive, in pieces of any size:
// frames cut at FEND, escapes undone, time frames (command byte 9) setting
// frameTime, 273-byte frames decoded. Each frame is handed over as soon as its
// FEND arrives; what the reader holds between pieces is the run the next FEND
// will end, bounded whatever the input.
class KissCaptureReader {
public:
    explicit KissCaptureReader(TelemetryCore& core) : core_(core) {}

    // Telemetry frames go to the sink instead of being decoded (none: decoded).
    void setFrameSink(TelemetryFrameSink* sink) { sink_ = sink; }
    // The tap is shown each telemetry frame just before it is decoded (the
    // archive of a live pass keeps every frame, stored or not).
    void setFrameTap(TelemetryFrameSink* tap) { tap_ = tap; }

    // The next bytes of the capture.
    void push(std::string_view bytes);
    // The capture has ended: the run after its last FEND is never read (it is
    // counted as cut off when it holds bytes). Returns what the capture gave;
    // the reader is then ready for another capture.
    ReadSummary finish();
    // A whole capture held in memory: push and finish.
    ReadSummary readCaptureBytes(std::string_view bytes);

    // What the capture has given so far.
    const ReadSummary& summary() const { return summary_; }
    // Memory held between pieces.
    std::size_t heldBytes() const { return run_.heldBytes(); }

private:
    void takeFrame();
    void takeTimeFrame();
    void decodeFrame();

    TelemetryCore& core_;
    TelemetryFrameSink* sink_ = nullptr;
    TelemetryFrameSink* tap_ = nullptr;
    std::optional<std::uint64_t> timeMillis_;  // the time of a numeric time frame, kept for the sink
    KissRun run_;
    ReadSummary summary_;
};

}  // namespace skarna
