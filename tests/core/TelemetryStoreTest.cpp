/*
 * Exercises TelemetryStore, which keeps CAPACITY slots for each of the beacon, EPS and OBC tables
 * with a count per table. Appending returns the next 1-based slot or 0 when the table is full.
 * resetCounts zeroes the counts and the dropped-frame count without clearing slots, and valueAt
 * finds a channel's table through its group.
 */
#include <gtest/gtest.h>

#include "core/TelemetryStore.h"

namespace skarna {
namespace {

TEST(ChannelGroups, CoverTheChannelRanges) {
    // Channels 0-15 are beacon, 16-70 EPS and 71-128 OBC; numbers outside give no group.
    EXPECT_EQ(groupOf(0), ChannelGroup::Beacon);
    EXPECT_EQ(groupOf(15), ChannelGroup::Beacon);
    EXPECT_EQ(groupOf(16), ChannelGroup::Eps);
    EXPECT_EQ(groupOf(70), ChannelGroup::Eps);
    EXPECT_EQ(groupOf(71), ChannelGroup::Obc);
    EXPECT_EQ(groupOf(128), ChannelGroup::Obc);
    EXPECT_EQ(groupOf(-1), std::nullopt);
    EXPECT_EQ(groupOf(129), std::nullopt);
}

TEST(TelemetryStore, CountsGrowPerTableAndResetKeepsTheSlots) {
    TelemetryStore store;
    // Counts are unknown until the first resetCounts.
    EXPECT_FALSE(store.countsKnown());
    store.resetCounts();
    EXPECT_TRUE(store.countsKnown());
    for (int i = 0; i < 3; ++i) store.appendRecord(ChannelGroup::Beacon);
    // Each table counts alone: after three beacon appends the first OBC append still gets slot 1.
    EXPECT_EQ(store.appendRecord(ChannelGroup::Obc), 1);
    store.beaconAt(1).time = "first load";
    store.obcAt(1).values.store(80, 42);

    EXPECT_EQ(store.count(ChannelGroup::Beacon), 3);
    EXPECT_EQ(store.count(ChannelGroup::Eps), 0);
    EXPECT_EQ(store.count(ChannelGroup::Obc), 1);
    EXPECT_EQ(store.valueAt(80, 1), 42);

    store.resetCounts();
    EXPECT_EQ(store.count(ChannelGroup::Beacon), 0);
    // Only counts are reset; the slot's text from the earlier load stays.
    EXPECT_EQ(store.beaconAt(1).time, "first load");

    // A new append keeps the old value but forgets that it was written.
    EXPECT_EQ(store.appendRecord(ChannelGroup::Obc), 1);
    EXPECT_EQ(store.valueAt(80, 1), 42);
    EXPECT_FALSE(store.obcAt(1).values.wasWritten(80));
}

TEST(TelemetryStore, ASlotNeverWrittenReadsAsZeroAndEmpty) {
    TelemetryStore store;
    store.resetCounts();
    // First, middle and last slot, covering both ends of 1..CAPACITY.
    for (const int n : {1, CAPACITY / 2, CAPACITY}) {
        EXPECT_TRUE(store.beaconAt(n).time.empty()) << n;
        EXPECT_FALSE(store.beaconAt(n).messageWritten) << n;
        EXPECT_TRUE(store.messageAt(n).empty()) << n;
        EXPECT_TRUE(store.epsAt(n).time.empty()) << n;
        EXPECT_EQ(store.epsAt(n).beaconNumber, 0) << n;
        EXPECT_TRUE(store.obcAt(n).gnssTime.empty()) << n;
        EXPECT_TRUE(store.obcAt(n).channelBits.empty()) << n;
        for (int channel = 0; channel < CHANNEL_COUNT; ++channel) {
            ASSERT_EQ(store.valueAt(channel, n), 0) << channel << ", slot " << n;
            // The write flag is asked of the record type whose group range holds the channel.
            const bool written = channel <= channelRange(ChannelGroup::Beacon).last
                                     ? store.beaconAt(n).values.wasWritten(channel)
                                 : channel <= channelRange(ChannelGroup::Eps).last ? store.epsAt(n).values.wasWritten(channel)
                                                                                    : store.obcAt(n).values.wasWritten(channel);
            ASSERT_FALSE(written) << channel << ", slot " << n;
        }
    }
}

TEST(TelemetryStore, ValueAtOutsideTheModelGivesZero) {
    TelemetryStore store;
    EXPECT_EQ(store.valueAt(75, 1), 0);
    EXPECT_EQ(store.valueAt(129, 1), 0);
    // Slots 0 and CAPACITY+1 fall outside 1..CAPACITY and read as 0 rather than failing.
    EXPECT_EQ(store.valueAt(5, 0), 0);
    EXPECT_EQ(store.valueAt(5, CAPACITY + 1), 0);
}

TEST(TelemetryStore, AFullTableStoresNothingMoreAndCountsTheFrames) {
    TelemetryStore store;
    store.resetCounts();
    for (int i = 1; i <= CAPACITY; ++i) ASSERT_EQ(store.appendRecord(ChannelGroup::Beacon), i);
    // Once full, each further append returns 0, leaves the count at CAPACITY and adds one dropped
    // frame.
    EXPECT_EQ(store.appendRecord(ChannelGroup::Beacon), 0);
    EXPECT_EQ(store.appendRecord(ChannelGroup::Beacon), 0);
    EXPECT_EQ(store.count(ChannelGroup::Beacon), CAPACITY);
    EXPECT_EQ(store.framesNotStored(), 2);
    store.resetCounts();
    EXPECT_EQ(store.framesNotStored(), 0);
}

}  // namespace
}  // namespace skarna
