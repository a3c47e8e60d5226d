#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "core/FrameBuffer.h"

namespace skarna::test {

// A 272-byte telemetry frame addressed by frame-buffer position (frame byte k at
// position k + 1), all zeros until set.
struct TelemetryFrame {
    std::array<std::uint8_t, TELEMETRY_FRAME_SIZE> bytes{};

    // Sets the bytes from a position on.
    TelemetryFrame& at(int position, std::initializer_list<std::uint8_t> values);
    TelemetryFrame& dataType(std::uint8_t type) { return at(38, {type}); }
    std::uint8_t operator[](int position) const { return bytes[static_cast<std::size_t>(position - 1)]; }
    std::string text() const { return {reinterpret_cast<const char*>(bytes.data()), bytes.size()}; }
};

// The frame as a SatNOGS export writes it: two upper-case hex digits per byte.
std::string hexText(const TelemetryFrame& frame);

// Places the frame at positions 1 to 272, as the readers do before decoding.
void placeFrame(FrameBuffer& buffer, const TelemetryFrame& frame);

std::string bytesOf(std::initializer_list<std::uint8_t> values);
// The KISS escapes of one frame's bytes: FEND as FESC TFEND, FESC as FESC TFESC.
std::string kissEscape(std::string_view frame);
// One frame as a capture writes it: the escaped bytes followed by FEND.
std::string kissFrame(std::string_view frameBytes);
std::string kissFrame(std::initializer_list<std::uint8_t> frameBytes);
// A telemetry frame after its KISS command byte, as written to a capture.
std::string kissTelemetryFrame(const TelemetryFrame& frame, std::uint8_t command = 0);
// A numeric time frame: command byte 9 and the milliseconds big-endian.
std::string kissTimeFrame(std::uint64_t millisSinceEpoch);

// A temporary file holding the bytes; removed when the object goes.
class TempFile {
public:
    explicit TempFile(std::string_view bytes, std::string_view suffix = ".kss");
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace skarna::test
