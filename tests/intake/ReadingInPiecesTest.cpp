// A capture gives the same records, texts, frame buffer and Debug echo however
// its bytes are cut into pieces: in one piece, byte by byte, or in pieces of
// random sizes (empty ones included).

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "decode/TelemetryCore.h"
#include "decode/SubsystemDecoders.h"
#include "intake/KissCaptureReader.h"
#include "intake/SatnogsCsvReader.h"
#include "support/TestFrames.h"

namespace skarna {
namespace {

using test::bytesOf;
using test::kissFrame;
using test::kissTelemetryFrame;
using test::kissTimeFrame;
using test::TelemetryFrame;

// The ways cut divides a capture; each reading below is compared across them.
enum class Pieces { Whole, ByteByByte, RandomSizes };

const char* nameOf(Pieces pieces) {
    switch (pieces) {
    case Pieces::Whole: return "in one piece";
    case Pieces::ByteByByte: return "byte by byte";
    case Pieces::RandomSizes: return "in random pieces";
    }
    // Reached only for a value outside the three enumerators.
    return "";
}

// Gives views into the same bytes: Whole gives one view, even of empty bytes; the others step from
// the start with lengths of 1, or random lengths from 0 to 700 (empty ones included), with substr
// shortening the last piece. The fixed seed gives the same cuts on every call, so two readings of
// one capture in random pieces see identical pieces.
std::vector<std::string_view> cut(std::string_view bytes, Pieces pieces) {
    std::vector<std::string_view> cuts;
    if (pieces == Pieces::Whole) return {bytes};
    std::mt19937 random(20261126);
    std::uniform_int_distribution<std::size_t> size(0, 700);
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t length = pieces == Pieces::ByteByByte ? 1 : size(random);
        cuts.push_back(bytes.substr(at, length));
        at += length;
    }
    return cuts;
}

// Keeps each index told and what the frame buffer held from the line before,
// so that every line of an export is compared, not only the decoded ones.
class RecordingProgress final : public LineProgress {
public:
    explicit RecordingProgress(const FrameBuffer& buffer) : buffer_(buffer) {}
    // Length, time in brackets and hex dump go into one string, so a single compare checks all
    // three.
    void lineRead(long long index) override {
        indices.push_back(index);
        earlierLines.push_back(std::to_string(buffer_.frameLength) + " [" + buffer_.frameTime + "] " + buffer_.hexDump);
    }
    std::vector<long long> indices;
    std::vector<std::string> earlierLines;

private:
    // Held by reference, so the buffer must outlive this object; in Reading it is the same core's
    // frame buffer.
    const FrameBuffer& buffer_;
};

// A core as the program has it at the start of a load, with every decoder
// registered and every Debug echo ticked.
struct Reading {
    std::unique_ptr<TelemetryCore> core = std::make_unique<TelemetryCore>();
    // Members are built in declaration order, so core must stay declared above progress, whose
    // constructor takes core's frame buffer.
    RecordingProgress progress{core->frameBuffer};
    ReadSummary summary;

    Reading() {
        core->store.resetCounts();
        registerSubsystemDecoders(*core);
        // With these three ticked, Debug echo text is written, and expectSameCore compares it.
        core->debugEcho.Check3 = core->debugEcho.Check4 = core->debugEcho.Check5 = true;
    }
};

Reading readKiss(std::string_view capture, Pieces pieces) {
    Reading reading;
    KissCaptureReader reader(*reading.core);
    // Each piece is pushed in order, then finish ends the capture and gives the summary.
    for (const std::string_view piece : cut(capture, pieces)) reader.push(piece);
    reading.summary = reader.finish();
    return reading;
}

Reading readCsvForward(std::string_view text, Pieces pieces) {
    Reading reading;
    SatnogsCsvReader reader(*reading.core, &reading.progress);
    for (const std::string_view piece : cut(text, pieces)) reader.push(piece);
    reading.summary = reader.finish();
    return reading;
}

// The export from its end: the same pieces, the last one first.
Reading readCsvBackward(std::string_view text, Pieces pieces) {
    Reading reading;
    SatnogsCsvReader reader(*reading.core, &reading.progress);
    // The whole text is counted first because startBackward takes the number of lines before the
    // first piece arrives, so lines can be numbered from the last down.
    LineCounter counter;
    counter.push(text);
    reader.startBackward(counter.finish());
    const std::vector<std::string_view> cuts = cut(text, pieces);
    // Pieces go last first, each still in its own forward byte order.
    for (auto piece = cuts.rbegin(); piece != cuts.rend(); ++piece) reader.pushBackward(*piece);
    reading.summary = reader.finishBackward();
    return reading;
}

// The lines of an export cut from the whole text: at every LF, a CR just before
// it dropped, and the text after the last LF a line when it is not empty.
std::vector<std::string> exportLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
        // end > start keeps an empty line empty and never looks at the byte before the line's
        // start; the LF at offset 0 of "\n..." gives "".
        const std::size_t lineEnd = end > start && text[end - 1] == '\r' ? end - 1 : end;
        lines.push_back(text.substr(start, lineEnd - start));
        start = end + 1;
    }
    // Text after the last LF is a line only when it is not empty, so text ending in LF adds no
    // empty last line.
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

// Each line handed to the reader on its own, in the given order of line numbers.
Reading readCsvLineByLine(const std::vector<std::string>& lines, const std::vector<std::size_t>& order) {
    // Each line goes to a fresh reader on the shared core, ended with CR LF so it is a complete
    // line, and the summaries are added up. lineRead is called before the line is read, so the
    // snapshot shows the buffer left by the line handled just before.
    Reading reading;
    for (const std::size_t k : order) {
        reading.progress.lineRead(static_cast<long long>(k));
        SatnogsCsvReader reader(*reading.core);
        reader.push(lines[k] + "\r\n");
        reading.summary += reader.finish();
    }
    return reading;
}

void expectSameLines(const std::vector<std::string>& expected, const std::vector<std::string>& actual) {
    // ASSERT stops at the first differing line, so a long export reports one mismatch rather than
    // thousands.
    ASSERT_EQ(expected.size(), actual.size()) << "lines";
    for (std::size_t k = 0; k < expected.size(); ++k) ASSERT_EQ(expected[k], actual[k]) << "line " << k << " as read";
}

template <int FIRST, int COUNT>
bool sameValues(const ChannelValues<FIRST, COUNT>& a, const ChannelValues<FIRST, COUNT>& b) {
    for (int channel = FIRST; channel < FIRST + COUNT; ++channel) {
        if (a.wasWritten(channel) != b.wasWritten(channel)) return false;
        // Bit for bit, so that NaN values compare too.
        if (std::bit_cast<std::uint64_t>(a[channel]) != std::bit_cast<std::uint64_t>(b[channel])) return false;
    }
    return true;
}

void expectSameCore(const TelemetryCore& expected, const TelemetryCore& actual) {
    // Record counts are asserted before the loops, so each loop reads records 1 to count that both
    // stores hold.
    const TelemetryStore& a = expected.store;
    const TelemetryStore& b = actual.store;
    for (const ChannelGroup group : {ChannelGroup::Beacon, ChannelGroup::Eps, ChannelGroup::Obc}) {
        ASSERT_EQ(a.count(group), b.count(group)) << "records of group " << static_cast<int>(group);
    }
    EXPECT_EQ(a.framesNotStored(), b.framesNotStored());
    for (int n = 1; n <= a.count(ChannelGroup::Beacon); ++n) {
        const BeaconRecord& x = a.beaconAt(n);
        const BeaconRecord& y = b.beaconAt(n);
        EXPECT_EQ(x.time, y.time) << "beacon " << n;
        EXPECT_EQ(x.message, y.message) << "beacon " << n;
        EXPECT_EQ(x.messageWritten, y.messageWritten) << "beacon " << n;
        EXPECT_TRUE(sameValues(x.values, y.values)) << "beacon " << n;
    }
    for (int n = 1; n <= a.count(ChannelGroup::Eps); ++n) {
        const EpsRecord& x = a.epsAt(n);
        const EpsRecord& y = b.epsAt(n);
        EXPECT_EQ(x.time, y.time) << "EPS " << n;
        EXPECT_EQ(x.beaconNumber, y.beaconNumber) << "EPS " << n;
        EXPECT_TRUE(sameValues(x.values, y.values)) << "EPS " << n;
    }
    for (int n = 1; n <= a.count(ChannelGroup::Obc); ++n) {
        const ObcRecord& x = a.obcAt(n);
        const ObcRecord& y = b.obcAt(n);
        EXPECT_EQ(x.time, y.time) << "OBC " << n;
        EXPECT_EQ(x.gnssTime, y.gnssTime) << "OBC " << n;
        EXPECT_EQ(x.channelBits, y.channelBits) << "OBC " << n;
        EXPECT_EQ(x.beaconNumber, y.beaconNumber) << "OBC " << n;
        EXPECT_TRUE(sameValues(x.values, y.values)) << "OBC " << n;
    }
    const FrameBuffer& x = expected.frameBuffer;
    const FrameBuffer& y = actual.frameBuffer;
    // The whole byte buffer is compared at once; the message names the positions it covers.
    EXPECT_TRUE(x.frameBytes == y.frameBytes) << "frame buffer positions 0 to 512";
    EXPECT_EQ(x.frameLength, y.frameLength);
    EXPECT_EQ(x.frameTime, y.frameTime);
    EXPECT_EQ(x.hexDump, y.hexDump);
    // Echo and section listing texts must match too, so text output does not depend on the cuts.
    EXPECT_EQ(expected.debugEcho.text, actual.debugEcho.text);
    EXPECT_EQ(expected.sectionListing.lines, actual.sectionListing.lines);
}

// Reads a samples file in binary mode, bytes unchanged.
std::string sample(const char* name) {
    std::ifstream file(std::string(SKARNA_SOURCE_DIR) + "/samples/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::string noise(std::string_view alphabet, std::size_t size) {
    // Seed 7 gives the same bytes on every call; alphabet must hold at least one byte for the pick
    // range.
    std::mt19937 random(7);
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::string bytes;
    for (std::size_t i = 0; i < size; ++i) bytes += alphabet[pick(random)];
    return bytes;
}

// A run of command byte 9 longer than a frame length counts, whose first "UTC"
// lies past the bytes that a frame keeps.
std::string overlongTimeRun(std::size_t utcAt) {
    std::string run(40000, 'x');
    run[0] = 9;
    run.replace(utcAt - 4, 7, "TIMEUTC");
    return run;
}

struct Capture {
    const char* name;
    std::string bytes;
};

std::vector<Capture> kissCaptures() {
    // Data bytes 0xC0, 0xDB, 0xDC and 0xDD at positions 17 and 200 must be escaped in the KISS
    // frame and read back as plain data.
    TelemetryFrame escapes;
    escapes.at(17, {0xC0, 0xDB, 0xDC, 0xDD}).at(200, {0xDB, 0xDB, 0xDC}).dataType(7);
    TelemetryFrame eps;
    eps.dataType(254).at(82, {0x01}).at(84, {0x01});
    // A 273-byte time run with "UTC" at offset 100.
    std::string long9(273, 'x');
    long9[0] = 9;
    long9.replace(100, 3, "UTC");
    // A time frame and three whole telemetry frames, put into the captures as known good frames
    // around the odd ones.
    const std::string good = kissTimeFrame(1606415516007ull) + kissTelemetryFrame(escapes, 0x05) +
                             kissTelemetryFrame(TelemetryFrame{}.dataType(254)) + kissTelemetryFrame(eps);
    // The second capture mixes time runs with "UTC" at different offsets, a doubled 0xC0, a run of
    // zeros, a 3-byte frame, a 600-byte run, loose escape bytes and a frame cut after 150 bytes.
    // The third puts 40000 bytes before the first 0xC0, then two overlong time runs, and ends with
    // 40000 bytes of 0xDB and no frame end.
    return {
        {"sample pass", sample("skarna-pass.kss")},
        {"escapes, time texts, short, long and empty runs",
         good + "\xC0\xC0" + kissFrame("\x09" "abcdefghijklmnopqrstuvw" "UTC trailing") +
             kissTelemetryFrame(TelemetryFrame{}.dataType(3).at(37, {20}).at(39, {'H', 'i'})) +
             kissFrame("\x09" "abcdefghijklmnopqrstuv" "UTC and then a later UTC") + kissFrame(long9) +
             kissFrame(std::string(272, '\0')) + kissFrame({0x00, 0x11, 0x22}) + kissFrame(std::string(600, '\x07')) +
             bytesOf({0x41, 0xDB, 0xC0, 0xDB, 0xDB, 0xDC, 0xC0, 0xDB, 0xDD, 0xDC, 0xC0}) + good +
             kissTelemetryFrame(escapes).substr(0, 150)},
        {"runs too long to count", std::string(40000, '\x01') + "\xC0" + kissFrame(overlongTimeRun(35000)) + good +
                                       kissFrame(overlongTimeRun(32766)) + good + std::string(40000, '\xDB')},
        {"noise", noise(bytesOf({0xC0, 0xDB, 0xDC, 0xDD, 0x09, 0x00, 0x55}), 30000) + good},
    };
}

std::vector<Capture> csvExports() {
    const auto line = [](const std::string& time, const std::string& hex) { return time + "|" + hex + "\r\n"; };
    const std::string beacon = test::hexText(TelemetryFrame{}.at(17, {0x2A}).dataType(7));
    const std::string message = test::hexText(TelemetryFrame{}.dataType(3).at(37, {20}).at(39, {'H', 'i'}));
    const std::string failing = test::hexText(TelemetryFrame{}.dataType(254));
    std::string lines;
    // i % 3 is 0 for i = 0, 3, 6 and 9, so those four lines carry the message frame and the other
    // eight the beacon.
    for (int i = 0; i < 12; ++i) lines += line("2024-03-10 09:53:" + std::to_string(10 + i), i % 3 ? beacon : message);
    // The second export holds a header, a short and an empty line, and a failing frame type. It
    // also has frame texts cut short or with extra digits or trailing fields, an LF-only line, a
    // lone CR, CR CR LF and blank lines, and a last line without a line end.
    return {
        {"sample pass", sample("satnogs-pass.csv")},
        {"header, short, empty, odd and failing lines, unended text",
         "timestamp,frame,observer,station\r\n" + lines + "short\r\n\r\n" + line("2024-03-10 09:54:00", failing) +
             line("2024-03-10 09:54:01", beacon.substr(0, 543)) + line("2024-03-10 09:54:01", beacon + "0") +
             line("2024-03-10 09:54:02", beacon + "|| Station") +
             "2024-03-10 09:54:03|" + beacon + "\n" + "lone CR\r" + line("2024-03-10 09:54:04", beacon + "000") +
             "\r\r\n\n\r\n" + line("2024-03-10 09:54:05", beacon) + "2024-03-10 09:54:06|" + beacon},
        // The first line's frame text ends at a "|" that only the kept part of the line holds.
        {"lines longer than a frame length counts",
         line("2024-03-10 09:55:00", noise("0123456789ABCDEF", 60000) + "|" + std::string(80000, 'C')) + lines +
             line("2024-03-10 09:55:01", std::string(65000, 'B') + "|" + beacon) + "\r\n"},
        {"LF line ends only", "\n" + std::string(lines).replace(lines.find("\r\n"), 2, "\n")},
        {"noise", noise("0123456789ABCDEF|\r\n x", 60000)},
    };
}

constexpr Pieces ALL_PIECES[] = {Pieces::Whole, Pieces::ByteByByte, Pieces::RandomSizes};

TEST(ReadingInPieces, KissCapturesGiveTheSameFramesHoweverTheyArrive) {
    for (const Capture& capture : kissCaptures()) {
        const Reading whole = readKiss(capture.bytes, Pieces::Whole);
        // A capture that gave no frame would let the comparisons below pass with nothing to
        // compare.
        ASSERT_GT(whole.summary.framesSeen, 0) << capture.name;
        for (const Pieces pieces : {Pieces::ByteByByte, Pieces::RandomSizes}) {
            SCOPED_TRACE(std::string(capture.name) + ", " + nameOf(pieces));
            const Reading reading = readKiss(capture.bytes, pieces);
            expectSameCore(*whole.core, *reading.core);
            EXPECT_EQ(reading.summary, whole.summary);
        }
    }
}

TEST(ReadingInPieces, SatnogsExportsBackwardGiveTheLinesFromTheLastToTheFirst) {
    for (const Capture& capture : csvExports()) {
        const std::vector<std::string> lines = exportLines(capture.bytes);
        std::vector<std::size_t> lastToFirst;
        // k-- > 0 tests before it decrements, so the unsigned k runs from size - 1 down to 0 and
        // the loop stops without wrapping.
        for (std::size_t k = lines.size(); k-- > 0;) lastToFirst.push_back(k);
        const Reading lineByLine = readCsvLineByLine(lines, lastToFirst);
        for (const Pieces pieces : ALL_PIECES) {
            SCOPED_TRACE(std::string(capture.name) + ", " + nameOf(pieces));
            const Reading reading = readCsvBackward(capture.bytes, pieces);
            // A backward reading, however it is cut, must equal the lines read one by one from the
            // last to the first.
            expectSameCore(*lineByLine.core, *reading.core);
            EXPECT_EQ(reading.progress.indices, lineByLine.progress.indices);
            expectSameLines(lineByLine.progress.earlierLines, reading.progress.earlierLines);
            // Every line counts as one frame seen, with header, empty and odd lines included.
            EXPECT_EQ(reading.summary.framesSeen, static_cast<long long>(lines.size()));
            EXPECT_EQ(reading.summary, readCsvBackward(capture.bytes, Pieces::Whole).summary);
        }
    }
}

TEST(ReadingInPieces, SatnogsExportsForwardGiveTheLinesInFileOrder) {
    for (const Capture& capture : csvExports()) {
        const std::vector<std::string> lines = exportLines(capture.bytes);
        std::vector<std::size_t> firstToLast;
        for (std::size_t k = 0; k < lines.size(); ++k) firstToLast.push_back(k);
        const Reading lineByLine = readCsvLineByLine(lines, firstToLast);
        for (const Pieces pieces : ALL_PIECES) {
            SCOPED_TRACE(std::string(capture.name) + ", " + nameOf(pieces));
            const Reading reading = readCsvForward(capture.bytes, pieces);
            expectSameCore(*lineByLine.core, *reading.core);
            EXPECT_EQ(reading.progress.indices, lineByLine.progress.indices);
            expectSameLines(lineByLine.progress.earlierLines, reading.progress.earlierLines);
            // The forward summary must equal the backward one read whole, so the reading direction
            // does not change the counts either.
            EXPECT_EQ(reading.summary, readCsvBackward(capture.bytes, Pieces::Whole).summary);
        }
    }
}

TEST(ReadingInPieces, AnOverlongTimeRunTakesItsTimeFromPastTheKeptBytes) {
    // "UTC" starts past the 32767 kept bytes at 35000, straddles their end at 32766 and lies
    // inside them at 32760; each case must give the same time text.
    for (const std::size_t utcAt : {std::size_t{35000}, std::size_t{32766}, std::size_t{32760}}) {
        for (const Pieces pieces : ALL_PIECES) {
            const Reading reading = readKiss(kissFrame(overlongTimeRun(utcAt)), pieces);
            // The time text is the 20 bytes before "TIME" followed by "TIMEUTC".
            EXPECT_EQ(reading.core->frameBuffer.frameTime, std::string(20, 'x') + "TIMEUTC") << utcAt << nameOf(pieces);
            EXPECT_EQ(reading.core->frameBuffer.frameLength, 32767);
            // The hex dump covers 513 bytes, positions 0 to 512, at three characters each: 1539
            // characters.
            EXPECT_EQ(reading.core->frameBuffer.hexDump.size(), 3u * 513u);
        }
    }
}

// A KISS reader reused for two captures must start the second with no run and no pending escape
// left from the first.
TEST(ReadingInPieces, FinishingForgetsTheRunAndTheEscapeOfTheCapture) {
    Reading reading;
    KissCaptureReader reader(*reading.core);
    const std::string frame = kissTelemetryFrame(TelemetryFrame{}.dataType(7));
    // The first capture ends inside a frame, just after a FESC.
    reader.push(frame + frame.substr(0, 100) + "\xDB");
    EXPECT_EQ(reader.finish().framesCutOff, 1);
    // In the next capture a TFEND at the start is a plain byte.
    reader.push("\xDC" + frame);
    const ReadSummary second = reader.finish();
    // The 0xDC stays as the first byte of a 274-byte frame counted among other frames, instead of
    // becoming 0xC0 after the first capture's FESC; the one beacon record comes from the first
    // capture's whole frame.
    EXPECT_EQ(second.otherFrames, 1);
    EXPECT_EQ(second.framesCutOff, 0);
    EXPECT_EQ(reading.core->frameBuffer.frameLength, 274);
    EXPECT_EQ(reading.core->frameBuffer.frameBytes[0], 0xDC);
    EXPECT_EQ(reading.core->store.count(ChannelGroup::Beacon), 1);
}

// 16 MiB in pieces of 4 KiB: far more than any bound below.
constexpr int ENDLESS_PIECES = 4096;
constexpr std::size_t ENDLESS_PIECE_SIZE = 4096;

TEST(ReadingInPieces, AnEndlessKissRunHoldsAtMostOneCountedFrame) {
    // What a run keeps: a frame of the longest counted length, and a few bytes
    // around the "UTC" of a time text.
    constexpr std::size_t BOUND = LONGEST_COUNTED_FRAME + 1024;
    // The run starts with 0x01 or with 0x09, the command byte of a time run.
    for (const char first : {'\x01', '\x09'}) {
        Reading reading;
        KissCaptureReader reader(*reading.core);
        const std::string piece(ENDLESS_PIECE_SIZE, 'x');
        reader.push(std::string(1, first));
        std::size_t mostHeld = 0;
        for (int i = 0; i < ENDLESS_PIECES; ++i) {
            // Even-numbered pieces begin with the escaped pair 0xDB 0xDC, so escapes keep turning
            // up inside the run; no 0xC0 is ever pushed, so finish finds one frame cut off.
            reader.push(i % 2 ? piece : "\xDB\xDC" + piece.substr(2));
            mostHeld = std::max(mostHeld, reader.heldBytes());
        }
        EXPECT_LE(mostHeld, BOUND) << "command byte " << int(first);
        EXPECT_EQ(reader.finish().framesCutOff, 1);
    }
}

TEST(ReadingInPieces, AnEndlessSatnogsLineHoldsABoundedBuffer) {
    // A line is kept up to the text that a frame length can count (about 64 KiB),
    // in a buffer that may grow to a few times that.
    constexpr std::size_t BOUND = 512 * 1024;
    // Hex digits, CR and LF in random order; each LF is replaced below, so no line ever ends while
    // the CRs stay.
    const std::string piece = noise("0123456789ABCDEF\r\n", ENDLESS_PIECE_SIZE);
    const std::string withoutCrLf = [&piece] {
        std::string text = piece;
        for (char& c : text) c = c == '\n' ? 'A' : c;
        return text;
    }();
    Reading reading;
    SatnogsCsvReader reader(*reading.core);
    std::size_t mostHeld = 0;
    for (int i = 0; i < ENDLESS_PIECES; ++i) {
        reader.push(withoutCrLf);
        mostHeld = std::max(mostHeld, reader.heldBytes());
    }
    EXPECT_LE(mostHeld, BOUND) << "forward";
    // finish ends the forward text before the same reader reads backward.
    reader.finish();

    mostHeld = 0;
    for (int i = 0; i < ENDLESS_PIECES; ++i) {
        // Backward the text never ends a line either, and the held buffer must stay within the
        // same bound.
        reader.pushBackward(withoutCrLf);
        mostHeld = std::max(mostHeld, reader.heldBytes());
    }
    EXPECT_LE(mostHeld, BOUND) << "backward";
}

}  // namespace
}  // namespace skarna
