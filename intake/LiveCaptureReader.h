#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "intake/CaptureKind.h"
#include "intake/ReadSummary.h"

namespace skarna {

class KissCaptureReader;
class SatnogsCsvReader;
class TelemetryFrameSink;
struct TelemetryCore;

// What one telemetry frame of a live capture gave: the records it stored.
struct LiveFrame {
    int beacon = 0;  // the beacon record; 0 when the beacon table was full and nothing was stored
    int eps = 0;     // the EPS record of the same frame; 0 when it gave none
    int obc = 0;     // the OBC record of the same frame; 0 when it gave none
    bool decodingFailed = false;  // its decoding ended at a failing step (what was stored before stays)
};

// Told after each telemetry frame of a live capture, before the next one is read.
class LiveFrameListener {
public:
    virtual ~LiveFrameListener() = default;
    virtual void frameDecoded(const LiveFrame& frame) = 0;
};

// Reads a capture that arrives while a pass goes on (from a KISS server, or a
// file that grows) with the reader of its kind, and tells the listener of
// each telemetry frame as soon as it has been decoded: the bytes are handed to
// the reader up to each frame end (FEND for KISS, LF for a SatNOGS export,
// whose lines are read forward, in the order they arrive), so that the listener
// hears of a frame before the bytes after it are read.
class LiveCaptureReader {
public:
    LiveCaptureReader(TelemetryCore& core, CaptureKind kind, LiveFrameListener& listener);
    ~LiveCaptureReader();
    LiveCaptureReader(const LiveCaptureReader&) = delete;
    LiveCaptureReader& operator=(const LiveCaptureReader&) = delete;

    void push(std::string_view bytes);
    // The capture has ended (the connection closed, the file was replaced):
    // a KISS frame without its FEND is dropped and counted as cut off; the last
    // line of an export without its line end is read. Returns what the capture
    // gave; the reader is then ready for another capture.
    ReadSummary finish();

    // What the capture has given so far.
    const ReadSummary& summary() const;
    // Memory held between pieces: the frame or line not yet ended, bounded.
    std::size_t heldBytes() const;
    CaptureKind kind() const { return kind_; }
    // Shows the tap each telemetry frame just before it is decoded.
    void setFrameTap(TelemetryFrameSink* tap);

private:
    void pushPiece(std::string_view piece);
    void noteCounts();
    void tellNewFrame(long long telemetryFrames, long long decodingFailed);

    TelemetryCore& core_;
    CaptureKind kind_;
    LiveFrameListener& listener_;
    std::unique_ptr<KissCaptureReader> kiss_;
    std::unique_ptr<SatnogsCsvReader> satnogs_;
    // The reader's counts when the listener was last told.
    long long telemetryFrames_ = 0;
    long long decodingFailed_ = 0;
    // The store's counts before the piece being read.
    int beacons_ = 0;
    int eps_ = 0;
    int obc_ = 0;
};

}  // namespace skarna
