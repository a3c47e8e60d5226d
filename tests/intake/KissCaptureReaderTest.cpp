/*
 * Checks the KISS capture reader and the functions it relies on. unescapeKiss undoes escapes, and
 * kissTimeText formats milliseconds as a UTC time. The reader cuts the capture at FENDs, applies
 * numeric and text time frames, and decodes only 273-byte frames. It bounds how long a run may
 * grow, keeps reading after a failing decoder, and reads a capture written by gr-satellites. The
 * KissReading fixture gives each test a core with cleared counts and no subsystem decoders, and
 * counts the beacon records that reads leave.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "decode/TelemetryCore.h"
#include "decode/SubsystemDecoders.h"
#include "intake/CaptureFile.h"
#include "intake/KissCaptureReader.h"
#include "intake/KissTimeText.h"
#include "core/FieldReaders.h"
#include "support/TestFrames.h"

namespace skarna {
namespace {

using test::bytesOf;
using test::kissFrame;
using test::kissTelemetryFrame;
using test::kissTimeFrame;
using test::TelemetryFrame;

// Reads through a fresh KissCaptureReader on the shared core each time, so the store and frame
// buffer carry over between reads within a test.
class KissReading : public ::testing::Test {
protected:
    void SetUp() override {
        core = std::make_unique<TelemetryCore>();
        core->store.resetCounts();
    }
    void read(const std::string& bytes) { KissCaptureReader(*core).readCaptureBytes(bytes); }
    int beacons() const { return core->store.count(ChannelGroup::Beacon); }
    std::unique_ptr<TelemetryCore> core;
};

// Escapes are undone in a single pass: the 0xDB made from FESC TFESC is not read again as a FESC.
TEST(KissUnescape, UndoesEscapesInOneLeftToRightPass) {
    struct Case {
        const char* name;
        std::string run;
        std::string frame;
    };
    // In "FESC FESC TFEND" the first FESC is followed by something other than TFEND or TFESC, so
    // it stays. The second pairs with TFEND to give 0xC0.
    const Case cases[] = {
        {"FESC TFEND", bytesOf({0x01, 0xDB, 0xDC, 0x02}), bytesOf({0x01, 0xC0, 0x02})},
        {"FESC TFESC", bytesOf({0xDB, 0xDD}), bytesOf({0xDB})},
        {"FESC TFESC then a plain TFEND", bytesOf({0xDB, 0xDD, 0xDC}), bytesOf({0xDB, 0xDC})},
        {"FESC before another byte stays", bytesOf({0xDB, 0x41, 0x42}), bytesOf({0xDB, 0x41, 0x42})},
        {"FESC FESC TFEND", bytesOf({0xDB, 0xDB, 0xDC}), bytesOf({0xDB, 0xC0})},
        {"FESC at the end stays", bytesOf({0x41, 0xDB}), bytesOf({0x41, 0xDB})},
    };
    for (const Case& c : cases) {
        std::string frame;
        unescapeKiss(c.run, frame);
        EXPECT_EQ(frame, c.frame) << c.name;
    }
}

TEST(KissTimeText, WritesTheFixedPattern) {
    struct Case {
        std::uint64_t millis;
        const char* text;
    };
    const Case cases[] = {
        {1606415516007ull, "2020-11-26 18:31:56.007 UTC"},
        {1606415516999ull, "2020-11-26 18:31:56.999 UTC"},  // no carry into the next second
        {0, "1970-01-01 00:00:00.000 UTC"},                 // midnight keeps its time of day
        {2147483648000ull, "2038-01-19 03:14:08.000 UTC"},  // past the 32-bit epoch
        {951782400000ull, "2000-02-29 00:00:00.000 UTC"},   // leap day of a century leap year
        {253402300799999ull, "9999-12-31 23:59:59.999 UTC"},
    };
    // The output keeps one fixed pattern: date, time to the millisecond, then " UTC".
    for (const Case& c : cases) EXPECT_EQ(kissTimeText(c.millis), c.text) << c.millis;
    // The largest values give a longer year, not a crash.
    EXPECT_NE(kissTimeText(UINT64_MAX).find(" UTC"), std::string::npos);
}

// Each numeric time frame stamps every later frame until the next time frame. The frame buffer
// keeps the last time given.
TEST_F(KissReading, NumericTimeFramesStampTheFollowingFrames) {
    read(kissTimeFrame(1606415516007ull) + kissTelemetryFrame(TelemetryFrame{}.dataType(7)) +
         kissTelemetryFrame(TelemetryFrame{}.dataType(7)) + kissTimeFrame(1606415517999ull) +
         kissTelemetryFrame(TelemetryFrame{}.dataType(7)));
    ASSERT_EQ(beacons(), 3);
    EXPECT_EQ(core->store.beaconAt(1).time, "2020-11-26 18:31:56.007 UTC");
    EXPECT_EQ(core->store.beaconAt(2).time, "2020-11-26 18:31:56.007 UTC");
    EXPECT_EQ(core->store.beaconAt(3).time, "2020-11-26 18:31:57.999 UTC");
    EXPECT_EQ(core->frameBuffer.frameTime, "2020-11-26 18:31:57.999 UTC");
}

// The text time is the first "UTC" together with the 24 characters before it. If fewer than 24
// characters come before the first "UTC", the time stays unchanged, and any later "UTC" is
// ignored.
TEST_F(KissReading, TextTimeFramesNeed24CharactersBeforeTheFirstUtc) {
    core->frameBuffer.frameTime = "old";
    // "UTC" at position 25 (after byte 0 and 23 more characters): taken.
    read(kissFrame("\x09" "abcdefghijklmnopqrstuvw" "UTC trailing"));
    EXPECT_EQ(core->frameBuffer.frameTime, "\x09" "abcdefghijklmnopqrstuvwUTC");
    // "UTC" at position 24: nothing changes, even with a later "UTC".
    read(kissFrame("\x09" "abcdefghijklmnopqrstuv" "UTC and then a later UTC"));
    EXPECT_EQ(core->frameBuffer.frameTime, "\x09" "abcdefghijklmnopqrstuvwUTC");
    // No "UTC" at all (lower case does not count).
    read(kissFrame("\x09" "2026-11-26 18:31:56.007 utc"));
    EXPECT_EQ(core->frameBuffer.frameTime, "\x09" "abcdefghijklmnopqrstuvwUTC");
    // A 273-byte frame with command byte 9 is a text time frame, not telemetry.
    std::string long9(273, 'x');
    long9[0] = 9;
    long9.replace(100, 3, "UTC");
    read(kissFrame(long9));
    // Here the first "UTC" is at index 100, so the time kept is the 24 'x' characters before it,
    // not the frame's start.
    EXPECT_EQ(core->frameBuffer.frameTime, std::string(24, 'x') + "UTC");
    EXPECT_EQ(beacons(), 0);
}

TEST_F(KissReading, CutsAtFendAndNeverReadsTheTail) {
    const std::string frame = kissTelemetryFrame(TelemetryFrame{}.dataType(7));
    // The first frame needs no leading FEND; empty runs are passed over.
    read(frame + "\xC0\xC0" + frame);
    EXPECT_EQ(beacons(), 2);
    // A capture that ends without FEND loses its last frame.
    read(frame + frame.substr(0, frame.size() - 1));
    EXPECT_EQ(beacons(), 3);
    // A file without any FEND yields nothing.
    read(std::string(273, '\0'));
    EXPECT_EQ(beacons(), 3);
}

TEST_F(KissReading, Only273ByteFramesAreDecodedWhateverTheCommandByte) {
    TelemetryFrame frame;
    // Positions 17 and 18 hold 0xC0 and 0xDB, which kissTelemetryFrame must escape; the decoded
    // record must show them unescaped.
    frame.at(17, {0xC0, 0xDB}).dataType(7);  // bytes that need escaping
    read(kissTelemetryFrame(frame, 0x05));
    ASSERT_EQ(beacons(), 1);
    EXPECT_EQ(core->store.beaconAt(1).values[0], 0xC0);
    EXPECT_EQ(core->store.beaconAt(1).values[1], 0xDB);
    const std::string& dump = core->frameBuffer.hexDump;
    // The dump holds 273 bytes at three characters each ("XX "), so it is 819 characters long and
    // ends with a space.
    EXPECT_EQ(dump.size(), 819u);
    EXPECT_EQ(dump.substr(0, 3), "05 ");
    EXPECT_EQ(dump.substr(17 * 3, 6), "C0 DB ");  // position 17 is byte 17 of the KISS frame
    EXPECT_EQ(dump.back(), ' ');
    EXPECT_EQ(core->frameBuffer.frameLength, 273);

    // Frames of 272 and 274 bytes add no beacon.
    read(kissFrame(std::string(272, '\0')) + kissFrame(std::string(274, '\0')));
    EXPECT_EQ(beacons(), 1);
}

TEST_F(KissReading, AShortFrameLeavesStalePositionsBehind) {
    TelemetryFrame frame;
    frame.at(200, {0xAA}).dataType(7);
    // The 3-byte frame overwrites only the first 3 positions. Byte 200 still holds the 0xAA from
    // the 273-byte frame before it.
    read(kissTelemetryFrame(frame) + kissFrame({0x00, 0x11, 0x22}));
    const FrameBuffer& buffer = core->frameBuffer;
    EXPECT_EQ(buffer.frameLength, 3);
    EXPECT_EQ(buffer.hexDump, "00 11 22 ");
    EXPECT_EQ(buffer.frameBytes[2], 0x22);
    EXPECT_EQ(buffer.frameBytes[200], 0xAA);
}

TEST_F(KissReading, LongRunsKeepTheirFirst513BytesAndNeverOverflow) {
    // run[512] is the last of the first 513 bytes, which are kept. The length and the hex dump
    // still cover all 600 bytes.
    std::string run(600, '\x07');
    run[0] = 1;
    run[512] = 0x55;
    read(kissFrame(run));
    EXPECT_EQ(core->frameBuffer.frameLength, 600);
    EXPECT_EQ(core->frameBuffer.hexDump.size(), 1800u);
    EXPECT_EQ(core->frameBuffer.frameBytes[512], 0x55);

    std::string huge(40000, '\x01');
    read(kissFrame(huge));
    // The reported length stops at 32767 for a 40000-byte run, and such a run is not decoded.
    EXPECT_EQ(core->frameBuffer.frameLength, 32767);
    EXPECT_EQ(beacons(), 0);
}

TEST_F(KissReading, AFailingFrameDoesNotStopTheFile) {
    // The decoder registered for type 254 reads byte 600, and the frame fails to decode. Both
    // frames still leave a beacon record, and the type-7 frame after it is read.
    registerBlockDecoder(*core, 254, [](TelemetryCore& c) { c.frameBuffer.byteAt(600); });
    read(kissTelemetryFrame(TelemetryFrame{}.dataType(254)) + kissTelemetryFrame(TelemetryFrame{}.dataType(7)));
    EXPECT_EQ(beacons(), 2);
}

TEST_F(KissReading, AMissingFileCountsAsEmpty) {
    // A missing path and a directory both leave the store untouched.
    readCaptureFile("/nonexistent/capture.kss", CaptureKind::Kiss, *core);
    readCaptureFile("/tmp", CaptureKind::Kiss, *core);
    EXPECT_EQ(beacons(), 0);
}

// gr-satellites' own KISS file sink wrote this capture from the frames listed
// beside it (tools/make_grsat_fixture.sh): every frame must come back byte for
// byte with its timestamp.
TEST(KissPeerCapture, ReadsACaptureWrittenByGrSatellites) {
    const std::string fixtures = std::string(SKARNA_SOURCE_DIR) + "/tests/fixtures";
    std::ifstream hexFile(fixtures + "/grsat-pass-frames.hex");
    ASSERT_TRUE(hexFile) << "gr-satellites frames not found";
    std::vector<std::string> expected;
    for (std::string line; std::getline(hexFile, line);) {
        // Lines may end in CRLF; the CR is dropped before the pairs of hex digits are turned into
        // bytes.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string frame;
        for (std::size_t i = 0; i + 1 < line.size(); i += 2) {
            frame += static_cast<char>(std::stoi(line.substr(i, 2), nullptr, 16));
        }
        expected.push_back(frame);
    }
    ASSERT_EQ(expected.size(), 60u);

    auto core = std::make_unique<TelemetryCore>();
    core->store.resetCounts();
    // Keep the bytes of every frame as the decoder sees them.
    static std::vector<std::string>* seen;
    std::vector<std::string> frames;
    seen = &frames;
    const BlockDecoder spy = [](TelemetryCore& c) {
        seen->emplace_back(reinterpret_cast<const char*>(&c.frameBuffer.frameBytes[1]), 272);
    };
    // The spy is registered for all 256 data types, so every dispatched frame's 272 bytes after
    // the command byte are kept in order.
    for (int type = 0; type < 256; ++type) registerBlockDecoder(*core, type, spy);
    core->debugEcho.Check3 = true;  // text messages are echoed instead of dispatched
    readCaptureFile(fixtures + "/grsat-pass.kss", CaptureKind::Kiss, *core);

    ASSERT_EQ(core->store.count(ChannelGroup::Beacon), 60);
    std::istringstream echoed(core->debugEcho.text);
    std::size_t spied = 0;
    for (int n = 1; n <= 60; ++n) {
        const std::string& frame = expected[static_cast<std::size_t>(n - 1)];
        const BeaconRecord& record = core->store.beaconAt(n);
        // values[15] of each record holds the byte at offset 37 of the listed frame. The value 3
        // marks the frames that were echoed rather than dispatched.
        EXPECT_EQ(record.values[15], static_cast<std::uint8_t>(frame[37])) << n;
        if (record.values[15] == 3) {
            std::string dump;
            std::getline(echoed, dump);
            std::string expectedDump = "00 ";
            for (const char c : frame) appendHexDumpByte(expectedDump, static_cast<std::uint8_t>(c));
            // An echoed frame is one dump line: the command byte "00 " followed by each frame
            // byte, with a CR left at the end by getline.
            EXPECT_EQ(dump, expectedDump + "\r") << n;
        } else {
            ASSERT_LT(spied, frames.size());
            EXPECT_EQ(frames[spied++], frame) << n;
        }
        if (n > 1) {
            // Record times are compared as text; in this fixed pattern, text order is time order.
            EXPECT_GE(record.time, core->store.beaconAt(n - 1).time) << n;
        }
    }
    // Every frame the spy kept must have been matched against the list, so no extra frame was
    // dispatched.
    EXPECT_EQ(spied, frames.size());
    EXPECT_EQ(core->store.beaconAt(1).time, "2026-12-13 02:44:29.248 UTC");
    EXPECT_EQ(core->store.beaconAt(60).time.substr(0, 14), "2026-12-13 02:");
}

}  // namespace
}  // namespace skarna
