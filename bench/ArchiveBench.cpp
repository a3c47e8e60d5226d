// The mission archive: importing KISS captures into an empty archive and into
// one of a million frames, opening that archive and decoding its newest 10000
// frames, and charting one channel over all of it. The archive's size per
// frame byte is reported as the counter "size_ratio".
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>

#include "archive/ArchiveImport.h"
#include "archive/ArchiveReader.h"
#include "archive/ArchiveWriter.h"
#include "archive/ArchivedFrameDecoding.h"
#include "archive/MissionArchive.h"
#include "archive/MissionChart.h"
#include "decode/SubsystemDecoders.h"
#include "decode/TelemetryCore.h"

#include "BenchCaptures.h"

namespace {

using namespace skarna;
using bench::appendBetweenFends;

constexpr int MISSION_FRAMES = 1'000'000;
constexpr int IMPORT_FRAMES = 200'000;
constexpr std::int64_t MISSION_START_MS = 1'795'945'260'000;  // 2026-11-29 09:41 UTC
// A frame every 30 s: a million frames span about a year.
constexpr std::int64_t FRAME_SPACING_MS = 30'000;
constexpr int CHART_WIDTH = 1000;
constexpr int NEWEST_SHOWN = 10000;

namespace fs = std::filesystem;

// Frame number n of the mission: random bytes with the Data Type of a beacon,
// EPS or OBC frame in turn, its number in the operational time so that every
// frame differs, received FRAME_SPACING_MS after the one before.
std::array<std::uint8_t, TELEMETRY_FRAME_SIZE + 1> missionFrame(std::int64_t n) {
    std::mt19937_64 random(static_cast<std::uint64_t>(n));
    std::array<std::uint8_t, TELEMETRY_FRAME_SIZE + 1> frame{};
    for (auto& byte : frame) byte = static_cast<std::uint8_t>(random());
    frame[0] = 0;
    constexpr std::uint8_t TYPES[] = {7, 254, 128};
    frame[38] = TYPES[n % 3];
    frame[82] |= 1;  // battery thermistors never read 0
    frame[84] |= 1;
    frame[45] = 0;   // OBC: first part of its message
    for (int k = 0; k < 4; ++k) frame[static_cast<std::size_t>(18 + k)] = static_cast<std::uint8_t>(n >> (8 * k));
    return frame;
}

// A KISS capture of frames first to first + count - 1, each after its time frame.
std::string missionCapture(std::int64_t first, std::int64_t count) {
    std::string capture;
    capture.reserve(static_cast<std::size_t>(count) * 300);
    for (std::int64_t n = first; n < first + count; ++n) {
        const auto millis = static_cast<std::uint64_t>(MISSION_START_MS + n * FRAME_SPACING_MS);
        std::array<std::uint8_t, 9> time{9};
        for (int k = 1; k <= 8; ++k) time[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(millis >> (64 - 8 * k));
        appendBetweenFends(capture, time);
        appendBetweenFends(capture, missionFrame(n));
    }
    return capture;
}

// A folder of the benchmark's own under the system's temporary folder.
class BenchFolder {
public:
    BenchFolder() {
        std::string pattern = (fs::temp_directory_path() / "skarna-archive-bench-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~BenchFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    std::string at(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

void writeFile(const std::string& path, const std::string& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) std::abort();
    std::fclose(file);
}

std::unique_ptr<MissionArchive> openArchive(const std::string& path, ArchiveAccess access) {
    ArchiveOpening opening = MissionArchive::open(path, access);
    if (!opening.archive) {
        std::fprintf(stderr, "%s\n", opening.refusal.c_str());
        std::abort();
    }
    return std::move(opening.archive);
}

const BenchFolder& folder() {
    static const BenchFolder folder;
    return folder;
}

// The archive of a million frames, built once for the benchmarks that read it
// and removed with the benchmark's folder. Its size is measured after building.
const std::string& missionArchive() {
    static const std::string path = [] {
        const std::string archivePath = folder().at("mission.db");
        auto archive = openArchive(archivePath, ArchiveAccess::Write);
        ArchiveWriter writer(*archive);
        constexpr int FILE_FRAMES = 100'000;
        for (int first = 0; first < MISSION_FRAMES; first += FILE_FRAMES) {
            const std::string capture = folder().at("part.kss");
            writeFile(capture, missionCapture(first, FILE_FRAMES));
            importCaptureFile(writer, capture, CaptureKind::Kiss);
        }
        return archivePath;
    }();
    return path;
}

void reportSize(benchmark::State& state, const std::string& path, long long frames) {
    const auto bytes = static_cast<double>(fs::file_size(path));
    state.counters["size_ratio"] = bytes / (static_cast<double>(frames) * TELEMETRY_FRAME_SIZE);
    state.counters["bytes_per_frame"] = bytes / static_cast<double>(frames);
}

void BM_ImportIntoEmptyArchive(benchmark::State& state) {
    const std::string capture = folder().at("import.kss");
    writeFile(capture, missionCapture(0, IMPORT_FRAMES));
    const std::string archivePath = folder().at("empty.db");
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove(archivePath);
        state.ResumeTiming();
        auto archive = openArchive(archivePath, ArchiveAccess::Write);
        ArchiveWriter writer(*archive);
        const ImportSummary summary = importCaptureFile(writer, capture, CaptureKind::Kiss);
        if (summary.newFrames != IMPORT_FRAMES) state.SkipWithError("frames missing");
    }
    state.SetItemsProcessed(state.iterations() * IMPORT_FRAMES);
    reportSize(state, archivePath, IMPORT_FRAMES);
}
BENCHMARK(BM_ImportIntoEmptyArchive)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ImportIntoMillionFrameArchive(benchmark::State& state) {
    // A copy of the mission archive, so that the one the other benchmarks read stays as built.
    const std::string archivePath = folder().at("growing.db");
    fs::copy_file(missionArchive(), archivePath, fs::copy_options::overwrite_existing);
    auto archive = openArchive(archivePath, ArchiveAccess::Write);
    ArchiveWriter writer(*archive);
    constexpr int FILE_FRAMES = 100'000;
    std::int64_t next = MISSION_FRAMES;
    const std::string capture = folder().at("more.kss");
    for (auto _ : state) {
        state.PauseTiming();
        writeFile(capture, missionCapture(next, FILE_FRAMES));
        next += FILE_FRAMES;
        state.ResumeTiming();
        const ImportSummary summary = importCaptureFile(writer, capture, CaptureKind::Kiss);
        if (summary.newFrames != FILE_FRAMES) state.SkipWithError("frames missing");
    }
    state.SetItemsProcessed(state.iterations() * FILE_FRAMES);
}
BENCHMARK(BM_ImportIntoMillionFrameArchive)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_OpenArchiveShowNewest10000(benchmark::State& state) {
    const std::string& path = missionArchive();
    auto core = std::make_unique<TelemetryCore>();
    registerSubsystemDecoders(*core);
    for (auto _ : state) {
        auto archive = openArchive(path, ArchiveAccess::Read);
        ArchiveReader reader(*archive);
        const ArchiveOverview overview = reader.overview();
        const auto frames = reader.frames({overview.firstMs, overview.lastMs}, NEWEST_SHOWN, PeriodEndKept::Newest);
        core->store.resetCounts();
        decodeArchivedFrames(*core, frames);
        if (core->store.count(ChannelGroup::Beacon) != NEWEST_SHOWN) state.SkipWithError("records missing");
    }
    reportSize(state, path, MISSION_FRAMES);
}
BENCHMARK(BM_OpenArchiveShowNewest10000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Channel 7 (Battery Volt) is in every frame; channel 45 (Battery1 Temp) in
// the EPS frames, behind a conversion that may end the decoding.
void BM_WholeMissionChart(benchmark::State& state) {
    const int channel = static_cast<int>(state.range(0));
    auto archive = openArchive(missionArchive(), ArchiveAccess::Read);
    ArchiveReader reader(*archive);
    for (auto _ : state) {
        const ArchiveOverview overview = reader.overview();
        const MissionChart chart = drawMissionChart(reader, {overview.firstMs, overview.lastMs}, channel, CHART_WIDTH);
        if (chart.frames != MISSION_FRAMES) state.SkipWithError("frames missing");
    }
    state.SetItemsProcessed(state.iterations() * MISSION_FRAMES);
}
BENCHMARK(BM_WholeMissionChart)->Arg(7)->Arg(45)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
