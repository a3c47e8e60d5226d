/*
 * Checks the beacon step of frame decoding through the FrameDecoding fixture: each test places
 * bytes at frame positions in a TelemetryFrame, sets its data type, decodes it and reads records
 * back from core->store by 1-based number. Each frame appends one beacon record before any block
 * decoder registered for its data type runs. A DecodeFailure thrown later therefore keeps that
 * record, and a full beacon table drops the frame before any block decoder is reached.
 */
#include <gtest/gtest.h>

#include "decode/BeaconDecoder.h"
#include "core/DecodeFailure.h"
#include "decode/TelemetryCore.h"
#include "support/FrameDecoding.h"
#include "support/TestFrames.h"

namespace skarna {
namespace {

using test::TelemetryFrame;

class BeaconDecoding : public test::FrameDecoding {
protected:
    // Record 1 is the first beacon record appended since the counts were last reset.
    const BeaconRecord& beacon(int n) const { return core->store.beaconAt(n); }
    const MessageText& message(int n) const { return core->store.messageAt(n); }
};

TEST_F(BeaconDecoding, HeaderChannelsFollowTheirFormulas) {
    TelemetryFrame frame;
    frame.at(17, {0x2A})                // RF ID
        .at(18, {0x10, 0x27})           // operational time 10000
        .at(20, {3, 0x81})              // reboots, MCUSR
        .at(22, {0x00, 0x02})           // TX PA temp raw 512
        .at(24, {32, 7})                // TX PA volt code, power attenuation raw 7
        .at(26, {0xB8, 0x0B})           // battery raw 3000
        .at(28, {0x00, 0x01})           // system raw 256
        .at(30, {0x05, 0x00, 1, 0x3C, 0x00, 2, 3, 9})
        .dataType(7);
    decode(frame, "2020-11-26 18:31:56.007 UTC");

    const auto& r = beacon(1);
    EXPECT_EQ(r.time, "2020-11-26 18:31:56.007 UTC");
    EXPECT_EQ(r.values[0], 42);
    EXPECT_EQ(r.values[1], 10000);
    EXPECT_EQ(r.values[2], 3);
    EXPECT_EQ(r.values[3], 0x81);
    EXPECT_DOUBLE_EQ(r.values[4], 114.88372093023256);
    // Raw 512 gives 512/1024*2500 = 1250, minus 509 is 741, over 6.45 about 114.884; exact
    // equality holds only if the decoder evaluates this same expression in this order.
    EXPECT_EQ(r.values[4], ((512.0 / 1024 * 2500) - 509) / 6.45);
    EXPECT_EQ(r.values[5], 2.38);
    EXPECT_EQ(r.values[6], 3.5);
    EXPECT_EQ(r.values[7], 6.866455078125);
    EXPECT_EQ(r.values[8], 2.5);
    EXPECT_EQ(r.values[9], 5);
    EXPECT_EQ(r.values[10], 1);
    EXPECT_EQ(r.values[11], 60);
    EXPECT_EQ(r.values[12], 2);
    EXPECT_EQ(r.values[13], 3);
    EXPECT_EQ(r.values[14], 9);
    EXPECT_EQ(r.values[15], 7);
    // Data Type 7 yields the beacon record alone.
    EXPECT_EQ(core->store.count(ChannelGroup::Eps), 0);
    EXPECT_EQ(core->store.count(ChannelGroup::Obc), 0);
    EXPECT_FALSE(r.messageWritten);
}

TEST_F(BeaconDecoding, Channel5CodeTable) {
    struct Case {
        std::uint8_t code;
        double expected;
    };
    // Each decode appends a new beacon record, so record n is the one this case just wrote.
    const Case cases[] = {{64, 2.2}, {32, 2.38}, {16, 3}, {0, 3.65}};
    for (const Case& c : cases) {
        decode(TelemetryFrame{}.at(24, {c.code}).dataType(7));
        const int n = core->store.count(ChannelGroup::Beacon);
        EXPECT_EQ(beacon(n).values[5], c.expected) << int{c.code};
        EXPECT_TRUE(beacon(n).values.wasWritten(5));
    }
    // A code outside the table leaves what the slot held.
    core->store.resetCounts();
    decode(TelemetryFrame{}.at(24, {8}).dataType(7));
    // The reset kept slot 1's value 2.2 from code 64 in the first case, while the new append
    // cleared its write flag.
    EXPECT_EQ(beacon(1).values[5], 2.2);
    EXPECT_FALSE(beacon(1).values.wasWritten(5));
}

TEST_F(BeaconDecoding, TextMessageTakesInfoSizeMinusTwoCharacters) {
    // With Check3 set, each decoded data-type-3 frame adds one line to debugEcho.text, as both
    // expectations below show.
    core->debugEcho.Check3 = true;
    TelemetryFrame frame;
    // Info size 7 takes five characters from position 39: the zero byte stays inside the text and
    // the sixth byte, 'X', is left out.
    frame.at(37, {7}).dataType(3).at(39, {'H', 'e', 0, 'l', 'o', 'X'});
    decode(frame, "a");
    EXPECT_EQ(message(1), std::string("He\0lo", 5));
    EXPECT_EQ(core->debugEcho.text, "DUMP a\r\n");

    // Info size 2 gives no characters, yet the record is still marked as holding a message.
    decode(TelemetryFrame{}.at(37, {2}).dataType(3), "b");
    EXPECT_EQ(message(2), "");
    EXPECT_TRUE(beacon(2).messageWritten);
    EXPECT_EQ(core->debugEcho.text, "DUMP a\r\nDUMP b\r\n");
}

TEST_F(BeaconDecoding, ALongMessageReadsStaleBytesPastTheFrame) {
    for (int position = 273; position <= 291; ++position) core->frameBuffer.frameBytes[position] = 'z';
    TelemetryFrame frame;
    frame.at(37, {255}).dataType(3);
    decode(frame);
    // 255 - 2 = 253 characters from position 39 reach position 291; from offset 234, that is
    // position 273, they are the 19 stale bytes.
    ASSERT_EQ(message(1).size(), 253u);
    EXPECT_EQ(message(1).view().substr(234), std::string(19, 'z'));
}

TEST_F(BeaconDecoding, DispatchesByDataTypeToTheRegisteredDecoder) {
    // A static counter, since the captureless lambda cannot hold state; it is zeroed at the start
    // of the test.
    static int calls;
    calls = 0;
    registerBlockDecoder(*core, 254, [](TelemetryCore& c) {
        ++calls;
        // The beacon record is in place before the block decoder runs.
        EXPECT_EQ(c.store.count(ChannelGroup::Beacon), 1);
    });
    decode(TelemetryFrame{}.dataType(254));
    decode(TelemetryFrame{}.dataType(128));  // nothing registered: the beacon record alone
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(core->store.count(ChannelGroup::Beacon), 2);
}

TEST_F(BeaconDecoding, AFailingStepKeepsWhatWasStoredBeforeIt) {
    // The failure leaves decode only after the beacon record, with its time and RF ID, is stored.
    registerBlockDecoder(*core, 254, [](TelemetryCore&) { throw DecodeFailure("division by zero"); });
    EXPECT_THROW(decode(TelemetryFrame{}.at(17, {9}).dataType(254), "kept"), DecodeFailure);
    EXPECT_EQ(core->store.count(ChannelGroup::Beacon), 1);
    EXPECT_EQ(beacon(1).time, "kept");
    EXPECT_EQ(beacon(1).values[0], 9);
}

TEST_F(BeaconDecoding, AFullBeaconTableDropsTheWholeFrame) {
    static int calls;
    calls = 0;
    registerBlockDecoder(*core, 254, [](TelemetryCore&) { ++calls; });
    for (int i = 0; i < CAPACITY; ++i) core->store.appendRecord(ChannelGroup::Beacon);
    decode(TelemetryFrame{}.dataType(254));
    // No slot for the beacon record means the block decoder is never called and the frame is
    // counted as not stored.
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(core->store.count(ChannelGroup::Beacon), CAPACITY);
    EXPECT_EQ(core->store.framesNotStored(), 1);
}

}  // namespace
}  // namespace skarna
