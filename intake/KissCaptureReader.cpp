#include "intake/KissCaptureReader.h"

#include <cstring>

#include "core/BeaconDecoder.h"
#include "core/DecodeFailure.h"
#include "core/FieldReaders.h"
#include "core/TelemetryCore.h"
#include "intake/FileBytes.h"
#include "intake/KissTimeText.h"

namespace skarna {

void unescapeKiss(std::string_view run, std::string& frame) {
    frame.clear();
    frame.reserve(run.size());
    for (std::size_t i = 0; i < run.size(); ++i) {
        const auto byte = static_cast<std::uint8_t>(run[i]);
        if (byte == FESC && i + 1 < run.size()) {
            const auto next = static_cast<std::uint8_t>(run[i + 1]);
            if (next == TFEND || next == TFESC) {
                frame += static_cast<char>(next == TFEND ? FEND : FESC);
                ++i;
                continue;
            }
        }
        frame += static_cast<char>(byte);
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
    buffer.hexDump.clear();
    buffer.hexDump.reserve(3 * dumped);
    for (std::size_t k = 0; k < dumped; ++k) {
        const auto byte = static_cast<std::uint8_t>(frame_[k]);
        if (k <= FRAME_BUFFER_LAST) buffer.frameBytes[k] = byte;
        appendHexDumpByte(buffer.hexDump, byte);
    }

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
