#include "intake/KissCaptureReader.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "decode/BeaconDecoder.h"
#include "core/DecodeFailure.h"
#include "decode/TelemetryCore.h"
#include "intake/KissTimeText.h"
#include "intake/WholeKissRun.h"

namespace skarna {
namespace {

constexpr std::size_t NUMERIC_TIME_FRAME_SIZE = 9;  // command byte + 8 bytes of milliseconds

// A long run's dump reaches past the buffer: it is written now, while its
// bytes are at hand. Kept apart so that placing the common frame stays short.
[[gnu::cold, gnu::noinline]] void writeLongRunDump(FrameBuffer& buffer, std::string_view dumped) {
    std::string dump;
    appendHexDump(dump, reinterpret_cast<const std::uint8_t*>(dumped.data()), dumped.size());
    buffer.setHexDump(dump);
}

}  // namespace

void KissCaptureReader::push(std::string_view bytes) {
    summary_.bytesRead += bytes.size();
    // Every run that a FEND ends is a frame candidate; empty runs are passed over.
    std::size_t start = 0;
    while (start < bytes.size()) {
        // A run that starts and ends within this piece and fits into the frame
        // buffer is read in one pass, its end found while it is unescaped.
        if (run_.empty()) {
            if (const auto whole = unescapeWholeRun(bytes.substr(start), wholeRun_.data(), FRAME_BUFFER_LAST + 1)) {
                if (whole->length > 0) takeWholeRun({wholeRun_.data(), whole->length});
                start += whole->escapedLength + 1;
                continue;
            }
        }
        // Others are put together by the run, part by part.
        const void* found = std::memchr(bytes.data() + start, FEND, bytes.size() - start);
        const std::size_t end =
            found ? static_cast<std::size_t>(static_cast<const char*>(found) - bytes.data()) : bytes.size();
        if (end > start) run_.append(bytes.substr(start, end - start));
        if (!found) break;
        run_.end();
        if (!run_.empty()) takeFrame({run_.kept(), run_.length(), run_.overlong()});
        run_.clear();
        start = end + 1;
    }
}

ReadSummary KissCaptureReader::finish() {
    // The run after the last FEND is never read.
    if (!run_.empty()) ++summary_.framesCutOff;
    run_.clear();
    writePendingTime();
    ReadSummary summary = summary_;
    summary_ = ReadSummary{};
    return summary;
}

ReadSummary KissCaptureReader::readCaptureBytes(std::string_view bytes) {
    push(bytes);
    return finish();
}

// Inlined where runs are taken: it runs once per frame.
[[gnu::always_inline]] inline void KissCaptureReader::placeFrame(std::string_view dumped, bool overlong) {
    // Once the store is full, frames go to the buffer only for a sink or a
    // tap, which take every telemetry frame whatever the store holds.
    if (core_.store.full() && !sink_ && !tap_) [[unlikely]] {
        keepPositionsPastTelemetry(dumped);
        return;
    }
    FrameBuffer& buffer = core_.frameBuffer;
    buffer.frameLength = static_cast<std::int16_t>(overlong ? LONGEST_COUNTED_FRAME : dumped.size());
    const std::size_t placed = std::min(dumped.size(), buffer.frameBytes.size());
    std::memcpy(buffer.frameBytes.data(), dumped.data(), placed);
    if (placed == dumped.size()) [[likely]] {
        buffer.dumpFramePositions(placed);
    } else {
        writeLongRunDump(buffer, dumped);
    }
}

void KissCaptureReader::takeFrame(const Run& run) {
    const std::string_view frame = run.kept;
    // A run longer than a frame length can count is passed over like any other
    // frame that is not telemetry: its length saturates, and its first 513 bytes
    // go to the buffer and the dump.
    if (run.overlong) ++summary_.framesCutOff;
    const std::size_t dumped = run.overlong ? core_.frameBuffer.frameBytes.size() : frame.size();
    placeFrame(frame.substr(0, dumped), run.overlong);
    readFrame(run, &run_);
}

void KissCaptureReader::takeWholeRun(std::string_view frame) {
    placeFrame(frame, false);
    readFrame({frame, frame.size(), false}, nullptr);
}

void KissCaptureReader::readFrame(const Run& run, const KissRun* assembled) {
    ++summary_.framesSeen;
    const bool timeFrame = static_cast<std::uint8_t>(run.kept[0]) == TIME_FRAME_COMMAND;
    const bool telemetryFrame = !timeFrame && run.length == KISS_TELEMETRY_FRAME_SIZE;
    if (timeFrame) {
        ++summary_.timeFrames;
        takeTimeFrame(run, assembled);
    } else if (telemetryFrame) {
        ++summary_.telemetryFrames;
        decodeFrame();
    } else {
        ++summary_.otherFrames;
    }
}

void KissCaptureReader::keepPositionsPastTelemetry(std::string_view dumped) {
    // Only a frame's bytes past a telemetry frame's end can reach a later
    // frame's decoding (as stale positions); the rest is overwritten first.
    FrameBuffer& buffer = core_.frameBuffer;
    const std::size_t placed = std::min(dumped.size(), buffer.frameBytes.size());
    if (placed > KISS_TELEMETRY_FRAME_SIZE) {
        std::memcpy(buffer.frameBytes.data() + KISS_TELEMETRY_FRAME_SIZE, dumped.data() + KISS_TELEMETRY_FRAME_SIZE,
                    placed - KISS_TELEMETRY_FRAME_SIZE);
    }
}

void KissCaptureReader::takeTimeFrame(const Run& run, const KissRun* assembled) {
    if (run.length == NUMERIC_TIME_FRAME_SIZE) {
        const std::string_view frame = run.kept;
        // Eight bytes, most significant first.
        std::uint64_t millis;
        std::memcpy(&millis, frame.data() + 1, 8);
        if constexpr (std::endian::native == std::endian::little) millis = __builtin_bswap64(millis);
        timeOfThisCapture_ = true;
        if (sink_) {
            // A sink takes the milliseconds themselves, without a text.
            core_.frameBuffer.frameTime.clear();
            timeMillis_ = millis;
        } else {
            pendingMillis_ = millis;
            timePending_ = true;
        }
        return;
    }
    // A text time frame without a usable "UTC" leaves the time as it was.
    if (auto text = assembled ? assembled->textTime() : textTimeIn(run.kept)) {
        core_.frameBuffer.frameTime = *text;
        timeOfThisCapture_ = true;
        timePending_ = false;
        timeMillis_.reset();
    }
}

void KissCaptureReader::writePendingTime() {
    if (!timePending_) return;
    timePending_ = false;
    // A pass lies within a day or two: the date is written once per day.
    const std::uint64_t day = kissDayOf(pendingMillis_);
    if (!dateKept_ || day != keptDay_) {
        keptDateLength_ = static_cast<std::size_t>(writeKissDate(keptDate_, pendingMillis_) - keptDate_);
        keptDay_ = day;
        dateKept_ = true;
    }
    // The whole 16 bytes of the kept date are copied, whatever its length: a
    // copy of fixed size takes two moves; the time of day overwrites the rest.
    static_assert(sizeof keptDate_ + 16 <= TimeText::capacity);
    core_.frameBuffer.frameTime.assignWritten([this](char* text) {
        std::memcpy(text, keptDate_, sizeof keptDate_);
        return writeKissTimeOfDay(text + keptDateLength_, pendingMillis_);
    });
}

void KissCaptureReader::decodeFrame() {
    // A sink or a tap is shown every telemetry frame with its time, whatever the store holds.
    if (sink_ || tap_) {
        writePendingTime();
        const FrameBuffer& buffer = core_.frameBuffer;
        const std::string_view time = timeOfThisCapture_ ? std::string_view(buffer.frameTime) : std::string_view();
        if (sink_) {
            sink_->takeFrame({std::span(buffer.frameBytes).subspan(1, TELEMETRY_FRAME_SIZE), time, {}, timeMillis_});
            return;
        }
        tap_->takeFrame({std::span(buffer.frameBytes).subspan(1, TELEMETRY_FRAME_SIZE), time, {}, std::nullopt});
    }
    if (core_.store.full()) {
        // The frame's records would not fit: it is only counted.
        core_.store.appendRecord(ChannelGroup::Beacon);
        ++summary_.framesNotStored;
        return;
    }
    writePendingTime();
    const int notStoredBefore = core_.store.framesNotStored();
    try {
        decodeTelemetryFrame(core_);
    } catch (const DecodeFailure&) {
        // The frame's decoding ends at the failing step; the next frame is read.
        ++summary_.decodingFailed;
    }
    summary_.framesNotStored += core_.store.framesNotStored() - notStoredBefore;
}

}  // namespace skarna
