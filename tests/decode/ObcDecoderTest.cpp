/*
 * Tests the OBC block decoder for data type 128 in the FrameDecoding fixture. obcFrame builds part
 * 0 of a message with an ID, a full size and a two-byte data flag whose bits enable sections. Each
 * enabled section writes only its own channels and adds a line to core->sectionListing after the
 * head lines. Header channels 71-74 are written for each decodable block, while later parts and
 * size-0 messages store nothing. Because slots outlive resetCounts, absent sections leave an
 * earlier load's values in place with their write flags clear.
 */
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "decode/BeaconDecoder.h"
#include "decode/TelemetryCore.h"
#include "decode/ObcDecoder.h"
#include "decode/SubsystemDecoders.h"
#include "support/FrameDecoding.h"
#include "support/TestFrames.h"

namespace skarna {
namespace {

using test::TelemetryFrame;
using Lines = std::vector<std::string>;

// A decodable OBC block: part 0 of a message that announces its size, with the
// data flag's two bytes given.
TelemetryFrame obcFrame(std::uint8_t flagLow, std::uint8_t flagHigh = 0) {
    TelemetryFrame frame;
    frame.dataType(128)
        .at(39, {0x78, 0x56, 0x34, 0x12})  // message ID 305419896
        .at(43, {0xF0, 0x00, 0})           // full size 240, part 0
        .at(46, {flagLow, flagHigh});
    return frame;
}

// Every decodable block begins its listing with these: a separator, the message ID and the part
// number.
const Lines HEAD = {"-------", "MSG ID: 305419896", "1st part Frame: 0"};

Lines withHead(const Lines& sectionLines) {
    Lines lines = HEAD;
    lines.insert(lines.end(), sectionLines.begin(), sectionLines.end());
    return lines;
}

class ObcDecoding : public test::FrameDecoding {
protected:
    void SetUp() override {
        FrameDecoding::SetUp();
        registerSubsystemDecoders(*core);
    }
    // A fresh load: counts and listing emptied, slots kept.
    void startLoad() {
        core->store.resetCounts();
        core->sectionListing.lines.clear();
    }
    int obcCount() const { return core->store.count(ChannelGroup::Obc); }
    const ObcRecord& obc(int n) const { return core->store.obcAt(n); }
    Lines lines() const { return core->sectionListing.lines.texts(); }
};

TEST_F(ObcDecoding, GoldenFrameWithEverySectionDecodesFieldByField) {
    TelemetryFrame frame = obcFrame(0x7F, 0x03);
    frame.at(48, {1, 0, 2, 0, 3, 0, 0xFF, 0xFF, 5, 0, 6, 0, 7, 0, 0x5A, 0xA5})  // RESERVED_FIELDS
        .at(64, {0x04, 0x03, 0x02, 0x01})                                      // INNER_IMU
        .at(68, {0x18, 0xFC, 0xE8, 0x03, 0x00, 0x80})                          //   -1000, 1000, -32768
        .at(74, {0xD2, 0x04, 0xFF, 0xFF, 0xFF, 0x7F, 0xC8, 0x00})              //   1234, -1, 32767, 200
        .at(82, {0xFF, 0xFF, 0xFF, 0xFF})                                      // EXT_IMU
        .at(86, {0xF4, 0x01, 0x0C, 0xFE, 0x07, 0x00})                          //   500, -500, 7
        .at(92, {0x00, 0x40, 0x00, 0xC0, 0x64, 0x00})                          //   16384, -16384, 100
        .at(98, {0xF8, 0xFF, 0x08, 0x00, 0x00, 0x00, 0x60, 0xFF})              //   -8, 8, 0, -160
        .at(106, {0xE8, 0x03, 0x00, 0x00})                                     // EXT_ADC
        .at(110, {0xAB, 0xCD, 0xEF, 0x12, 0x34, 0x56, 0xFF, 0xF8, 0x00})       //   0xABC 0xDEF 0x123 0x456 0xFFF 0x800
        .at(119, {0x44, 0x33, 0x22, 0x11, 0xE5, 0x23, 0x7E, 0x63})             // TIME
        .at(127, {0xEE, 0xEE, 0xEE, 0xEE})                                     // no section's bytes
        .at(131, {0x88, 0x13, 0x00, 0x00})                                     // IR_SENSOR
        .at(135, {0x66, 0x3A, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x2C, 0x01}) //   14950, 0, -1, 65535, 300
        .at(213, {0x40, 0xE2, 0x01, 0x00, 0x4B, 0xBB, 0x56, 0x89})             // GNSS_TIME
        .at(221, {0x00, 0x00, 0xF0, 0x3F, 0x00, 0x00, 0x00, 0x00})             // GNSS_NAV: 1.0
        .at(229, {0x00, 0x00, 0xE0, 0xBF, 0x00, 0x00, 0x00, 0x00})             //   -0.5
        .at(237, {0xD6, 0xC9, 0x20, 0x41, 0x00, 0x00, 0x00, 0x80})             //   550123.25
        .at(245, {0x80, 0xBC, 0xBD, 0x40, 0x00, 0x00, 0x00, 0x00})             //   7612.5
        .at(253, {0x01, 0x00, 0x80})                                           //   channel decision
        .at(256, {0x00, 0x00, 0xC0, 0x3F, 0x00, 0x00, 0x10, 0x40, 0x00, 0x00, 0x40, 0xC0})  // 1.5, 2.25, -3
        .at(268, {0x80, 0x51, 0x01, 0x00, 0x01});                              //   86400, float's low byte
    // The float for channel 128 starts at 272: its low byte is 0x01 and bytes 273-275, past the
    // frame, are zero here, so the bit pattern 0x00000001 is the smallest denormal.
    decode(frame, "2022-11-23 13:45:09.000 UTC");

    ASSERT_EQ(obcCount(), 1);
    const ObcRecord& r = obc(1);
    EXPECT_EQ(r.time, "2022-11-23 13:45:09.000 UTC");
    EXPECT_EQ(r.beaconNumber, 1);
    struct Expected {
        int channel;
        double value;
    };
    // Channel 74 is the whole data flag read little-endian, 0x037F; channel 75 is not in this list
    // and stays unwritten.
    const Expected expected[] = {
        {71, 305419896}, {72, 240}, {73, 0}, {74, 0x037F},
        {76, 1}, {77, 2}, {78, 3}, {79, 65535}, {80, 5}, {81, 6}, {82, 7}, {83, 0xA55A},
        {84, 16909060}, {85, -8.0}, {86, 8.0}, {87, -262.144},
        {88, 10.797500000000001}, {89, -0.00875}, {90, 286.71125}, {91, 45},
        {92, 4294967295}, {93, 6.999999999999999}, {94, -6.999999999999999}, {95, 0.098},
        {96, 9.804349440000001}, {97, -9.804349440000001}, {98, 0.059841},
        {99, -0.07}, {100, 0.07}, {101, 0}, {102, 15},
        {103, 1000}, {104, 44.279296875}, {105, 287.38037109375}, {106, 23.44482421875},
        {107, 17.8857421875}, {108, 0.2199462890625}, {109, -256},
        {110, 287454020}, {111, 1669211109},
        {112, 5000}, {113, 25.850000000000023}, {114, -273.15}, {115, -273.16999999999996}, {116, 1}, {117, 300},
        {118, 123456},
        {119, 57.29577950560105}, {120, -28.647889752800523}, {121, 550123.25}, {122, 7612.5},
        {123, 8388609}, {124, 1.5}, {125, 2.25}, {126, -3}, {127, 86400},
        {128, std::numeric_limits<float>::denorm_min()},
    };
    // Byte groups read little-endian: 0x04030201 at 64 is 16909060, 0x11223344 at 119 is 287454020
    // and 0x0001E240 at 213 is 123456.
    for (const Expected& e : expected) {
        EXPECT_EQ(r.values[e.channel], e.value) << "channel " << e.channel;
        EXPECT_TRUE(r.values.wasWritten(e.channel)) << "channel " << e.channel;
    }
    EXPECT_FALSE(r.values.wasWritten(75));
    // The text reads day_month_year hour_minute_second, matching the frame time 2022-11-23
    // 13:45:09.
    EXPECT_EQ(r.gnssTime, "23_11_22 13_45_09 (UTC)");
    // Channel 123's three bytes 01 00 80 form 0x800001, written as 24 bits most significant first.
    EXPECT_EQ(r.channelBits, "100000000000000000000001");
}

TEST_F(ObcDecoding, EachSectionListsItsLineWithTheCursorOfTheOneBefore) {
    struct Case {
        const char* name;
        std::uint8_t flagLow, flagHigh;
        Lines sectionLines;
    };
    // The number before a name comes from the section decoded before it, 0 when none was; EPS_LONG
    // shows 145 in every case here and GNSS_NAV shows no number.
    const Case cases[] = {
        {"no section", 0x00, 0x00, {}},
        {"EXT_ADC alone", 0x08, 0x00, {"0 | EXT_ADC"}},
        {"GNSS_TIME after EPS_LONG", 0x20, 0x02, {"145 | EPS_LONG", "213 | GNSS_TIME"}},
        {"IR_SENSOR after RESERVED_FIELDS", 0x01, 0x01, {"0 | RESERVED_FIELDS", "48 | IR_SENSOR"}},
        {"GNSS_NAV after INNER_IMU", 0x42, 0x00, {"0 | INNER_IMU", "GNSS_NAV"}},
        {"EPS_LONG alone", 0x00, 0x02, {"145 | EPS_LONG"}},
        {"TIME after INNER_IMU", 0x12, 0x00, {"0 | INNER_IMU", "82 | TIME"}},
        {"flag bits that select nothing", 0x80, 0xFC, {}},
        {"every section",
         0x7F,
         0x03,
         {"0 | RESERVED_FIELDS", "48 | INNER_IMU", "82 | EXT_IMU", "82 | EXT_ADC", "106 | TIME", "119 | IR_SENSOR",
          "145 | EPS_LONG", "213 | GNSS_TIME", "GNSS_NAV"}},
    };
    for (const Case& c : cases) {
        startLoad();
        decode(obcFrame(c.flagLow, c.flagHigh));
        EXPECT_EQ(lines(), withHead(c.sectionLines)) << c.name;
    }
}

TEST_F(ObcDecoding, EachSectionWritesExactlyItsOwnChannels) {
    struct Case {
        const char* name;
        std::uint8_t flagLow, flagHigh;
        int firstChannel, lastChannel;  // none when first > last
        bool gnssTime, channelBits;
    };
    const Case cases[] = {
        {"RESERVED_FIELDS", 0x01, 0x00, 76, 83, false, false},
        {"INNER_IMU", 0x02, 0x00, 84, 91, false, false},
        {"EXT_IMU", 0x04, 0x00, 92, 102, false, false},
        {"EXT_ADC", 0x08, 0x00, 103, 109, false, false},
        {"TIME", 0x10, 0x00, 110, 111, false, false},
        {"IR_SENSOR", 0x00, 0x01, 112, 117, false, false},
        {"EPS_LONG", 0x00, 0x02, 1, 0, false, false},
        {"GNSS_TIME", 0x20, 0x00, 118, 118, true, false},
        {"GNSS_NAV", 0x40, 0x00, 119, 128, false, true},
        {"no section bit", 0x80, 0xFC, 1, 0, false, false},
    };
    for (const Case& c : cases) {
        // Each case gets a slot that no frame has written yet.
        const int slot = obcCount() + 1;
        decode(obcFrame(c.flagLow, c.flagHigh));
        ASSERT_EQ(obcCount(), slot) << c.name;
        const ObcRecord& r = obc(slot);
        for (int channel = 71; channel <= 128; ++channel) {
            const bool header = channel <= 74;
            const bool inSection = channel >= c.firstChannel && channel <= c.lastChannel;
            // Header channels 71-74 are written for every decodable block; any other flag set here
            // would be a section writing outside its own range.
            EXPECT_EQ(r.values.wasWritten(channel), header || inSection) << c.name << ", channel " << channel;
        }
        // Only GNSS_TIME fills gnssTime and only GNSS_NAV fills channelBits.
        EXPECT_EQ(r.gnssTime.empty(), !c.gnssTime) << c.name;
        EXPECT_EQ(r.channelBits.empty(), !c.channelBits) << c.name;
    }
}

TEST_F(ObcDecoding, BlocksThatAreNotDecodableLeaveNoTrace) {
    struct Case {
        const char* name;
        std::uint8_t fullSizeLow, fullSizeHigh, part;
    };
    const Case cases[] = {
        {"a later part of the message", 0xF0, 0x00, 1},
        {"a message of full size 0", 0x00, 0x00, 0},
    };
    core->debugEcho.Check5 = true;
    // Only part 0 of a message with a nonzero full size is decoded; otherwise the beacon record
    // stays but no OBC record, listing line or echo appears, even with Check5 set.
    for (const Case& c : cases) {
        startLoad();
        TelemetryFrame frame = obcFrame(0x7F, 0x03);
        frame.at(43, {c.fullSizeLow, c.fullSizeHigh, c.part});
        decode(frame);
        EXPECT_EQ(core->store.count(ChannelGroup::Beacon), 1) << c.name;
        EXPECT_EQ(obcCount(), 0) << c.name;
        EXPECT_TRUE(lines().empty()) << c.name;
        EXPECT_EQ(core->debugEcho.text, "") << c.name;
    }
}

TEST_F(ObcDecoding, DecodableBlocksAreEchoedWhenTicked) {
    decode(obcFrame(0), "a");
    // Check5 is set after frame a, so only b is echoed.
    core->debugEcho.Check5 = true;
    decode(obcFrame(0), "b");
    EXPECT_EQ(core->debugEcho.text, "DUMP b\r\n");
}

TEST_F(ObcDecoding, TheListingHeadShowsTheWholeMessageId) {
    TelemetryFrame frame = obcFrame(0);
    frame.at(39, {0xFF, 0xFF, 0xFF, 0xFF});
    decode(frame);
    // The all-ones ID is shown as unsigned 4294967295 in the listing and on channel 71.
    EXPECT_EQ(lines(), (Lines{"-------", "MSG ID: 4294967295", "1st part Frame: 0"}));
    EXPECT_EQ(obc(1).values[71], 4294967295.0);
}

TEST_F(ObcDecoding, ExtAdcSamplesAndTheTwosComplementTemperature) {
    TelemetryFrame frame = obcFrame(0x08);
    // Samples pack 12 bits each, most significant first: 0xAB, 0xCD, 0xEF give s0 = 0xABC and s1 =
    // 0xDEF.
    frame.at(110, {0xAB, 0xCD, 0xEF});
    decode(frame);
    EXPECT_EQ(obc(1).values[104], 44.279296875);   // s0 = 2748
    EXPECT_EQ(obc(1).values[105], 287.38037109375);  // s1 = 3567

    struct Case {
        std::uint8_t lowNibble, low8;
        double temperature;
    };
    // s5 is the low nibble of position 117 followed by byte 118, a 12-bit two's-complement count
    // of eighths: 0x7FF is 2047/8 = 255.875, 0x800 is -2048/8 = -256 and 0xFFF is -1/8.
    const Case cases[] = {
        {0x07, 0xFF, 255.875},
        {0x08, 0x00, -256},
        {0x0F, 0xFF, -0.125},
        {0x00, 0x00, 0},
    };
    for (const Case& c : cases) {
        startLoad();
        TelemetryFrame sample = obcFrame(0x08);
        // The high nibble of position 117 belongs to s4.
        sample.at(116, {0xFF, static_cast<std::uint8_t>(0xF0 | c.lowNibble), c.low8});
        decode(sample);
        EXPECT_EQ(obc(1).values[109], c.temperature) << "s5 " << int(c.lowNibble) << "/" << int(c.low8);
        // s4 stays 0xFFF in every case, so channel 108 does not move: s5 takes no bits from the
        // high nibble.
        EXPECT_EQ(obc(1).values[108], 0.2199462890625);
    }
}

TEST_F(ObcDecoding, GnssTimeText) {
    struct Case {
        std::uint8_t b0, b1, b2, b3;
        const char* text;
    };
    const Case cases[] = {
        {0x4B, 0xBB, 0x56, 0x89, "23_11_22 13_45_09 (UTC)"},
        {0x4B, 0x2D, 0x00, 0x00, "05_11_22 20_00_00 (UTC)"},
        {0x00, 0x00, 0x00, 0x00, "00_00_18 00_00_00 (UTC)"},
        {0xFF, 0xFF, 0xFF, 0xFF, "31_15_33 31_127_127 (UTC)"},  // 7-bit fields keep their third digit
    };
    for (const Case& c : cases) {
        startLoad();
        TelemetryFrame frame = obcFrame(0x20);
        frame.at(217, {c.b0, c.b1, c.b2, c.b3});
        decode(frame);
        EXPECT_EQ(obc(1).gnssTime, c.text);
    }
}

TEST_F(ObcDecoding, SwappedDoublesAndTheChannelDecisionBits) {
    TelemetryFrame frame = obcFrame(0x40);
    frame.at(221, {0x00, 0x00, 0xF0, 0x3F, 0x00, 0x00, 0x00, 0x00}).at(253, {0x01, 0x00, 0x80});
    decode(frame);
    // 1.0 as a swapped double at 221 comes out as 180/π on channel 119.
    EXPECT_EQ(obc(1).values[119], 57.29577950560105);
    EXPECT_EQ(obc(1).values[123], 8388609);
    EXPECT_EQ(obc(1).channelBits, "1" + std::string(22, '0') + "1");

    startLoad();
    decode(obcFrame(0x40).at(253, {0xF0, 0x0F, 0x5A}));
    // 0xF0, 0x0F, 0x5A read little-endian give 0x5A0FF0; channelBits spells the same 24 bits most
    // significant first.
    EXPECT_EQ(obc(1).values[123], 0x5A0FF0);
    EXPECT_EQ(obc(1).channelBits, "010110100000111111110000");
}

TEST_F(ObcDecoding, TemperatureReadsTheStaleBytesPastTheFrame) {
    core->frameBuffer.frameBytes[273] = 0x00;  // left by an earlier, longer frame
    core->frameBuffer.frameBytes[274] = 0x80;
    core->frameBuffer.frameBytes[275] = 0x3F;
    // The float takes byte 272 from this frame and 273-275 from what the buffer already held:
    // 0x3F800000 is 1.0, then 0x40000000 is 2.0.
    decode(obcFrame(0x40).at(272, {0x00}));
    EXPECT_EQ(obc(1).values[128], 1.0);

    core->frameBuffer.frameBytes[274] = 0x00;
    core->frameBuffer.frameBytes[275] = 0x40;
    decode(obcFrame(0x40).at(272, {0x00}));
    EXPECT_EQ(obc(2).values[128], 2.0);
}

TEST_F(ObcDecoding, AbsentSectionsKeepWhatAnEarlierLoadLeftInTheSlot) {
    TelemetryFrame full = obcFrame(0x7F, 0x03);
    full.at(48, {0x2A, 0x00}).at(213, {0x40, 0xE2, 0x01, 0x00, 0x4B, 0xBB, 0x56, 0x89}).at(253, {0x01, 0x00, 0x80});
    decode(full, "earlier");
    // Counts go to zero while slot 1 keeps the full frame's record.
    startLoad();

    decode(obcFrame(0x00), "later");
    const ObcRecord& r = obc(1);
    EXPECT_EQ(r.time, "later");
    EXPECT_EQ(r.gnssTime, "23_11_22 13_45_09 (UTC)");
    EXPECT_EQ(r.channelBits, "100000000000000000000001");
    EXPECT_EQ(r.values[76], 42);
    EXPECT_EQ(r.values[118], 123456);
    // The values survive, but the new append cleared their write flags, so stale data can be told
    // from fresh.
    EXPECT_FALSE(r.values.wasWritten(76));
    EXPECT_FALSE(r.values.wasWritten(118));
    // Flag 0 lists no section, only the head lines.
    EXPECT_EQ(lines(), HEAD);
}

TEST_F(ObcDecoding, RecordsLinkToTheBeaconRecordOfTheirFrame) {
    TelemetryFrame laterPart = obcFrame(0);
    laterPart.at(45, {1});
    decode(obcFrame(0));
    decode(laterPart);
    decode(obcFrame(0));
    ASSERT_EQ(obcCount(), 2);
    // The later part adds beacon record 2 but no OBC record, so the second OBC record links to
    // beacon 3.
    EXPECT_EQ(obc(1).beaconNumber, 1);
    EXPECT_EQ(obc(2).beaconNumber, 3);
}

TEST_F(ObcDecoding, AFullObcTableAddsNoListingLines) {
    for (int n = 0; n < CAPACITY; ++n) core->store.appendRecord(ChannelGroup::Obc);
    decode(obcFrame(0x7F, 0x03));
    EXPECT_EQ(obcCount(), CAPACITY);
    EXPECT_EQ(core->store.framesNotStored(), 1);
    // With no free OBC slot the block is dropped before even its listing head is added.
    EXPECT_TRUE(lines().empty());
}

}  // namespace
}  // namespace skarna
