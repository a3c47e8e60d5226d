/*
 * Wraps the one reader that matches the capture kind and cuts incoming bytes just after each frame
 * end, so that no piece holds more than one. Before each piece it notes the store's record counts.
 * After the piece, a change in the reader's telemetry frame count means a frame was decoded, and
 * the listener is told which records that frame added.
 */
#include "intake/LiveCaptureReader.h"

#include <cstring>

#include "decode/TelemetryCore.h"
#include "intake/KissCaptureReader.h"
#include "intake/SatnogsCsvReader.h"

namespace skarna {

LiveCaptureReader::LiveCaptureReader(TelemetryCore& core, CaptureKind kind, LiveFrameListener& listener)
    : core_(core), kind_(kind), listener_(listener) {
    // Exactly one of kiss_ and satnogs_ is set, so each method tests only kiss_.
    if (kind == CaptureKind::Kiss) kiss_ = std::make_unique<KissCaptureReader>(core);
    else satnogs_ = std::make_unique<SatnogsCsvReader>(core);
}

LiveCaptureReader::~LiveCaptureReader() = default;

const ReadSummary& LiveCaptureReader::summary() const { return kiss_ ? kiss_->summary() : satnogs_->summary(); }

std::size_t LiveCaptureReader::heldBytes() const { return kiss_ ? kiss_->heldBytes() : satnogs_->heldBytes(); }

void LiveCaptureReader::setFrameTap(TelemetryFrameSink* tap) {
    if (kiss_) kiss_->setFrameTap(tap);
    else satnogs_->setFrameTap(tap);
}

void LiveCaptureReader::push(std::string_view bytes) {
    const char frameEnd = kiss_ ? static_cast<char>(FEND) : '\n';
    while (!bytes.empty()) {
        const void* found = std::memchr(bytes.data(), frameEnd, bytes.size());
        // The frame end stays in its piece. For example, "ab", FEND, "cd" is handed over as "ab"
        // plus FEND, then as "cd".
        const std::size_t length =
            found ? static_cast<std::size_t>(static_cast<const char*>(found) - bytes.data()) + 1 : bytes.size();
        pushPiece(bytes.substr(0, length));
        bytes.remove_prefix(length);
    }
}

void LiveCaptureReader::pushPiece(std::string_view piece) {
    // The counts are taken before the push, so any rise seen afterwards comes from this piece
    // alone.
    noteCounts();
    if (kiss_) kiss_->push(piece);
    else satnogs_->push(piece);
    const ReadSummary& now = summary();
    tellNewFrame(now.telemetryFrames, now.decodingFailed);
}

ReadSummary LiveCaptureReader::finish() {
    noteCounts();
    ReadSummary finished = kiss_ ? kiss_->finish() : satnogs_->finish();
    // An export's last line without its line end is read now.
    tellNewFrame(finished.telemetryFrames, finished.decodingFailed);
    // The next capture's counts are compared starting from zero.
    telemetryFrames_ = 0;
    decodingFailed_ = 0;
    return finished;
}

void LiveCaptureReader::noteCounts() {
    const TelemetryStore& store = core_.store;
    beacons_ = store.count(ChannelGroup::Beacon);
    eps_ = store.count(ChannelGroup::Eps);
    obc_ = store.count(ChannelGroup::Obc);
}

void LiveCaptureReader::tellNewFrame(long long telemetryFrames, long long decodingFailed) {
    // Time frames and lines that were not understood leave this count unchanged, so the listener
    // hears nothing of them.
    if (telemetryFrames == telemetryFrames_) return;
    const TelemetryStore& store = core_.store;
    LiveFrame frame;
    // A piece holds at most one frame end, so at most one frame was decoded
    // since the counts were noted.
    if (store.count(ChannelGroup::Beacon) > beacons_) frame.beacon = beacons_ + 1;
    if (store.count(ChannelGroup::Eps) > eps_) frame.eps = eps_ + 1;
    if (store.count(ChannelGroup::Obc) > obc_) frame.obc = obc_ + 1;
    frame.decodingFailed = decodingFailed > decodingFailed_;
    telemetryFrames_ = telemetryFrames;
    decodingFailed_ = decodingFailed;
    listener_.frameDecoded(frame);
}

}  // namespace skarna
