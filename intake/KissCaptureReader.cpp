#include "intake/KissCaptureReader.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "decode/BeaconDecoder.h"
#include "core/DecodeFailure.h"
#include "decode/TelemetryCore.h"
#include "intake/KissTimeText.h"

namespace skarna {
namespace {

constexpr std::size_t NUMERIC_TIME_FRAME_SIZE = 9;  // command byte + 8 bytes of milliseconds

// Two upper-case hex digits and a blank per byte (byteToHex2's digits), for
// every byte value.
struct HexDumpTable {
    std::array<std::array<char, 4>, 256> entries{};
    constexpr HexDumpTable() {
        constexpr char DIGITS[] = "0123456789ABCDEF";
        for (int byte = 0; byte < 256; ++byte) entries[byte] = {DIGITS[byte >> 4], DIGITS[byte & 0x0F], ' ', ' '};
    }
};
constexpr HexDumpTable HEX_DUMP_TABLE;

// The dump of every frame is built, so this is the reader's busiest loop: each
// byte's three characters go out as one four-character store, the fourth being
// overwritten by the next byte's.
void writeHexDump(std::string_view frame, std::string& dump) {
    dump.resize(3 * frame.size() + 1);
    char* out = dump.data();
    for (const char c : frame) {
        std::memcpy(out, HEX_DUMP_TABLE.entries[static_cast<std::uint8_t>(c)].data(), 4);
        out += 3;
    }
    dump.pop_back();
}

}  // namespace

void KissCaptureReader::push(std::string_view bytes) {
    summary_.bytesRead += bytes.size();
    // Every run that a FEND ends is a frame candidate; empty runs are passed over.
    std::size_t start = 0;
    while (start < bytes.size()) {
        const void* found = std::memchr(bytes.data() + start, FEND, bytes.size() - start);
        const std::size_t end =
            found ? static_cast<std::size_t>(static_cast<const char*>(found) - bytes.data()) : bytes.size();
        if (end > start) run_.append(bytes.substr(start, end - start));
        if (!found) break;
        run_.end();
        if (!run_.empty()) takeFrame();
        run_.clear();
        start = end + 1;
    }
}

ReadSummary KissCaptureReader::finish() {
    // The run after the last FEND is never read.
    if (!run_.empty()) ++summary_.framesCutOff;
    run_.clear();
    ReadSummary summary = summary_;
    summary_ = ReadSummary{};
    return summary;
}

ReadSummary KissCaptureReader::readCaptureBytes(std::string_view bytes) {
    push(bytes);
    return finish();
}

void KissCaptureReader::takeFrame() {
    ++summary_.framesSeen;
    FrameBuffer& buffer = core_.frameBuffer;
    const std::string_view frame = run_.kept();
    // A run longer than a frame length can count is passed over like any other
    // frame that is not telemetry: its length saturates, and its first 513 bytes
    // go to the buffer and the dump.
    const bool overlong = run_.overlong();
    if (overlong) ++summary_.framesCutOff;
    buffer.frameLength = static_cast<std::int16_t>(overlong ? LONGEST_COUNTED_FRAME : frame.size());

    const std::size_t dumped = overlong ? buffer.frameBytes.size() : frame.size();
    std::memcpy(buffer.frameBytes.data(), frame.data(), std::min(dumped, buffer.frameBytes.size()));
    // The dump is for the Debug tab of decoded frames; a sink takes the bytes alone.
    if (!sink_) writeHexDump(frame.substr(0, dumped), buffer.hexDump);

    if (buffer.frameBytes[0] == TIME_FRAME_COMMAND) {
        ++summary_.timeFrames;
        takeTimeFrame();
    } else if (run_.length() == KISS_TELEMETRY_FRAME_SIZE) {
        ++summary_.telemetryFrames;
        decodeFrame();
    } else {
        ++summary_.otherFrames;
    }
}

void KissCaptureReader::takeTimeFrame() {
    FrameBuffer& buffer = core_.frameBuffer;
    if (run_.length() == NUMERIC_TIME_FRAME_SIZE) {
        const std::string_view frame = run_.kept();
        std::uint64_t millis = 0;
        for (std::size_t k = 1; k < NUMERIC_TIME_FRAME_SIZE; ++k) {
            millis = millis << 8 | static_cast<std::uint8_t>(frame[k]);
        }
        if (sink_) {
            buffer.frameTime.clear();
            timeMillis_ = millis;
        } else {
            buffer.frameTime = kissTimeText(millis);
        }
        return;
    }
    // A text time frame without a usable "UTC" leaves the time as it was.
    if (auto text = run_.textTime()) {
        buffer.frameTime = std::move(*text);
        timeMillis_.reset();
    }
}

void KissCaptureReader::decodeFrame() {
    if (sink_) {
        const FrameBuffer& buffer = core_.frameBuffer;
        sink_->takeFrame({std::span(buffer.frameBytes).subspan(1, TELEMETRY_FRAME_SIZE), buffer.frameTime, {}, timeMillis_});
        return;
    }
    if (tap_) {
        const FrameBuffer& buffer = core_.frameBuffer;
        tap_->takeFrame({std::span(buffer.frameBytes).subspan(1, TELEMETRY_FRAME_SIZE), buffer.frameTime, {}, std::nullopt});
    }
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
