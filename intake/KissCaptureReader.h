#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/FrameBuffer.h"
#include "intake/KissRun.h"
#include "intake/ReadSummary.h"
#include "intake/TelemetryFrameSink.h"
#include "intake/WholeKissRun.h"

namespace skarna {

struct TelemetryCore;

inline constexpr std::size_t KISS_TELEMETRY_FRAME_SIZE = 273;  // command byte + 272 frame bytes

// Reads KISS captures (*.kss) as their bytes arrive, in pieces of any size:
// frames cut at FEND, escapes undone, time frames (command byte 9) setting
// frameTime, 273-byte frames decoded. Each frame is handed over as soon as its
// FEND arrives; what the reader holds between pieces is the run the next FEND
// will end, bounded whatever the input.
//
// The text of a numeric time frame is written into frameTime when a frame is
// decoded with it (or handed to a sink), or when the capture ends. Once the
// store is full and no sink or tap takes the frames, frames are only counted: they
// are not placed in the frame buffer (apart from the bytes past a telemetry
// frame's end, which a later frame may read) nor decoded.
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
    // A run that a FEND ended: its first bytes (all of them unless it is
    // overlong), its length counted in full.
    struct Run {
        std::string_view kept;
        std::uint64_t length;
        bool overlong;
    };
    // A run the KissRun put together.
    void takeFrame(const Run& run);
    // A run read whole from the piece at hand (into wholeRun_).
    void takeWholeRun(std::string_view frame);
    // Counts the frame and reads it as a time frame or decodes it as telemetry;
    // `assembled` is the KissRun that put the run together, or none for a run read whole.
    void readFrame(const Run& run, const KissRun* assembled);
    // Puts the frame's first bytes (at most the buffer's) into the frame buffer,
    // or only its stale positions once the store is full.
    void placeFrame(std::string_view dumped, bool overlong);
    void keepPositionsPastTelemetry(std::string_view dumped);
    void takeTimeFrame(const Run& run, const KissRun* assembled);
    void writePendingTime();
    void decodeFrame();

    TelemetryCore& core_;
    TelemetryFrameSink* sink_ = nullptr;
    TelemetryFrameSink* tap_ = nullptr;
    std::optional<std::uint64_t> timeMillis_;  // the time of a numeric time frame, kept for the sink
    // Whether this capture has given a time frame: until then the frame
    // buffer's time is one an earlier capture left, which the records keep
    // but which is no time of this capture's frames for a sink or a tap.
    bool timeOfThisCapture_ = false;
    KissRun run_;
    std::array<char, FRAME_BUFFER_LAST + 1 + WHOLE_RUN_SLACK> wholeRun_;  // a run read whole, unescaped
    ReadSummary summary_;
    std::uint64_t pendingMillis_ = 0;  // of the numeric time frame not yet written into frameTime
    bool timePending_ = false;
    // The date part of the last time text written, and its day.
    char keptDate_[16] = {};
    std::size_t keptDateLength_ = 0;
    std::uint64_t keptDay_ = 0;
    bool dateKept_ = false;
};

}  // namespace skarna
