#include "intake/KissCaptureReader.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "decode/BeaconDecoder.h"
#include "core/DecodeFailure.h"
#include "core/FieldReaders.h"
#include "decode/TelemetryCore.h"
#include "intake/FileBytes.h"
#include "intake/KissTimeText.h"

namespace skarna {
namespace {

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

void unescapeKiss(std::string_view run, std::string& frame) {
    frame.clear();
    frame.reserve(run.size());
    // Most runs hold few escapes: the plain stretches between FESCs are copied whole.
    std::size_t i = 0;
    while (i < run.size()) {
        const void* found = std::memchr(run.data() + i, FESC, run.size() - i);
        const std::size_t fesc = found ? static_cast<std::size_t>(static_cast<const char*>(found) - run.data()) : run.size();
        frame.append(run.data() + i, fesc - i);
        if (fesc == run.size()) break;
        if (fesc + 1 < run.size()) {
            const auto next = static_cast<std::uint8_t>(run[fesc + 1]);
            if (next == TFEND || next == TFESC) {
                frame += static_cast<char>(next == TFEND ? FEND : FESC);
                i = fesc + 2;
                continue;
            }
        }
        // A FESC that escapes nothing stays, and the byte after it is read as usual.
        frame += static_cast<char>(FESC);
        i = fesc + 1;
    }
}

void KissCaptureReader::readCaptureFile(const std::string& path) {
    const auto bytes = readFileBytes(path);
    if (bytes) readCaptureBytes(*bytes);
}

void KissCaptureReader::readCaptureBytes(std::string_view bytes) {
    // Every run that a FEND ends is a frame candidate; the tail after the last
    // FEND is never read, and empty runs are passed over.
    std::size_t start = 0;
    while (start < bytes.size()) {
        const void* found = std::memchr(bytes.data() + start, FEND, bytes.size() - start);
        if (!found) break;
        const auto end = static_cast<std::size_t>(static_cast<const char*>(found) - bytes.data());
        if (end > start) takeFrame(bytes.substr(start, end - start));
        start = end + 1;
    }
}

void KissCaptureReader::takeFrame(std::string_view run) {
    unescapeKiss(run, frame_);
    FrameBuffer& buffer = core_.frameBuffer;
    const std::size_t length = frame_.size();
    // A run longer than a frame length can count is passed over like any other
    // frame that is not telemetry: its length saturates, and its first 513 bytes
    // go to the buffer and the dump.
    const bool countable = length <= LONGEST_COUNTED_FRAME;
    buffer.frameLength = static_cast<std::int16_t>(countable ? length : LONGEST_COUNTED_FRAME);

    const std::size_t dumped = countable ? length : std::size_t{FRAME_BUFFER_LAST + 1};
    std::memcpy(buffer.frameBytes.data(), frame_.data(), std::min(dumped, buffer.frameBytes.size()));
    writeHexDump(std::string_view(frame_).substr(0, dumped), buffer.hexDump);

    if (buffer.frameBytes[0] == 9) {
        takeTimeFrame();
    } else if (length == KISS_TELEMETRY_FRAME_SIZE) {
        try {
            decodeTelemetryFrame(core_);
        } catch (const DecodeFailure&) {
            // The frame's decoding ends at the failing step; the next frame is read.
        }
    }
}

void KissCaptureReader::takeTimeFrame() {
    FrameBuffer& buffer = core_.frameBuffer;
    if (frame_.size() == 9) {
        std::uint64_t millis = 0;
        for (int k = 1; k <= 8; ++k) millis = millis << 8 | static_cast<std::uint8_t>(frame_[k]);
        buffer.frameTime = kissTimeText(millis);
        return;
    }
    // A text time frame: the 27 characters that end with the first "UTC", when
    // 24 characters stand before it.
    const std::size_t at = frame_.find("UTC");
    if (at == std::string::npos || at < 24) return;
    buffer.frameTime = frame_.substr(at - 24, 27);
}

}  // namespace skarna
