/*
 * Checks the two outlets a capture reader can hand frames to. A frame sink receives each telemetry
 * frame with its time and station, and the frame is then neither decoded nor stored. A tap
 * receives the same frames and times while the store still takes them. A KISS reader sets the time
 * from its own time frames and a SatNOGS reader from each line. Frames reach either outlet even
 * once the store is full. stationOfLine picks the station out of an export line.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "decode/SubsystemDecoders.h"
#include "decode/TelemetryCore.h"
#include "intake/KissCaptureReader.h"
#include "intake/SatnogsCsvReader.h"
#include "support/TestFrames.h"

namespace skarna {
namespace {

using test::hexText;
using test::kissTelemetryFrame;
using test::kissTimeFrame;
using test::TelemetryFrame;

// One frame as a sink or tap received it, copied out of the FoundFrame so it stays valid after the
// reader moves on.
struct Taken {
    std::string bytes;
    std::string time;
    std::string station;
    std::optional<std::uint64_t> millis;
};

// Records every frame it is given, in order, so the tests can check what a reader passed out and
// with which time.
class CollectingSink final : public TelemetryFrameSink {
public:
    void takeFrame(const FoundFrame& frame) override {
        frames.push_back({std::string(frame.bytes.begin(), frame.bytes.end()), std::string(frame.frameTime),
                          std::string(frame.station), frame.timeMillis});
    }
    std::vector<Taken> frames;
};

// A core with cleared counts and the subsystem decoders registered, so frames not diverted to a
// sink are decoded into the store.
std::unique_ptr<TelemetryCore> newCore() {
    auto core = std::make_unique<TelemetryCore>();
    core->store.resetCounts();
    registerSubsystemDecoders(*core);
    return core;
}

// A type-254 (EPS) frame with bytes 0x34, 0x12 at offset 39, so its reading is not 0 and it
// decodes without failure.
const TelemetryFrame EPS = TelemetryFrame{}.dataType(254).at(39, {0x34, 0x12});
// A type-3 frame carrying a short text.
const TelemetryFrame TEXT = TelemetryFrame{}.dataType(3).at(37, {5}).at(39, {'h', 'i', '!'});

TEST(FrameSink, KissFramesGoToTheSinkWithTheirTimeAndNothingIsDecoded) {
    auto core = newCore();
    CollectingSink sink;
    KissCaptureReader reader(*core);
    reader.setFrameSink(&sink);
    // A numeric time frame gives its milliseconds, a text one its text, whichever came last.
    const ReadSummary summary = reader.readCaptureBytes(
        kissTimeFrame(1606415516007ULL) + kissTelemetryFrame(EPS) + kissTelemetryFrame(TEXT) +
        test::kissFrame("\x09" "abcdefghijklmnopqrstuvw" "UTC") + kissTelemetryFrame(EPS) + kissTimeFrame(1606415530000ULL) +
        kissTelemetryFrame(TEXT));

    // Only the 4 telemetry frames reach the sink; the 3 time frames set the time and are not
    // passed on.
    ASSERT_EQ(sink.frames.size(), 4u);
    EXPECT_EQ(sink.frames[0].bytes, EPS.text());
    EXPECT_EQ(sink.frames[1].bytes, TEXT.text());
    for (int k : {0, 1}) {
        EXPECT_EQ(sink.frames[k].millis, 1606415516007ULL);
        EXPECT_EQ(sink.frames[k].time, "");
        EXPECT_EQ(sink.frames[k].station, "");
    }
    // After the text time frame the sink gets that text, including its command byte, and no
    // milliseconds.
    EXPECT_EQ(sink.frames[2].millis, std::nullopt);
    EXPECT_EQ(sink.frames[2].time, "\x09" "abcdefghijklmnopqrstuvwUTC");
    EXPECT_EQ(sink.frames[3].millis, 1606415530000ULL);
    EXPECT_EQ(sink.frames[3].time, "");
    // The summary still counts the telemetry frames, yet the store stays empty, because frames
    // given to a sink are not decoded.
    EXPECT_EQ(summary.telemetryFrames, 4);
    EXPECT_EQ(core->store.count(ChannelGroup::Beacon), 0);
    EXPECT_EQ(core->store.count(ChannelGroup::Eps), 0);
}

// The records of a batch keep the time of a file read before while a capture
// has given none of its own; a reception may not: its time is its capture's.
TEST(FrameSink, ATimeLeftByAnEarlierCaptureIsNoTimeOfTheFramesOfTheNext) {
    // The same check runs once with a sink and once with a tap.
    for (const bool asSink : {false, true}) {
        SCOPED_TRACE(asSink ? "sink" : "tap");
        auto core = newCore();
        // A first read leaves a time in the core, as an earlier file of a batch would.
        KissCaptureReader(*core).readCaptureBytes(kissTimeFrame(1606415516007ULL) + kissTelemetryFrame(EPS));
        ASSERT_EQ(core->store.epsAt(1).time, "2020-11-26 18:31:56.007 UTC");

        CollectingSink sink;
        KissCaptureReader reader(*core);
        if (asSink) reader.setFrameSink(&sink);
        else reader.setFrameTap(&sink);
        // The first frame comes before this capture's own time frame, so it must arrive with no
        // time at all.
        reader.readCaptureBytes(kissTelemetryFrame(TEXT) + kissTimeFrame(1606415530000ULL) + kissTelemetryFrame(EPS));
        ASSERT_EQ(sink.frames.size(), 2u);
        EXPECT_EQ(sink.frames[0].time, "");
        EXPECT_EQ(sink.frames[0].millis, std::nullopt);
        // A sink is given the raw milliseconds, while a tap gets the formatted text time.
        if (asSink) EXPECT_EQ(sink.frames[1].millis, 1606415530000ULL);
        else EXPECT_EQ(sink.frames[1].time, "2020-11-26 18:32:10.000 UTC");
    }
    // The store's records keep the earlier time, as a batch always did.
    auto core = newCore();
    // Without a sink or tap, a later capture that has no time frame stamps its records with the
    // time left by the earlier one.
    KissCaptureReader(*core).readCaptureBytes(kissTimeFrame(1606415516007ULL) + kissTelemetryFrame(EPS));
    KissCaptureReader(*core).readCaptureBytes(kissTelemetryFrame(EPS));
    EXPECT_EQ(core->store.epsAt(2).time, "2020-11-26 18:31:56.007 UTC");
}

TEST(FrameSink, SatnogsFramesCarryTheStationOfTheirLine) {
    auto core = newCore();
    CollectingSink sink;
    SatnogsCsvReader reader(*core);
    reader.setFrameSink(&sink);
    // The first line names a station after an empty field; the second has no fields after its
    // frame.
    reader.readCaptureBytes("2026-11-29 09:53:05|" + hexText(EPS) + "|| Lindvik VHF\r\n" +  //
                            "2026-11-29 09:53:03|" + hexText(TEXT) + "\r\n");

    // Lines are taken from last to first, so the line without a station comes first.
    ASSERT_EQ(sink.frames.size(), 2u);
    // Lines are taken from the last to the first.
    EXPECT_EQ(sink.frames[0].bytes, TEXT.text());
    EXPECT_EQ(sink.frames[0].station, "");
    EXPECT_EQ(sink.frames[1].bytes, EPS.text());
    EXPECT_EQ(sink.frames[1].time, "2026-11-29 09:53:05");
    EXPECT_EQ(sink.frames[1].station, "Lindvik VHF");
    // Nothing was stored, because the sink took both frames instead.
    EXPECT_EQ(core->store.count(ChannelGroup::Beacon), 0);
}

// Once the store is full, frames are only counted, without being placed or
// timed; a tap or a sink must still be shown each one, bytes and time.
TEST(FrameSink, AFullStoreHidesNoFrameFromATapOrASink) {
    // Every combination of KISS or SatNOGS reader with sink or tap runs against a store filled to
    // CAPACITY.
    for (const bool kiss : {true, false}) {
        for (const bool asSink : {false, true}) {
            SCOPED_TRACE(std::string(kiss ? "KISS" : "SatNOGS") + (asSink ? " sink" : " tap"));
            auto core = newCore();
            std::string fill;
            const std::string fillFrame = kiss ? kissTelemetryFrame(EPS) : "2026-11-29 09:00:00|" + hexText(EPS) + "\r\n";
            for (int n = 0; n < CAPACITY; ++n) fill += fillFrame;
            if (kiss) KissCaptureReader(*core).readCaptureBytes(fill);
            else SatnogsCsvReader(*core).readCaptureBytes(fill);
            // The store must be full before the second read, or the framesNotStored counts below
            // would not be reached.
            ASSERT_TRUE(core->store.full());

            CollectingSink sink;
            ReadSummary summary;
            if (kiss) {
                KissCaptureReader reader(*core);
                if (asSink) reader.setFrameSink(&sink);
                else reader.setFrameTap(&sink);
                summary = reader.readCaptureBytes(kissTimeFrame(1606415516007ULL) + kissTelemetryFrame(TEXT) +
                                                  kissTimeFrame(1606415517250ULL) + kissTelemetryFrame(EPS));
            } else {
                SatnogsCsvReader reader(*core);
                if (asSink) reader.setFrameSink(&sink);
                else reader.setFrameTap(&sink);
                // Lines are taken from the last to the first.
                summary = reader.readCaptureBytes("2026-11-29 09:53:05|" + hexText(EPS) + "|| Lindvik VHF\r\n" +
                                                  "2026-11-29 09:53:03|" + hexText(TEXT) + "\r\n");
            }
            ASSERT_EQ(sink.frames.size(), 2u);
            EXPECT_EQ(sink.frames[0].bytes, TEXT.text());
            EXPECT_EQ(sink.frames[1].bytes, EPS.text());
            // With a sink, a KISS time frame arrives as milliseconds and an empty time text. In
            // every other combination the time is text and there are no milliseconds.
            if (kiss && asSink) {
                // A sink takes a numeric time frame's milliseconds, not its text.
                EXPECT_EQ(sink.frames[0].millis, 1606415516007ULL);
                EXPECT_EQ(sink.frames[1].millis, 1606415517250ULL);
                EXPECT_EQ(sink.frames[1].time, "");
            } else {
                EXPECT_EQ(sink.frames[0].time, kiss ? "2020-11-26 18:31:56.007 UTC" : "2026-11-29 09:53:03");
                EXPECT_EQ(sink.frames[1].time, kiss ? "2020-11-26 18:31:57.250 UTC" : "2026-11-29 09:53:05");
                EXPECT_EQ(sink.frames[1].millis, std::nullopt);
            }
            EXPECT_EQ(sink.frames[1].station, kiss ? "" : "Lindvik VHF");
            // A sink keeps frames out of the store, so none counts as not stored. With a tap the
            // store still refuses both frames.
            EXPECT_EQ(summary.framesNotStored, asSink ? 0 : 2);
        }
    }
}

// The station is the last field after the frame that is not empty once blanks and tabs are
// trimmed. A line with no such field gives an empty station.
TEST(FrameSink, StationIsTheLastNonEmptyFieldAfterTheFrame) {
    const std::string head = "2026-11-29 09:53:05|0A0B";
    const struct {
        const char* name;
        std::string line;
        const char* station;
    } cases[] = {
        {"current export", head + "|| Lindvik VHF", "Lindvik VHF"},
        {"more fields", head + "|1234|Lindvik VHF|", "Lindvik VHF"},
        {"blanks around", head + "|\t  Ny Station 2 \t", "Ny Station 2"},
        {"older export without fields", head, ""},
        {"only empty fields", head + "|| |", ""},
        {"short line", "2026-11-29", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(stationOfLine(c.line), c.station) << c.name;
}

}  // namespace
}  // namespace skarna
