// A capture that arrives while a pass goes on: every telemetry frame is told
// as soon as its end has arrived, with the records it stored, whatever pieces
// the bytes come in.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "decode/SubsystemDecoders.h"
#include "decode/TelemetryCore.h"
#include "intake/KissRun.h"
#include "intake/LiveCaptureReader.h"
#include "support/TestFrames.h"

namespace skarna {
namespace {

using test::kissTelemetryFrame;
using test::kissTimeFrame;
using test::TelemetryFrame;

// Reads the named file under the samples directory in binary mode, so bytes such as CR and 0xC0
// come through unchanged.
std::string sample(const char* name) {
    std::ifstream file(std::string(SKARNA_SOURCE_DIR) + "/samples/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// One listener call: the frame as told, and how many capture bytes the reader had taken at that
// moment.
struct ToldFrame {
    LiveFrame frame;
    std::uint64_t bytesReadWhenTold;
    // The byte count takes part in equality, so two readings match only if each frame was told at
    // the same position in the capture.
    bool operator==(const ToldFrame& other) const {
        return frame.beacon == other.frame.beacon && frame.eps == other.frame.eps && frame.obc == other.frame.obc &&
               frame.decodingFailed == other.frame.decodingFailed && bytesReadWhenTold == other.bytesReadWhenTold;
    }
};

class Telling final : public LiveFrameListener {
public:
    void frameDecoded(const LiveFrame& frame) override {
        // The reader is asked while it is still inside push, so bytesRead gives the position at
        // which the frame was told; with no reader set, 0 is recorded.
        told.push_back({frame, reader ? reader->summary().bytesRead : 0});
    }
    // Set by readLive right after the reader is built, because the reader takes this listener in
    // its constructor.
    const LiveCaptureReader* reader = nullptr;
    std::vector<ToldFrame> told;
};

struct LiveReading {
    std::unique_ptr<TelemetryCore> core = std::make_unique<TelemetryCore>();
    Telling telling;
    ReadSummary summary;
    // Counts are reset and decoders registered before any reader is built on the core.
    LiveReading() {
        core->store.resetCounts();
        registerSubsystemDecoders(*core);
    }
};

// pieceSize 0: pieces of random sizes.
void readLive(LiveReading& reading, CaptureKind kind, std::string_view capture, std::size_t pieceSize) {
    LiveCaptureReader reader(*reading.core, kind, reading.telling);
    reading.telling.reader = &reader;
    // The fixed seed makes the random pieces the same on every run, so the readings compared below
    // see repeatable cuts.
    std::mt19937 random(1129);
    for (std::size_t at = 0; at < capture.size();) {
        // Lengths run from 0 to 900, so empty pieces occur too; substr shortens the last piece to
        // what is left.
        const std::size_t length = pieceSize ? pieceSize : std::uniform_int_distribution<std::size_t>(0, 900)(random);
        reader.push(capture.substr(at, length));
        at += length;
    }
    reading.summary = reader.finish();
}

TEST(LiveCaptureReader, EachTelemetryFrameIsToldWhenItsEndArrivesWhateverThePieces) {
    struct Case {
        const char* name;
        const char* capture;
        CaptureKind kind;
        char frameEnd;
    };
    const Case cases[] = {
        {"a KISS capture", "skarna-pass.kss", CaptureKind::Kiss, '\xC0'},
        {"a SatNOGS export, forward", "satnogs-pass.csv", CaptureKind::SatnogsCsv, '\n'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string capture = sample(c.capture);
        LiveReading whole;
        // A piece as long as the capture reads it in one push; this reading is the reference for
        // the piecewise ones.
        readLive(whole, c.kind, capture, capture.size());
        const TelemetryStore& store = whole.core->store;
        const std::vector<ToldFrame>& told = whole.telling.told;
        ASSERT_EQ(static_cast<long long>(told.size()), whole.summary.telemetryFrames);
        ASSERT_GT(told.size(), 100u);
        int eps = 0;
        int obc = 0;
        for (std::size_t k = 0; k < told.size(); ++k) {
            const ToldFrame& t = told[k];
            // Frames are told in order, the k-th one (from 0) carrying beacon number k + 1.
            EXPECT_EQ(t.frame.beacon, static_cast<int>(k) + 1);
            // Told once its last byte was read, before anything after it.
            ASSERT_GT(t.bytesReadWhenTold, 0u);
            // The last byte read is the frame's end, 0xC0 for KISS or LF for an export line, so
            // the frame was told at its end and not after later bytes.
            EXPECT_EQ(capture[t.bytesReadWhenTold - 1], c.frameEnd) << "frame " << k + 1;
            if (t.frame.eps) {
                EXPECT_EQ(store.epsAt(t.frame.eps).beaconNumber, t.frame.beacon);
            }
            if (t.frame.obc) {
                EXPECT_EQ(store.obcAt(t.frame.obc).beaconNumber, t.frame.beacon);
            }
            eps += t.frame.eps ? 1 : 0;
            obc += t.frame.obc ? 1 : 0;
        }
        // Every EPS record in the store came with a told frame.
        EXPECT_EQ(eps, store.count(ChannelGroup::Eps));
        EXPECT_GT(obc, 0);

        for (const std::size_t pieceSize : {std::size_t{1}, std::size_t{0}}) {
            SCOPED_TRACE(pieceSize ? "byte by byte" : "in random pieces");
            LiveReading pieces;
            readLive(pieces, c.kind, capture, pieceSize);
            // Same frames at the same byte positions, so cutting the capture changes neither what
            // is told nor when.
            EXPECT_TRUE(pieces.telling.told == told);
            EXPECT_EQ(pieces.summary, whole.summary);
        }
    }
}

TEST(LiveCaptureReader, TheEndOfTheCaptureDropsAFrameCutShortAndReadsALastLineWithoutLineEnd) {
    const TelemetryFrame beacon = TelemetryFrame{}.dataType(0);
    const std::string kissFrame = kissTelemetryFrame(beacon);
    const std::string line = "2026-11-29 09:53:05|" + test::hexText(beacon);
    struct Case {
        const char* name;
        CaptureKind kind;
        std::string capture;
        std::size_t told;
        long long cutOff;
    };
    // The first KISS capture ends with the first 100 bytes of a third frame, which counts once as
    // cut off and as damaged and stores nothing; the export's last line has no CR LF and is still
    // read.
    const Case cases[] = {
        {"a KISS frame cut by a closed connection", CaptureKind::Kiss,
         kissTimeFrame(1) + kissFrame + kissFrame + kissFrame.substr(0, 100), 2, 1},
        {"a KISS capture ending at a frame end", CaptureKind::Kiss, kissFrame + kissFrame, 2, 0},
        {"an export's last line without its line end", CaptureKind::SatnogsCsv, line + "\r\n" + line, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LiveReading reading;
        readLive(reading, c.kind, c.capture, 0);
        EXPECT_EQ(reading.telling.told.size(), c.told);
        // Each told frame stored exactly one beacon record.
        EXPECT_EQ(reading.core->store.count(ChannelGroup::Beacon), static_cast<int>(c.told));
        EXPECT_EQ(reading.summary.framesCutOff, c.cutOff);
        EXPECT_EQ(reading.summary.damagedFrames(), c.cutOff);
    }
}

TEST(LiveCaptureReader, AFrameThatNeverEndsHoldsABoundedBufferAndReadingGoesOn) {
    LiveReading reading;
    LiveCaptureReader reader(*reading.core, CaptureKind::Kiss, reading.telling);
    // 256 pieces of 4096 bytes without a 0xC0 make a 1 MiB run that never ends.
    const std::string garbage(4096, '\x5A');
    for (int k = 0; k < 256; ++k) {
        reader.push(garbage);
        // Checked after every piece, so the held bytes stay within the longest counted frame plus
        // 64 however long the run grows.
        ASSERT_LE(reader.heldBytes(), LONGEST_COUNTED_FRAME + 64) << "after " << k + 1 << " pieces";
    }
    // This 0xC0 ends the run, which counts as the one frame cut off; the frame after it is still
    // decoded as beacon 1.
    reader.push(test::bytesOf({0xC0}));
    reader.push(kissTelemetryFrame(TelemetryFrame{}.dataType(0)));
    const ReadSummary summary = reader.finish();
    ASSERT_EQ(reading.telling.told.size(), 1u);
    EXPECT_EQ(reading.telling.told[0].frame.beacon, 1);
    EXPECT_EQ(summary.framesCutOff, 1);
    EXPECT_EQ(summary.telemetryFrames, 1);
}

TEST(LiveCaptureReader, AFrameTheFullStoreCannotTakeIsToldWithoutRecords) {
    LiveReading reading;
    TelemetryStore& store = reading.core->store;
    // Appends beacon records until appendRecord returns 0, leaving a store that takes no more.
    while (store.appendRecord(ChannelGroup::Beacon) != 0) {
    }
    LiveCaptureReader reader(*reading.core, CaptureKind::Kiss, reading.telling);
    reader.push(kissTelemetryFrame(TelemetryFrame{}.dataType(254)));
    ASSERT_EQ(reading.telling.told.size(), 1u);
    // Beacon and EPS numbers of 0 mean the frame was told without any record, and it counts once
    // as not stored.
    EXPECT_EQ(reading.telling.told[0].frame.beacon, 0);
    EXPECT_EQ(reading.telling.told[0].frame.eps, 0);
    EXPECT_EQ(reader.summary().framesNotStored, 1);
}

}  // namespace
}  // namespace skarna
