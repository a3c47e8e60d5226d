// The number formatting of the CSV export: every value that a decoded capture
// of 10000 mixed frames writes into the export, in the general form.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "BenchCaptures.h"
#include "decode/SubsystemDecoders.h"
#include "decode/TelemetryCore.h"
#include "intake/KissCaptureReader.h"
#include "viewer/NumberFormat.h"

namespace {

using namespace skarna;

// Appends the channels from first to last that were written, in channel order; unwritten channels
// add nothing.
template <typename Values>
void collectWritten(const Values& values, std::vector<double>& into) {
    for (int channel = Values::first; channel <= Values::last; ++channel) {
        if (values.wasWritten(channel)) into.push_back(values[channel]);
    }
}

// The values of the records, in the order the export writes them.
std::vector<double> exportedValues() {
    bench::BenchCaptureWriter writer(bench::MIXED_KINDS);
    std::string capture;
    // CAPACITY frames whose kinds cycle through Beacon, EPS and OBC.
    for (int i = 0; i < CAPACITY; ++i) writer.appendKissFrame(capture);
    auto core = std::make_unique<TelemetryCore>();
    // The counts start from zero before the capture is read into the store.
    core->store.resetCounts();
    registerSubsystemDecoders(*core);
    KissCaptureReader(*core).readCaptureBytes(capture);
    const TelemetryStore& store = core->store;
    std::vector<double> values;
    // Records are numbered from 1 to the count; all beacon values come first, then EPS, then OBC.
    for (int n = 1; n <= store.count(ChannelGroup::Beacon); ++n) collectWritten(store.beaconAt(n).values, values);
    for (int n = 1; n <= store.count(ChannelGroup::Eps); ++n) collectWritten(store.epsAt(n).values, values);
    for (int n = 1; n <= store.count(ChannelGroup::Obc); ++n) collectWritten(store.obcAt(n).values, values);
    return values;
}

void BM_GeneralFormOfExportValues(benchmark::State& state) {
    // Static, so the capture is built and decoded once however often the benchmark runs.
    static const std::vector<double> values = exportedValues();
    // Room for GENERAL_TEXT_ROOM characters of each value plus its ';'.
    std::vector<char> text(values.size() * (GENERAL_TEXT_ROOM + 1));
    for (auto _ : state) {
        char* out = text.data();
        for (const double value : values) {
            // writeGeneral returns the end of the text it wrote, where the separator goes.
            out = writeGeneral(out, value, '.');
            *out++ = ';';
        }
        // These keep the formatted text from being dropped as unused.
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    state.counters["values"] = benchmark::Counter(static_cast<double>(values.size()), benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_GeneralFormOfExportValues)->Unit(benchmark::kMillisecond);

}  // namespace
