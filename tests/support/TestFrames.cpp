/*
 * Builds decoder test inputs: telemetry frames set at one-based buffer positions, their hex text
 * and placement in a FrameBuffer, KISS capture frames, and temporary files holding such bytes.
 * kissTelemetryFrame and kissTimeFrame put a command byte first and hand off to kissFrame, which
 * escapes the bytes and appends the end marker.
 */
#include "support/TestFrames.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <unistd.h>

namespace skarna::test {

TelemetryFrame& TelemetryFrame::at(int position, std::initializer_list<std::uint8_t> values) {
    for (const std::uint8_t value : values) {
        // The range is checked per byte, so a run that starts in range but runs past the last
        // position throws only after writing the bytes that fit.
        if (position < 1 || position > TELEMETRY_FRAME_SIZE) throw std::out_of_range("telemetry frame position");
        bytes[static_cast<std::size_t>(position - 1)] = value;
        ++position;
    }
    return *this;
}

std::string hexText(const TelemetryFrame& frame) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string hex;
    for (const std::uint8_t byte : frame.bytes) {
        hex += digits[byte >> 4];
        hex += digits[byte & 0x0F];
    }
    return hex;
}

void placeFrame(FrameBuffer& buffer, const TelemetryFrame& frame) {
    // Buffer index equals frame position, so frameBytes[0] is never written here.
    for (int position = 1; position <= TELEMETRY_FRAME_SIZE; ++position) buffer.frameBytes[position] = frame[position];
    buffer.frameLength = TELEMETRY_FRAME_SIZE;
}

std::string bytesOf(std::initializer_list<std::uint8_t> values) {
    std::string text;
    for (const std::uint8_t value : values) text += static_cast<char>(value);
    return text;
}

std::string kissEscape(std::string_view frame) {
    std::string escaped;
    for (const char c : frame) {
        const auto byte = static_cast<std::uint8_t>(c);
        if (byte == 0xC0) {
            escaped += bytesOf({0xDB, 0xDC});
        } else if (byte == 0xDB) {
            escaped += bytesOf({0xDB, 0xDD});
        } else {
            escaped += c;
        }
    }
    return escaped;
}

std::string kissFrame(std::string_view frameBytes) { return kissEscape(frameBytes) + '\xC0'; }

std::string kissFrame(std::initializer_list<std::uint8_t> frameBytes) { return kissFrame(bytesOf(frameBytes)); }

std::string kissTelemetryFrame(const TelemetryFrame& frame, std::uint8_t command) {
    return kissFrame(static_cast<char>(command) + frame.text());
}

std::string kissTimeFrame(std::uint64_t millisSinceEpoch) {
    std::string frame(1, '\x09');
    // Shifts from 56 down to 0 emit the eight bytes most significant first; for example, 258 gives
    // six zero bytes, then 0x01 and 0x02.
    for (int shift = 56; shift >= 0; shift -= 8) frame += static_cast<char>((millisSinceEpoch >> shift) & 0xFF);
    return kissFrame(frame);
}

TempFile::TempFile(std::string_view bytes, std::string_view suffix) {
    std::string pattern = "/tmp/skarna-test-XXXXXX" + std::string(suffix);
    // mkstemps keeps the suffix at the end of the name, so only the six X's before it are
    // replaced.
    const int fd = mkstemps(pattern.data(), static_cast<int>(suffix.size()));
    if (fd < 0) throw std::runtime_error("cannot create a temporary file");
    std::size_t written = 0;
    while (written < bytes.size()) {
        const auto n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n <= 0) break;
        written += static_cast<std::size_t>(n);
    }
    ::close(fd);
    path_ = pattern;
}

TempFile::~TempFile() { std::remove(path_.c_str()); }

}  // namespace skarna::test
