#include "intake/KissCaptureReader.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "decode/BeaconDecoder.h"
#include "core/DecodeFailure.h"
#include "decode/TelemetryCore.h"
#include "intake/KissTimeText.h"

namespace skarna {
namespace {

constexpr std::size_t NUMERIC_TIME_FRAME_SIZE = 9;  // command byte + 8 bytes of milliseconds
constexpr std::size_t SHORT_RUN = 64;

}  // namespace

void KissCaptureReader::push(std::string_view bytes) {
    summary_.bytesRead += bytes.size();
    // Every run that a FEND ends is a frame candidate; empty runs are passed over.
    std::size_t start = 0;
    while (start < bytes.size()) {
        const void* found = std::memchr(bytes.data() + start, FEND, bytes.size() - start);
        const std::size_t end =
            found ? static_cast<std::size_t>(static_cast<const char*>(found) - bytes.data()) : bytes.size();
        const std::string_view part = bytes.substr(start, end - start);
        // A short whole run within this piece (a time frame) that holds no
        // escape is read where it lies; others are put together by the run,
        // which looks for escapes itself.
        if (found && run_.empty() && part.size() <= SHORT_RUN && !std::memchr(part.data(), FESC, part.size())) {
            if (!part.empty()) takeFrame({part, part.size(), false}, nullptr);
            start = end + 1;
            continue;
        }
        if (!part.empty()) run_.append(part);
        if (!found) break;
        run_.end();
        if (!run_.empty()) takeFrame({run_.kept(), run_.length(), run_.overlong()}, &run_);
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

void KissCaptureReader::takeFrame(const Run& run, const KissRun* assembled) {
    ++summary_.framesSeen;
    const std::string_view frame = run.kept;
    // A run longer than a frame length can count is passed over like any other
    // frame that is not telemetry: its length saturates, and its first 513 bytes
    // go to the buffer and the dump.
    const bool overlong = run.overlong;
    if (overlong) ++summary_.framesCutOff;
    const std::size_t dumped = overlong ? core_.frameBuffer.frameBytes.size() : frame.size();
    const bool timeFrame = static_cast<std::uint8_t>(frame[0]) == TIME_FRAME_COMMAND;
    const bool telemetryFrame = !timeFrame && run.length == KISS_TELEMETRY_FRAME_SIZE;

    // A sink or a tap takes every telemetry frame, whatever the store holds.
    if (core_.store.full() && !sink_ && !tap_) {
        keepPositionsPastTelemetry(frame.substr(0, dumped));
    } else {
        placeFrame(frame.substr(0, dumped), overlong);
    }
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

void KissCaptureReader::placeFrame(std::string_view dumped, bool overlong) {
    FrameBuffer& buffer = core_.frameBuffer;
    buffer.frameLength = static_cast<std::int16_t>(overlong ? LONGEST_COUNTED_FRAME : dumped.size());
    const std::size_t placed = std::min(dumped.size(), buffer.frameBytes.size());
    std::memcpy(buffer.frameBytes.data(), dumped.data(), placed);
    if (placed == dumped.size()) {
        buffer.dumpFramePositions(placed);
    } else {
        // A long run's dump reaches past the buffer: it is written now, while its bytes are at hand.
        std::string dump;
        appendHexDump(dump, reinterpret_cast<const std::uint8_t*>(dumped.data()), dumped.size());
        buffer.setHexDump(dump);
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
        if (sink_) {
            sink_->takeFrame({std::span(buffer.frameBytes).subspan(1, TELEMETRY_FRAME_SIZE), buffer.frameTime, {},
                              timeMillis_});
            return;
        }
        tap_->takeFrame({std::span(buffer.frameBytes).subspan(1, TELEMETRY_FRAME_SIZE), buffer.frameTime, {},
                         std::nullopt});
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
