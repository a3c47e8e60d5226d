#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "support/TestFrames.h"

namespace skarna::test {

inline constexpr std::uint64_t FIRST_MILLIS = 1'606'415'516'000ULL;

// A capture of beacon frames whose TX PA Volt code bytes are given, each frame
// after a time frame a second later than the one before.
inline std::string kissCapture(std::uint64_t startMillis, std::initializer_list<std::uint8_t> txPaVoltCodes) {
    std::string bytes;
    std::uint64_t millis = startMillis;
    for (const std::uint8_t code : txPaVoltCodes) {
        bytes += kissTimeFrame(millis);
        bytes += kissTelemetryFrame(TelemetryFrame{}.at(24, {code}).dataType(0));
        millis += 1000;
    }
    return bytes;
}

// One line of a SatNOGS export carrying a beacon frame with that TX PA Volt code.
inline std::string satnogsLine(std::uint8_t txPaVoltCode) {
    const TelemetryFrame frame = TelemetryFrame{}.at(24, {txPaVoltCode}).dataType(0);
    return "2020-11-26 18:31:56|" + hexText(frame) + "\r\n";
}

}  // namespace skarna::test
