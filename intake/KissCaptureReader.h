#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "intake/CaptureReader.h"

namespace skarna {

struct TelemetryCore;

inline constexpr std::uint8_t FEND = 0xC0;
inline constexpr std::uint8_t FESC = 0xDB;
inline constexpr std::uint8_t TFEND = 0xDC;
inline constexpr std::uint8_t TFESC = 0xDD;
inline constexpr std::size_t KISS_TELEMETRY_FRAME_SIZE = 273;  // command byte + 272 frame bytes
inline constexpr std::size_t LONGEST_COUNTED_FRAME = 32767;

// Reads KISS capture files (*.kss): frames cut at FEND, escapes undone, time
// frames (command byte 9) setting frameTime, 273-byte frames decoded.
class KissCaptureReader final : public CaptureReader {
public:
    explicit KissCaptureReader(TelemetryCore& core) : core_(core) {}

    void readCaptureFile(const std::string& path) override;
    void readCaptureBytes(std::string_view bytes) override;

private:
    void takeFrame(std::string_view run);
    void takeTimeFrame();

    TelemetryCore& core_;
    std::string frame_;  // the unescaped frame, reused from frame to frame
};

// Undoes the KISS escapes of one run in a single left-to-right pass: FESC TFEND
// gives FEND, FESC TFESC gives FESC; any other FESC stays as it is.
void unescapeKiss(std::string_view run, std::string& frame);

}  // namespace skarna
