/*
 * Checks the ReadSummary that readCaptureFile returns, first for one capture at a time and then
 * for a batch summed with +=. Each case writes its bytes into a temporary folder and reads them
 * with a freshly built core. It then compares the whole summary and damagedFrames() with the
 * expected values. In every case the expected damaged count equals framesCutOff plus
 * decodingFailed plus framesOfOtherLength. Lines not understood, other frames and frames not
 * stored leave it at 0.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <sys/stat.h>

#include "decode/TelemetryCore.h"
#include "decode/SubsystemDecoders.h"
#include "intake/CaptureFile.h"
#include "support/TempFolder.h"
#include "support/TestFrames.h"

// The expected summaries name only the counts that are not 0.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace skarna {

// gtest finds this printer by argument-dependent lookup, so it has to live in namespace skarna. A
// failed EXPECT_EQ then shows every count rather than raw bytes.
void PrintTo(const ReadSummary& s, std::ostream* out) {
    *out << "{files " << s.files << ", unreadable " << s.unreadableFiles << ", bytes " << s.bytesRead << ", seen "
         << s.framesSeen << ", time " << s.timeFrames << ", telemetry " << s.telemetryFrames << ", other "
         << s.otherFrames << ", decoding failed " << s.decodingFailed << ", lines not understood "
         << s.linesNotUnderstood << " (of other length " << s.framesOfOtherLength << "), cut off " << s.framesCutOff << ", not stored " << s.framesNotStored
         << ", failure \"" << s.failure << "\"}";
}

namespace {

using test::kissFrame;
using test::kissTelemetryFrame;
using test::kissTimeFrame;
using test::TelemetryFrame;

// A telemetry frame of data type 7, which these tests count as a beacon frame.
const TelemetryFrame BEACON = TelemetryFrame{}.dataType(7);

// Beacon frames, each after a numeric time frame.
std::string timedBeacons(int count) {
    std::string bytes;
    for (int i = 0; i < count; ++i) {
        // The time frames are 1000 ms apart, so each beacon after them gets its own time.
        bytes += kissTimeFrame(1'795'717'916'000ULL + 1000ULL * static_cast<unsigned>(i)) + kissTelemetryFrame(BEACON);
    }
    return bytes;
}

// Builds one export line: a timestamp, a pipe, the hex text of a frame and a CRLF line end.
std::string csvLine(const std::string& hexText) { return "2026-11-29 09:41:00|" + hexText + "\r\n"; }

// Builds a new core, clears its store counts and registers the decoders before each read. No case
// then sees frames or counts left by another.
ReadSummary read(const std::string& path, CaptureKind kind) {
    auto core = std::make_unique<TelemetryCore>();
    core->store.resetCounts();
    registerSubsystemDecoders(*core);
    return readCaptureFile(path, kind, *core);
}

TEST(CaptureFileCounts, SayWhatEachCaptureGave) {
    const test::TempFolder folder("skarna-counts");
    std::filesystem::create_directory(folder.at("folder.kss"));
    // A named pipe stands beside a real file. The expected failure shows it is refused as not a
    // regular file, so nothing waits for a writer to open it.
    ASSERT_EQ(::mkfifo(folder.at("pipe.kss").c_str(), 0600), 0);

    std::string noise;
    // The bytes run from 1 to 0xBF, so none is a FEND (0xC0). The LF byte 0x0A falls at i = 9,
    // 200, 391, 582, 773 and 964, which gives the six LFs named below.
    for (int i = 0; i < 1000; ++i) noise += static_cast<char>(1 + i % 0xBF);
    std::string manyFrames;
    for (int i = 0; i < CAPACITY + 5; ++i) manyFrames += kissTelemetryFrame(BEACON);
    // The 150 bytes taken from one more timed beacon hold its whole time frame but only part of
    // its telemetry frame. That gives 4 time and 3 telemetry frames seen, and 1 frame cut off.
    const std::string cut = timedBeacons(3) + timedBeacons(1).substr(0, 150);
    // The 40000-byte run before the first FEND counts both as one frame of another kind and as one
    // frame cut off. The two timed beacons after it are still read whole.
    const std::string overlong = std::string(40000, '\x01') + "\xC0" + timedBeacons(2);
    const std::string thermistorZero = kissTelemetryFrame(TelemetryFrame{}.dataType(254));
    // Command byte 9 makes a frame a time frame. The second frame has no "UTC" in it, yet it still
    // counts among the 2 time frames.
    const std::string textTimes =
        kissFrame("\x09" "abcdefghijklmnopqrstuvw" "UTC") + kissFrame("\x09 no time here") + kissTelemetryFrame(BEACON);
    // Frames of 272, 274 and 2 bytes, none of them 273 bytes long, so all 3 count as other frames.
    const std::string otherLengths =
        kissFrame(std::string(272, '\0')) + kissFrame(std::string(274, '\0')) + kissFrame({0x00, 0x11});
    const std::string beaconHex = test::hexText(BEACON);
    // The header line and "short" are the 2 lines not understood. Together with the 2 frame lines
    // they give framesSeen = 4.
    const std::string headerAndShort =
        "timestamp,frame,observer,station\r\n" + csvLine(beaconHex) + csvLine(beaconHex) + "short\r\n";
    // The unended last line carries the one-byte frame "AB". It is counted both as not understood
    // and as a frame of another length.
    const std::string unendedLine = csvLine(beaconHex) + "2026-11-29 09:41:01|AB";

    struct Case {
        const char* name;
        std::string path;
        CaptureKind kind;
        ReadSummary expected;
        // The expected damagedFrames(), kept apart because it is computed from the summary rather
        // than stored in it.
        long long damaged;
    };
    // bytesRead is compared as a std::uint64_t, so sizes are cast to that type before they go into
    // the expected summaries.
    const auto size = [](const std::string& bytes) { return static_cast<std::uint64_t>(bytes.size()); };
    const Case cases[] = {
        {"empty file", folder.put("empty.kss", ""), CaptureKind::Kiss, {.files = 1}, 0},
        {"missing file", folder.at("missing.kss"), CaptureKind::Kiss,
         {.files = 1, .unreadableFiles = 1, .failure = "No such file or directory"}, 0},
        {"directory", folder.at("folder.kss"), CaptureKind::Kiss,
         {.files = 1, .unreadableFiles = 1, .failure = "is a directory"}, 0},
        {"FIFO", folder.at("pipe.kss"), CaptureKind::Kiss,
         {.files = 1, .unreadableFiles = 1, .failure = "not a regular file"}, 0},
        {"noise without FEND", folder.put("noise.kss", noise), CaptureKind::Kiss,
         {.files = 1, .bytesRead = size(noise), .framesCutOff = 1}, 1},
        // Six LFs in the noise end six lines, and the text after the last is a
        // seventh; none of them is a frame, so none is a damaged one.
        {"noise read as an export", folder.put("noise.csv", noise), CaptureKind::SatnogsCsv,
         {.files = 1, .bytesRead = size(noise), .framesSeen = 7, .linesNotUnderstood = 7}, 0},
        {"KISS capture cut in the middle of a frame", folder.put("cut.kss", cut), CaptureKind::Kiss,
         {.files = 1, .bytesRead = size(cut), .framesSeen = 7, .timeFrames = 4, .telemetryFrames = 3,
          .framesCutOff = 1},
         1},
        {"a run of 40000 bytes without FEND, then good frames", folder.put("overlong.kss", overlong), CaptureKind::Kiss,
         {.files = 1, .bytesRead = size(overlong), .framesSeen = 5, .timeFrames = 2, .telemetryFrames = 2,
          .otherFrames = 1, .framesCutOff = 1},
         1},
        {"EPS frame with a thermistor reading of 0", folder.put("eps.kss", thermistorZero), CaptureKind::Kiss,
         {.files = 1, .bytesRead = size(thermistorZero), .framesSeen = 1, .telemetryFrames = 1, .decodingFailed = 1},
         1},
        // A header line and a line without a frame are not understood, but no
        // frame was damaged: an export with a header once showed "1 damaged".
        {"SatNOGS export with a header line and a short line", folder.put("header.csv", headerAndShort),
         CaptureKind::SatnogsCsv,
         {.files = 1, .bytesRead = size(headerAndShort), .framesSeen = 4, .telemetryFrames = 2,
          .linesNotUnderstood = 2},
         0},
        // The last line is read although no line end follows it; cut off, its
        // frame is a damaged one.
        {"SatNOGS export whose last line has no line end", folder.put("unended.csv", unendedLine), CaptureKind::SatnogsCsv,
         {.files = 1, .bytesRead = size(unendedLine), .framesSeen = 2, .telemetryFrames = 1, .linesNotUnderstood = 1,
          .framesOfOtherLength = 1},
         1},
        {"10005 telemetry frames", folder.put("many.kss", manyFrames), CaptureKind::Kiss,
         {.files = 1, .bytesRead = size(manyFrames), .framesSeen = CAPACITY + 5, .telemetryFrames = CAPACITY + 5,
          .framesNotStored = 5},
         0},
        {"text time frames", folder.put("texttime.kss", textTimes), CaptureKind::Kiss,
         {.files = 1, .bytesRead = size(textTimes), .framesSeen = 3, .timeFrames = 2, .telemetryFrames = 1}, 0},
        {"frames of other lengths", folder.put("other.kss", otherLengths), CaptureKind::Kiss,
         {.files = 1, .bytesRead = size(otherLengths), .framesSeen = 3, .otherFrames = 3}, 0},
    };
    // Each case is read on its own; the name is streamed into the message so a failure shows which
    // case broke.
    for (const Case& c : cases) {
        const ReadSummary summary = read(c.path, c.kind);
        EXPECT_EQ(summary, c.expected) << c.name;
        EXPECT_EQ(summary.damagedFrames(), c.damaged) << c.name;
    }
}

// Four reads are summed: two timed beacons, a missing file, three timed beacons with a two-byte
// unclosed tail, and another missing file. That gives 4 files, 2 unreadable, 5 time frames, 5
// telemetry frames and 1 damaged frame from the tail.
TEST(CaptureFileCounts, AddUpOverABatch) {
    const test::TempFolder folder("skarna-batch-counts");
    ReadSummary batch;
    batch += read(folder.put("a.kss", timedBeacons(2)), CaptureKind::Kiss);
    batch += read(folder.at("b.kss"), CaptureKind::Kiss);
    batch += read(folder.put("c.kss", timedBeacons(3) + "\x01\x02"), CaptureKind::Kiss);
    batch += read(folder.at("d.kss"), CaptureKind::Kiss);
    EXPECT_EQ(batch.files, 4);
    EXPECT_EQ(batch.unreadableFiles, 2);
    EXPECT_EQ(batch.telemetryFrames, 5);
    EXPECT_EQ(batch.timeFrames, 5);
    EXPECT_EQ(batch.damagedFrames(), 1);
    EXPECT_EQ(batch.failure, "No such file or directory");
}

}  // namespace
}  // namespace skarna
