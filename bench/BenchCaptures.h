#pragma once

#include <array>
#include <cstdint>
#include <random>
#include <span>
#include <string>

namespace skarna::bench {

enum class FrameKind { Beacon, Eps, Obc };

// The frame kinds of the "mixed" captures, taken in turn.
inline constexpr FrameKind MIXED_KINDS[] = {FrameKind::Beacon, FrameKind::Eps, FrameKind::Obc};

// One KISS frame as a capture holds it: between two FENDs, FEND and FESC in
// its bytes escaped.
void appendBetweenFends(std::string& capture, std::span<const std::uint8_t> frame);

// Writes the telemetry frames that the benchmarks and the timing script read:
// random bytes everywhere (FEND and FESC included, so escapes occur as in real
// captures), with the fields that steer decoding set to each kind's values,
// the kinds taken in turn. The same seed gives the same frames as KISS
// capture and as SatNOGS export.
class BenchCaptureWriter {
public:
    explicit BenchCaptureWriter(std::span<const FrameKind> kinds);

    // gr-satellites' KISS file sink: a numeric time frame of the reception
    // time, then the telemetry frame, each between two FENDs.
    void appendKissFrame(std::string& capture);
    // A SatNOGS export line: the time, "|", the frame's hex text, CR LF.
    void appendSatnogsLine(std::string& text);

private:
    using Frame = std::array<std::uint8_t, 273>;  // command byte + 272 frame bytes
    Frame nextFrame();

    std::span<const FrameKind> kinds_;
    std::mt19937 random_;
    std::uint64_t frameNumber_ = 0;
    std::uint64_t millis_;
};

}  // namespace skarna::bench
