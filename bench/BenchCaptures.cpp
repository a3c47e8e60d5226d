/*
 * Builds synthetic benchmark captures: appendBetweenFends wraps bytes in FENDs and escapes FEND
 * and FESC, and BenchCaptureWriter draws frames from one seeded generator, a frame counter and a
 * millisecond clock. Both append methods take their frame from nextFrame, so they share that
 * state. Calls interleaved on one writer shift the frames each gets, while two writers with the
 * same kinds give equal frames.
 */
#include "BenchCaptures.h"

namespace skarna::bench {
namespace {

constexpr std::uint8_t FEND = 0xC0;
constexpr std::uint8_t FESC = 0xDB;
constexpr std::uint8_t TFEND = 0xDC;
constexpr std::uint8_t TFESC = 0xDD;
constexpr std::uint32_t SEED = 20221123;
constexpr std::uint64_t FIRST_MILLIS = 1669211109000;  // 2022-11-23 13:45:09 UTC
constexpr std::uint64_t MILLIS_BETWEEN_FRAMES = 10007;

}  // namespace

void appendBetweenFends(std::string& capture, std::span<const std::uint8_t> frame) {
    capture += static_cast<char>(FEND);
    for (const std::uint8_t byte : frame) {
        if (byte == FEND) {
            capture += static_cast<char>(FESC);
            capture += static_cast<char>(TFEND);
        } else if (byte == FESC) {
            capture += static_cast<char>(FESC);
            capture += static_cast<char>(TFESC);
        } else {
            capture += static_cast<char>(byte);
        }
    }
    capture += static_cast<char>(FEND);
}

BenchCaptureWriter::BenchCaptureWriter(std::span<const FrameKind> kinds)
    : kinds_(kinds), random_(SEED), millis_(FIRST_MILLIS) {}

BenchCaptureWriter::Frame BenchCaptureWriter::nextFrame() {
    // The counter cycles through kinds; with MIXED_KINDS frames 0, 1, 2, 3 are Beacon, Eps, Obc,
    // Beacon.
    const FrameKind kind = kinds_[frameNumber_++ % kinds_.size()];
    Frame frame{};
    // One draw per byte, keeping its low byte, so the generator advances 273 draws per frame.
    for (auto& byte : frame) byte = static_cast<std::uint8_t>(random_());
    frame[0] = 0;  // KISS data frame, port 0
    auto at = [&frame](int position) -> std::uint8_t& { return frame[static_cast<std::size_t>(position)]; };
    switch (kind) {
    case FrameKind::Beacon: at(38) = 7; break;
    case FrameKind::Eps:
        at(38) = 254;
        // Nonzero battery thermistor readings, so that every block decodes in full.
        at(82) |= 0x01;
        at(84) |= 0x01;
        break;
    case FrameKind::Obc:
        at(38) = 128;
        at(43) = 0xF0;  // full size
        at(44) = 0x00;
        at(45) = 0;     // first part
        at(46) = 0x7F;  // every section
        at(47) = 0x03;
        break;
    }
    return frame;
}

void BenchCaptureWriter::appendKissFrame(std::string& capture) {
    // First byte 9, then bytes 1 to 8 carry millis_ most significant first (k = 1 shifts by 56).
    std::array<std::uint8_t, 9> time{9};
    for (int k = 1; k <= 8; ++k) time[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(millis_ >> (64 - 8 * k));
    millis_ += MILLIS_BETWEEN_FRAMES;
    appendBetweenFends(capture, time);
    appendBetweenFends(capture, nextFrame());
}

void BenchCaptureWriter::appendSatnogsLine(std::string& text) {
    static constexpr char DIGITS[] = "0123456789ABCDEF";
    // Read before nextFrame advances the counter, so the first line reads ":00" and frame 61 gives
    // ":01".
    const auto second = static_cast<int>((frameNumber_) % 60);
    text += "2022-11-23 13:45:";
    text += static_cast<char>('0' + second / 10);
    text += static_cast<char>('0' + second % 10);
    text += '|';
    const Frame frame = nextFrame();
    // Byte 0, the command byte, is skipped: 272 bytes give 544 hex digits.
    for (std::size_t k = 1; k < frame.size(); ++k) {
        text += DIGITS[frame[k] >> 4];
        text += DIGITS[frame[k] & 0x0F];
    }
    text += "\r\n";
}

}  // namespace skarna::bench
