/*
 * Checks that reading one channel straight from an archived frame agrees with the full subsystem
 * decoder, and that the mission chart sorts archived frames into pixel columns by time. The first
 * test collects real frames from two sample captures through FrameCollector and adds two built
 * frames. It then decodes each frame alone with a fresh TelemetryCore and compares every channel
 * with frameChannelValue. The second test commits six numbered frames to a temporary archive and
 * reads them back through drawMissionChart, checking each column's least value, largest value and
 * count.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ArchiveFixtures.h"
#include "archive/FrameChannelValue.h"
#include "archive/MissionChart.h"
#include "decode/SubsystemDecoders.h"
#include "decode/TelemetryCore.h"
#include "intake/CaptureFile.h"
#include "intake/TelemetryFrameSink.h"
#include "core/DecodeFailure.h"
#include "decode/BeaconDecoder.h"

namespace skarna {
namespace {

using test::numberedFrame;
using test::PASS_START_MS;

// Sink that copies the bytes of each found frame, so the frames outlive the reader and can be
// decoded again later by a second core.
struct FrameCollector final : TelemetryFrameSink {
    void takeFrame(const FoundFrame& frame) override { frames.emplace_back(frame.bytes.begin(), frame.bytes.end()); }
    std::vector<std::vector<std::uint8_t>> frames;
};

// Returns the channel's value from record 1 of the group the channel belongs to. The caller resets
// the store's counts before each frame, so record 1 is the frame just decoded. It dereferences
// groupOf without a check, so every channel below CHANNEL_COUNT must have a group. The final
// return 0 is reached only for a group value outside the three cases.
double storedValue(const TelemetryStore& store, int channel) {
    switch (*groupOf(channel)) {
    case ChannelGroup::Beacon: return store.beaconAt(1).values[channel];
    case ChannelGroup::Eps: return store.epsAt(1).values[channel];
    case ChannelGroup::Obc: return store.obcAt(1).values[channel];
    }
    return 0;
}

// True only when the channel's group holds exactly one record and that record marks the channel as
// written. A frame whose decoding stopped early leaves its later channels unwritten, and for those
// frameChannelValue must give no value.
bool written(const TelemetryStore& store, int channel) {
    const ChannelGroup group = *groupOf(channel);
    if (store.count(group) != 1) return false;
    switch (group) {
    case ChannelGroup::Beacon: return store.beaconAt(1).values.wasWritten(channel);
    case ChannelGroup::Eps: return store.epsAt(1).values.wasWritten(channel);
    case ChannelGroup::Obc: return store.obcAt(1).values.wasWritten(channel);
    }
    return false;
}

// Every channel of every sample frame (and of frames whose EPS thermistor
// fails, or whose OBC block is a later part), against the full decoder.
TEST(FrameChannelValue, GivesWhatTheDecoderStoresForEveryChannel) {
    auto reading = std::make_unique<TelemetryCore>();
    FrameCollector collector;
    // This core only reads the captures. Its store is never inspected, and the frames themselves
    // come out through the collector.
    for (const char* sample : {"samples/skarna-pass.kss", "samples/satnogs-pass.csv"}) {
        const std::string path = std::string(SKARNA_SOURCE_DIR) + "/" + sample;
        readCaptureFile(path, captureKindOf(path), *reading, nullptr, &collector);
    }
    // Guards against the samples going missing or yielding too few frames, which would let the
    // comparison pass on almost nothing.
    ASSERT_GT(collector.frames.size(), 300u);
    const auto failingThermistor = numberedFrame(1, 254).bytes;  // raw 0: decoding ends at channel 45
    collector.frames.emplace_back(failingThermistor.begin(), failingThermistor.end());
    // Numbered frame 2 with bytes 43, 45 and 46 overwritten, the frame the test comment calls one
    // whose OBC block is a later part.
    const auto laterPart = numberedFrame(2, 128).at(43, {5, 0}).at(45, {1}).at(46, {0xFF, 0xFF}).bytes;
    collector.frames.emplace_back(laterPart.begin(), laterPart.end());

    auto core = std::make_unique<TelemetryCore>();
    registerSubsystemDecoders(*core);
    for (const auto& bytes : collector.frames) {
        // Each frame is decoded on its own: resetting the counts makes record 1 this frame's, and
        // a fresh FrameBuffer leaves no byte of the previous frame behind.
        core->store.resetCounts();
        core->frameBuffer = FrameBuffer{};
        ArchivedFrame frame;
        std::copy(bytes.begin(), bytes.end(), frame.bytes.begin());
        // The frame goes in one byte into frameBytes, and frameBytes[0] keeps the value
        // FrameBuffer{} gave it.
        std::copy(bytes.begin(), bytes.end(), core->frameBuffer.frameBytes.begin() + 1);
        core->frameBuffer.frameLength = TELEMETRY_FRAME_SIZE;
        // A DecodeFailure ends decoding part-way, as with the failing thermistor. Channels written
        // before it stay in the store and are still compared below.
        try {
            decodeTelemetryFrame(*core);
        } catch (const DecodeFailure&) {
        }
        for (int channel = 0; channel < CHANNEL_COUNT; ++channel) {
            const auto value = frameChannelValue(bytes, channel);
            ASSERT_EQ(value.has_value(), written(core->store, channel)) << "channel " << channel;
            // Presence is checked for every channel, but NaN values skip the equality check
            // because NaN never compares equal, even to itself.
            if (value && !std::isnan(*value)) {
                EXPECT_EQ(*value, storedValue(core->store, channel)) << "channel " << channel;
            }
        }
    }
}

// Worked example: a period of 400 ms over 4 columns gives 100 ms per column. Offsets 0, 99 and 50
// land in column 0, with numbers 5, 9 and 7, so least is 5, largest is 9 and values is 3. Offset
// 100 lands in column 1 with number 3. Column 2 gets nothing. Offsets 350 and 399 land in column 3
// with numbers 20 and 1, so the period's last millisecond is included.
TEST(MissionChart, EachPixelColumnHoldsTheLeastAndLargestValueOfItsSlice) {
    const test::ArchiveFolder where;
    auto archive = where.open();
    {
        ArchiveWriter writer(*archive);
        // Channel 1 (Operational Time) is the frame's number; four slices of 100 ms.
        const std::pair<std::int64_t, int> frames[] = {{0, 5}, {99, 9}, {50, 7}, {100, 3}, {350, 20}, {399, 1}};
        for (const auto& [offset, number] : frames) writer.addFrame(numberedFrame(number).bytes, PASS_START_MS + offset, "a.kss", "");
        writer.commit();
    }
    ArchiveReader reader(*archive);
    // Arguments: the period, the channel (1) and the number of pixel columns (4).
    const MissionChart chart = drawMissionChart(reader, {PASS_START_MS, PASS_START_MS + 399}, 1, 4);
    ASSERT_EQ(chart.columns.size(), 4u);
    EXPECT_EQ(chart.frames, 6);
    EXPECT_EQ(chart.columns[0].least, 5);
    EXPECT_EQ(chart.columns[0].largest, 9);
    EXPECT_EQ(chart.columns[0].values, 3);
    EXPECT_EQ(chart.columns[1].least, 3);
    EXPECT_EQ(chart.columns[1].largest, 3);
    EXPECT_EQ(chart.columns[2].values, 0);
    EXPECT_EQ(chart.columns[3].least, 1);
    EXPECT_EQ(chart.columns[3].largest, 20);
    EXPECT_EQ(chart.columnStartMs(1), PASS_START_MS + 100);
    EXPECT_EQ(chart.columnStartMs(3), PASS_START_MS + 300);

    // EPS channels only from EPS frames: none here.
    const MissionChart eps = drawMissionChart(reader, {PASS_START_MS, PASS_START_MS + 399}, 16, 4);
    // Channel 16 is asked for, and the numbered frames give it no value.
    EXPECT_EQ(eps.values, 0);
    // A period of any length, the widest included, maps without overflow.
    const MissionChart all = drawMissionChart(reader, {}, 1, 1000);
    EXPECT_EQ(all.values, 6);
}

}  // namespace
}  // namespace skarna
