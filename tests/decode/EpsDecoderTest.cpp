/*
 * Tests the EPS block decoder that registerSubsystemDecoders hooks to data type 254. putReading
 * writes raw analogue readings bit by bit into the packed stream starting at position 41, while
 * plain bytes supply the system time, over-current counters, reset data and power flags. Decoding
 * then appends a beacon record and an EPS record that points at it. The tests pin each channel's
 * scaling and bit layout, the battery thermistor curve, the partial record a zero thermistor
 * reading leaves before DecodeFailure, echoing under Check4 and what a full EPS table does.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "decode/BeaconDecoder.h"
#include "core/DecodeFailure.h"
#include "decode/TelemetryCore.h"
#include "decode/SubsystemDecoders.h"
#include "intake/KissCaptureReader.h"
#include "support/FrameDecoding.h"
#include "support/TestFrames.h"

namespace skarna {
namespace {

using test::TelemetryFrame;

// The packed analogue readings as the satellite sends them: fields back to back
// from bit 0 of position 41, least significant bit first.
struct StreamField {
    // EPS channel whose raw reading the field holds.
    int channel;
    // Bit offset counted from bit 0 of position 41, least significant bit first in each byte.
    int firstBit;
    // Width in bits: 2 for channel 17, 10 for channels 27 and 28, 12 for all others.
    int length;
};

// Fields lie without gaps, each firstBit being the previous firstBit plus length, so channel 46
// ends at bit 345, inside position 84, just before the counters at 85.
constexpr StreamField STREAM_FIELDS[] = {
    {17, 0, 2},    {18, 2, 12},   {19, 14, 12},  {20, 26, 12},  {21, 38, 12},  {22, 50, 12},
    {23, 62, 12},  {24, 74, 12},  {25, 86, 12},  {26, 98, 12},  {27, 110, 10}, {28, 120, 10},
    {29, 130, 12}, {30, 142, 12}, {31, 154, 12}, {32, 166, 12}, {33, 178, 12}, {34, 190, 12},
    {35, 202, 12}, {36, 214, 12}, {37, 226, 12}, {38, 238, 12}, {39, 250, 12}, {40, 262, 12},
    {41, 274, 12}, {42, 286, 12}, {43, 298, 12}, {44, 310, 12}, {45, 322, 12}, {46, 334, 12},
};

// Writes a raw reading into the channel's stream bits, bit by bit.
TelemetryFrame& putReading(TelemetryFrame& frame, int channel, unsigned raw) {
    for (const StreamField& field : STREAM_FIELDS) {
        if (field.channel != channel) continue;
        for (int k = 0; k < field.length; ++k) {
            const int bit = field.firstBit + k;
            // Bit 14, channel 19's first, maps to position 42 with mask 0x40.
            const int position = 41 + bit / 8;
            const auto mask = static_cast<std::uint8_t>(1u << (bit % 8));
            std::uint8_t byte = frame[position];
            // Only this bit changes, so a neighbouring field sharing the byte keeps its bits.
            byte = (raw >> k) & 1u ? byte | mask : byte & ~mask;
            frame.at(position, {byte});
        }
        return frame;
    }
    // Channels outside the stream, such as 16 or 47, are refused.
    throw std::invalid_argument("not a packed channel");
}

// An EPS frame whose battery thermistors read a room temperature, so that the
// whole block decodes unless a test says otherwise.
TelemetryFrame epsFrame() {
    TelemetryFrame frame;
    frame.dataType(254);
    // A zero thermistor reading makes the block fail, so both get 492, close to the curve's 25
    // degree point.
    putReading(frame, 45, 492);
    putReading(frame, 46, 492);
    return frame;
}

class EpsDecoding : public test::FrameDecoding {
protected:
    void SetUp() override {
        FrameDecoding::SetUp();
        // Without this the fixture has no decoder for type 254 and a frame yields its beacon
        // record only.
        registerSubsystemDecoders(*core);
    }
    int epsCount() const { return core->store.count(ChannelGroup::Eps); }
    const EpsRecord& eps(int n) const { return core->store.epsAt(n); }
};

TEST_F(EpsDecoding, GoldenFrameDecodesFieldByField) {
    TelemetryFrame frame = epsFrame();
    frame.at(39, {0x10, 0x27});  // sys time 10000
    struct Reading {
        int channel;
        unsigned raw;
        double expected;
    };
    const Reading readings[] = {
        {17, 2, 2},
        {18, 200, 25},
        {19, 2748, 343.5},
        {20, 4095, 416.56494140625},
        {21, 2048, 5},
        {22, 1234, 301.26953125},
        {23, 3000, 6.866455078125},
        {24, 2600, 3.96728515625},
        {25, 1650, 2.01416015625},
        {26, 77, 3.133138020833334},
        {27, 512, 83.33333333333334},
        {28, 1023, 1248.779296875},
        {29, 2049, 625.30517578125},
        {30, 3333, 4.4754638671875},
        {31, 1, 0.244140625},
        {32, 4094, 999.51171875},
        {33, 1365, 333.251953125},
        {34, 2730, 666.50390625},
        {35, 100, 24.4140625},
        {36, 200, 24.4140625},
        {37, 300, 12.20703125},
        {38, 400, 16.276041666666668},
        {39, 500, 30.517578125},
        {40, 600, 73.2421875},
        {41, 700, 71.20768229166667},
        {42, 800, 81.38020833333334},
        {43, 900, 21.97265625},
        {44, 1000, 24.4140625},
    };
    // Channels 45 and 46 are set apart because they follow the thermistor curve and are checked
    // within a tolerance.
    for (const Reading& reading : readings) putReading(frame, reading.channel, reading.raw);
    putReading(frame, 45, 1000);
    putReading(frame, 46, 4095);
    frame.at(85, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 255})  // over-current counters
        .at(97, {0x34, 0x12, 7})                            // resets 4660, reason 7
        .at(100, {0xA5, 0x01, 0x02});                       // power flags
    decode(frame, "2022-11-23 13:45:09.000 UTC");

    ASSERT_EQ(epsCount(), 1);
    const EpsRecord& r = eps(1);
    EXPECT_EQ(r.time, "2022-11-23 13:45:09.000 UTC");
    // beaconNumber is the number of the beacon record this same frame appended.
    EXPECT_EQ(r.beaconNumber, 1);
    EXPECT_EQ(r.values[16], 10000);
    for (const Reading& reading : readings) {
        EXPECT_EQ(r.values[reading.channel], reading.expected) << "channel " << reading.channel;
    }
    EXPECT_NEAR(r.values[45], 7.788611387583728, 1e-12);
    EXPECT_NEAR(r.values[46], -36.00661586663435, 1e-12);
    const double counters[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 255};
    for (int channel = 47; channel <= 58; ++channel) {
        EXPECT_EQ(r.values[channel], counters[channel - 47]) << "channel " << channel;
    }
    EXPECT_EQ(r.values[59], 4660);
    EXPECT_EQ(r.values[60], 7);
    // 0xA5 at 100 read from bit 0 up gives 1,0,1,0,0,1,0,1 for channels 61-68; bit 0 of 0x01 and
    // bit 1 of 0x02 give the last two.
    const double flags[] = {1, 0, 1, 0, 0, 1, 0, 1, 1, 1};
    for (int channel = 61; channel <= 70; ++channel) {
        EXPECT_EQ(r.values[channel], flags[channel - 61]) << "channel " << channel;
    }
    for (int channel = 16; channel <= 70; ++channel) EXPECT_TRUE(r.values.wasWritten(channel)) << channel;
}

// Fields that straddle positions take the later position's bits as the most
// significant ones.
TEST_F(EpsDecoding, BitFieldsAcrossPositionsPutTheLaterBitsOnTop) {
    TelemetryFrame frame = epsFrame();
    frame.at(41, {0xB7, 0xC5, 0x3A, 0x02})  // channels 17 to 19
        .at(54, {0xC0, 0x55, 0x2F, 0xF1});  // channel 27 ends at 55, 28 runs from 56 into 57
    decode(frame);

    const EpsRecord& r = eps(1);
    EXPECT_EQ(r.values[17], 3);
    // Channel 18 takes the top six bits of 0xB7 (45) as its low part and the low six bits of 0xC5
    // (5) above them: 5*64+45 = 365 eighths.
    EXPECT_EQ(r.values[18], 365 * 0.125);                    // 000101 101101
    EXPECT_EQ(r.values[19], 2283 * 0.125);                   // 10 00111010 11
    // Channel 27 starts at bit 6 of position 54: the top two bits of 0xC0 give 3 and 0x55 (85)
    // sits above them, 85*4+3 = 343.
    EXPECT_EQ(r.values[27], 343 * 2.5 / 1024 / 0.3 / 50 * 1000);   // 01010101 11
    // Channel 28 starts at bit 0 of position 56: 0x2F gives 47 and the low two bits of 0xF1 give 1
    // on top, 256+47 = 303.
    EXPECT_EQ(r.values[28], 303 * 2.5 / 1024 / 0.1 / 20 * 1000);   // 01 00101111
}

TEST_F(EpsDecoding, CurrentsAndVoltagesScaleTheReferenceBeforeDividing) {
    struct Case {
        const char* name;
        int channel;
        unsigned raw;
        double expected;
    };
    const Case cases[] = {
        {"ADC1 temperature, eighths of a degree", 18, 200, 25},
        {"step-up current at full scale", 20, 4095, 416.56494140625},
        {"10-bit OBC current", 27, 512, 83.33333333333334},
        {"step-up voltage at half scale", 21, 2048, 5},
    };
    for (const Case& c : cases) {
        // Each case is a fresh load, so the frame decodes into record 1 again.
        core->store.resetCounts();
        TelemetryFrame frame = epsFrame();
        putReading(frame, c.channel, c.raw);
        decode(frame);
        EXPECT_EQ(eps(1).values[c.channel], c.expected) << c.name;
    }
}

TEST_F(EpsDecoding, BatteryThermistorCurve) {
    struct Case {
        unsigned raw;
        double expected;
        double tolerance;
    };
    const Case cases[] = {
        {492, 25, 0.05},  // 25 C lies at 491.52
        {1000, 7.7886, 1e-4},
        {4095, -36.0066, 1e-4},
        {1, 289.8732, 1e-4},  // the smallest reading that decodes
    };
    for (const Case& c : cases) {
        for (const int channel : {45, 46}) {
            core->store.resetCounts();
            TelemetryFrame frame = epsFrame();
            putReading(frame, channel, c.raw);
            decode(frame);
            EXPECT_NEAR(eps(1).values[channel], c.expected, c.tolerance) << "raw " << c.raw << ", channel " << channel;
        }
    }
}

TEST_F(EpsDecoding, AThermistorReadingOfZeroEndsTheFrameAtThatChannel) {
    // Slot 1 first holds a complete record of an earlier load.
    TelemetryFrame earlier = epsFrame();
    // Every counter is 9 and every flag bit 1, so any value the failing frame leaves unwritten is
    // recognisable.
    earlier.at(85, {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9}).at(100, {0xFF, 0xFF, 0xFF});
    decode(earlier, "earlier");
    // The slot keeps the earlier record, and the failing frame reuses slot 1.
    core->store.resetCounts();
    core->debugEcho.Check4 = true;

    TelemetryFrame allZero;
    allZero.dataType(254);
    // The frame is placed by hand so its hex dump can be set to a known text before
    // decodeTelemetryFrame runs.
    test::placeFrame(core->frameBuffer, allZero);
    core->frameBuffer.frameTime = "later";
    core->frameBuffer.setHexDump("ZERO");
    EXPECT_THROW(decodeTelemetryFrame(*core), DecodeFailure);

    EXPECT_EQ(core->store.count(ChannelGroup::Beacon), 1);
    ASSERT_EQ(epsCount(), 1);
    const EpsRecord& r = eps(1);
    EXPECT_EQ(r.time, "later");
    // Channels 16 to 44 are written as zeros, channel 45 fails, and nothing from there on is
    // touched.
    for (int channel = 16; channel <= 44; ++channel) {
        EXPECT_TRUE(r.values.wasWritten(channel)) << channel;
        EXPECT_EQ(r.values[channel], 0) << channel;
    }
    for (int channel = 45; channel <= 70; ++channel) EXPECT_FALSE(r.values.wasWritten(channel)) << channel;
    EXPECT_NEAR(r.values[45], 25, 0.05);  // what the earlier load left
    EXPECT_EQ(r.values[47], 9);
    EXPECT_EQ(r.values[70], 1);
    EXPECT_EQ(core->debugEcho.text, "ZERO\r\n");  // echoed before the failure
}

TEST_F(EpsDecoding, ASecondThermistorReadingOfZeroKeepsTheFirst) {
    TelemetryFrame frame = epsFrame();
    putReading(frame, 46, 0);
    EXPECT_THROW(decode(frame), DecodeFailure);
    // Channel 45 was stored before channel 46 failed, and decoding stopped there.
    EXPECT_TRUE(eps(1).values.wasWritten(45));
    EXPECT_FALSE(eps(1).values.wasWritten(46));
    EXPECT_FALSE(eps(1).values.wasWritten(47));
}

TEST_F(EpsDecoding, TheCaptureReaderGoesOnAfterAFailingBlock) {
    TelemetryFrame allZero;
    allZero.dataType(254);
    TelemetryFrame good = epsFrame();
    good.at(39, {0x10, 0x27});
    // Both KISS frames are decoded in turn; the first throws, yet the reader carries on and the
    // second becomes EPS record 2.
    KissCaptureReader reader(*core);
    reader.readCaptureBytes(test::kissTelemetryFrame(allZero) + test::kissTelemetryFrame(good));

    EXPECT_EQ(core->store.count(ChannelGroup::Beacon), 2);
    ASSERT_EQ(epsCount(), 2);
    // The failing frame's record stops before channel 45, as in the direct test above.
    EXPECT_FALSE(eps(1).values.wasWritten(45));
    EXPECT_EQ(eps(2).values[16], 10000);
    EXPECT_TRUE(eps(2).values.wasWritten(70));
    // Each frame added a beacon record, the failing one included, so the second EPS record links
    // to beacon 2.
    EXPECT_EQ(eps(2).beaconNumber, 2);
}

TEST_F(EpsDecoding, PowerFlagsTakeOneBitEach) {
    struct Case {
        std::uint8_t at100, at101, at102;
        std::vector<double> channels61to70;
    };
    // Channels 61-68 are bits 0-7 of position 100, channel 69 bit 0 of 101 and channel 70 bit 1 of
    // 102; other bits of 101 and 102 are ignored, as the 0xFE/0x01 row shows.
    const Case cases[] = {
        {0xA5, 0x00, 0x00, {1, 0, 1, 0, 0, 1, 0, 1, 0, 0}},
        {0x5A, 0x01, 0x00, {0, 1, 0, 1, 1, 0, 1, 0, 1, 0}},
        {0x00, 0x02, 0x02, {0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},  // only bit 0 of 101, only bit 1 of 102
        {0xFF, 0xFE, 0x01, {1, 1, 1, 1, 1, 1, 1, 1, 0, 0}},
    };
    for (const Case& c : cases) {
        core->store.resetCounts();
        TelemetryFrame frame = epsFrame();
        frame.at(100, {c.at100, c.at101, c.at102});
        decode(frame);
        for (int channel = 61; channel <= 70; ++channel) {
            EXPECT_EQ(eps(1).values[channel], c.channels61to70[channel - 61])
                << "flags " << int(c.at100) << "/" << int(c.at101) << "/" << int(c.at102) << ", channel " << channel;
        }
    }
}

TEST_F(EpsDecoding, RecordsLinkToTheBeaconRecordOfTheirFrame) {
    TelemetryFrame beaconOnly;
    beaconOnly.dataType(7);
    decode(beaconOnly);
    decode(epsFrame());
    decode(beaconOnly);
    decode(epsFrame());
    ASSERT_EQ(epsCount(), 2);
    // Beacon records 1 and 3 come from the type-7 frames, so the EPS records link to beacons 2 and
    // 4.
    EXPECT_EQ(eps(1).beaconNumber, 2);
    EXPECT_EQ(eps(2).beaconNumber, 4);
}

TEST_F(EpsDecoding, EveryFrameIsEchoedInOrderWhenTicked) {
    decode(epsFrame(), "a");
    // Check4 is set after frame a, so only b and c are echoed.
    core->debugEcho.Check4 = true;
    decode(epsFrame(), "b");
    decode(epsFrame(), "c");
    EXPECT_EQ(core->debugEcho.text, "DUMP b\r\nDUMP c\r\n");
}

TEST_F(EpsDecoding, AFullEpsTableStoresNothingOfTheBlock) {
    for (int n = 0; n < CAPACITY; ++n) core->store.appendRecord(ChannelGroup::Eps);
    TelemetryFrame allZero;  // would fail if it were decoded
    allZero.dataType(254);
    // With no free EPS slot the block is not decoded at all, so the zero thermistor reading never
    // throws, yet the beacon record is still stored.
    EXPECT_NO_THROW(decode(allZero));
    EXPECT_EQ(epsCount(), CAPACITY);
    EXPECT_EQ(core->store.framesNotStored(), 1);
    EXPECT_EQ(core->store.count(ChannelGroup::Beacon), 1);
}

}  // namespace
}  // namespace skarna
