// Read and decode throughput of captures held in memory: KISS captures pushed
// whole or in the blocks a file is read in, SatNOGS exports read from their end.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "BenchCaptures.h"
#include "decode/TelemetryCore.h"
#include "decode/SubsystemDecoders.h"
#include "intake/KissCaptureReader.h"
#include "intake/SatnogsCsvReader.h"

namespace {

using namespace skarna;

constexpr int FRAMES_PER_CAPTURE = 10000;  // as many as a record table holds
constexpr std::size_t FILE_BLOCK_SIZE = 64 * 1024;  // the blocks readCaptureFile reads

using bench::BenchCaptureWriter;
using bench::FrameKind;

std::string capture(std::span<const FrameKind> kinds) {
    BenchCaptureWriter writer(kinds);
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(FRAMES_PER_CAPTURE) * 300);
    for (int i = 0; i < FRAMES_PER_CAPTURE; ++i) writer.appendKissFrame(bytes);
    return bytes;
}

// An export of the same frames: a line per frame.
std::string satnogsExport(std::span<const FrameKind> kinds) {
    BenchCaptureWriter writer(kinds);
    std::string text;
    text.reserve(static_cast<std::size_t>(FRAMES_PER_CAPTURE) * 570);
    for (int i = 0; i < FRAMES_PER_CAPTURE; ++i) writer.appendSatnogsLine(text);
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
    static const std::string bytes = capture(kinds);
    readCapture(state, bytes);
}

void BM_EpsCapture(benchmark::State& state) {
    static const FrameKind kinds[] = {FrameKind::Eps};
    static const std::string bytes = capture(kinds);
    readCapture(state, bytes);
}

void BM_ObcCapture(benchmark::State& state) {
    static const FrameKind kinds[] = {FrameKind::Obc};
    static const std::string bytes = capture(kinds);
    readCapture(state, bytes);
}

void BM_MixedCapture(benchmark::State& state) {
    static const std::string bytes = capture(bench::MIXED_KINDS);
    readCapture(state, bytes);
}

void BM_MixedCaptureInFileBlocks(benchmark::State& state) {
    static const std::string bytes = capture(bench::MIXED_KINDS);
    readCapture(state, bytes, FILE_BLOCK_SIZE);
}

void BM_MixedSatnogsExport(benchmark::State& state) {
    static const std::string text = satnogsExport(bench::MIXED_KINDS);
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
