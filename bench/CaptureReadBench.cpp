// Read and decode throughput of captures held in memory: KISS captures pushed
// whole or in the blocks a file is read in, SatNOGS exports read from their end.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <memory>
#include <random>
#include <string>

#include "decode/TelemetryCore.h"
#include "decode/SubsystemDecoders.h"
#include "intake/KissCaptureReader.h"
#include "intake/SatnogsCsvReader.h"

namespace {

using namespace skarna;

constexpr int FRAMES_PER_CAPTURE = 10000;  // as many as a record table holds
constexpr std::size_t FILE_BLOCK_SIZE = 64 * 1024;  // the blocks readCaptureFile reads

enum class FrameKind { Beacon, Eps, Obc };

using Frame = std::array<std::uint8_t, TELEMETRY_FRAME_SIZE + 1>;  // command byte + 272 frame bytes

void appendEscaped(std::string& capture, std::uint8_t byte) {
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

// gr-satellites' KISS file sink: every frame between two FENDs, each telemetry
// frame preceded by a numeric time frame of the reception time in milliseconds.
template <std::size_t N>
void appendKissFrame(std::string& capture, const std::array<std::uint8_t, N>& frame) {
    capture += static_cast<char>(FEND);
    for (const std::uint8_t byte : frame) appendEscaped(capture, byte);
    capture += static_cast<char>(FEND);
}

void appendTimeFrame(std::string& capture, std::uint64_t millis) {
    std::array<std::uint8_t, 9> frame{9};
    for (int k = 1; k <= 8; ++k) frame[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(millis >> (64 - 8 * k));
    appendKissFrame(capture, frame);
}

// Random bytes everywhere (FEND and FESC included, so escapes occur as in real
// captures), with the fields that steer decoding set to the kind's values.
Frame telemetryFrame(FrameKind kind, std::mt19937& random) {
    Frame frame{};
    for (auto& byte : frame) byte = static_cast<std::uint8_t>(random());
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

std::string capture(const FrameKind* kinds, std::size_t kindCount) {
    std::mt19937 random(20221123);
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(FRAMES_PER_CAPTURE) * 300);
    std::uint64_t millis = 1669211109000;
    for (int i = 0; i < FRAMES_PER_CAPTURE; ++i) {
        appendTimeFrame(bytes, millis);
        millis += 10007;
        appendKissFrame(bytes, telemetryFrame(kinds[static_cast<std::size_t>(i) % kindCount], random));
    }
    return bytes;
}

// An export of the same frames: a line per frame with the time of its time frame.
std::string satnogsExport(const FrameKind* kinds, std::size_t kindCount) {
    static constexpr char DIGITS[] = "0123456789ABCDEF";
    std::mt19937 random(20221123);
    std::string text;
    text.reserve(static_cast<std::size_t>(FRAMES_PER_CAPTURE) * 570);
    for (int i = 0; i < FRAMES_PER_CAPTURE; ++i) {
        const int second = i % 60;
        text += "2022-11-23 13:45:";
        text += static_cast<char>('0' + second / 10);
        text += static_cast<char>('0' + second % 10);
        text += '|';
        const Frame frame = telemetryFrame(kinds[static_cast<std::size_t>(i) % kindCount], random);
        for (std::size_t k = 1; k < frame.size(); ++k) {
            text += DIGITS[frame[k] >> 4];
            text += DIGITS[frame[k] & 0x0F];
        }
        text += "\r\n";
    }
    return text;
}

// What a new load resets: the counts and the section listing.
void resetForLoad(TelemetryCore& core) {
    core.store.resetCounts();
    core.sectionListing.lines.clear();
}

void reportRates(benchmark::State& state, const TelemetryCore& core, std::size_t bytes) {
    if (core.store.count(ChannelGroup::Beacon) != FRAMES_PER_CAPTURE) state.SkipWithError("frames were not decoded");
    state.counters["frames"] = benchmark::Counter(FRAMES_PER_CAPTURE, benchmark::Counter::kIsIterationInvariantRate);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes));
}

// The capture pushed in pieces of pieceSize bytes (the whole capture at once when 0).
void readCapture(benchmark::State& state, const std::string& bytes, std::size_t pieceSize = 0) {
    auto core = std::make_unique<TelemetryCore>();
    registerSubsystemDecoders(*core);
    KissCaptureReader reader(*core);
    const std::string_view capture = bytes;
    const std::size_t step = pieceSize == 0 ? capture.size() : pieceSize;
    for (auto _ : state) {
        resetForLoad(*core);
        for (std::size_t at = 0; at < capture.size(); at += step) reader.push(capture.substr(at, step));
        benchmark::DoNotOptimize(reader.finish());
        benchmark::DoNotOptimize(core->store.count(ChannelGroup::Beacon));
    }
    reportRates(state, *core, bytes.size());
}

// The export read as a file is: its lines counted, then its blocks from the end.
void readExport(benchmark::State& state, const std::string& text) {
    auto core = std::make_unique<TelemetryCore>();
    registerSubsystemDecoders(*core);
    SatnogsCsvReader reader(*core);
    const std::string_view exportText = text;
    for (auto _ : state) {
        resetForLoad(*core);
        LineCounter counter;
        for (std::size_t at = 0; at < exportText.size(); at += FILE_BLOCK_SIZE) {
            counter.push(exportText.substr(at, FILE_BLOCK_SIZE));
        }
        reader.startBackward(counter.finish());
        for (std::size_t end = exportText.size(); end > 0;) {
            const std::size_t start = end > FILE_BLOCK_SIZE ? end - FILE_BLOCK_SIZE : 0;
            reader.pushBackward(exportText.substr(start, end - start));
            end = start;
        }
        benchmark::DoNotOptimize(reader.finishBackward());
        benchmark::DoNotOptimize(core->store.count(ChannelGroup::Beacon));
    }
    reportRates(state, *core, text.size());
}

void BM_BeaconOnlyCapture(benchmark::State& state) {
    static const FrameKind kinds[] = {FrameKind::Beacon};
    static const std::string bytes = capture(kinds, 1);
    readCapture(state, bytes);
}

void BM_EpsCapture(benchmark::State& state) {
    static const FrameKind kinds[] = {FrameKind::Eps};
    static const std::string bytes = capture(kinds, 1);
    readCapture(state, bytes);
}

void BM_ObcCapture(benchmark::State& state) {
    static const FrameKind kinds[] = {FrameKind::Obc};
    static const std::string bytes = capture(kinds, 1);
    readCapture(state, bytes);
}

void BM_MixedCapture(benchmark::State& state) {
    static const FrameKind kinds[] = {FrameKind::Beacon, FrameKind::Eps, FrameKind::Obc};
    static const std::string bytes = capture(kinds, 3);
    readCapture(state, bytes);
}

void BM_MixedCaptureInFileBlocks(benchmark::State& state) {
    static const FrameKind kinds[] = {FrameKind::Beacon, FrameKind::Eps, FrameKind::Obc};
    static const std::string bytes = capture(kinds, 3);
    readCapture(state, bytes, FILE_BLOCK_SIZE);
}

void BM_MixedSatnogsExport(benchmark::State& state) {
    static const FrameKind kinds[] = {FrameKind::Beacon, FrameKind::Eps, FrameKind::Obc};
    static const std::string text = satnogsExport(kinds, 3);
    readExport(state, text);
}

BENCHMARK(BM_BeaconOnlyCapture)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EpsCapture)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ObcCapture)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MixedCapture)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MixedCaptureInFileBlocks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MixedSatnogsExport)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
