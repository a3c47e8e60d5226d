#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "core/DecodeFailure.h"
#include "decode/TelemetryCore.h"
#include "intake/CaptureFile.h"
#include "intake/KissCaptureReader.h"
#include "intake/SatnogsCsvReader.h"
#include "support/TestFrames.h"

namespace skarna {
namespace {

using test::TelemetryFrame;

// One export line: the 19-character time, the separator, the frame text, CR LF.
std::string csvLine(const std::string& time, const std::string& hexText) { return time + "|" + hexText + "\r\n"; }

// A beacon frame whose RF ID tells the frames apart.
TelemetryFrame beaconFrame(std::uint8_t rfId) { return TelemetryFrame{}.at(17, {rfId}).dataType(7); }

class RecordingProgress final : public LineProgress {
public:
    void lineRead(long long index) override { indices.push_back(index); }
    std::vector<long long> indices;
};

class CsvReading : public ::testing::Test {
protected:
    void SetUp() override {
        core = std::make_unique<TelemetryCore>();
        core->store.resetCounts();
    }
    void read(const std::string& text) {
        SatnogsCsvReader reader(*core, &progress);
        reader.readCaptureBytes(text);
    }
    int beacons() const { return core->store.count(ChannelGroup::Beacon); }
    const BeaconRecord& beacon(int n) const { return core->store.beaconAt(n); }
    const FrameBuffer& buffer() const { return core->frameBuffer; }

    std::unique_ptr<TelemetryCore> core;
    RecordingProgress progress;
};

TEST_F(CsvReading, LinesAreReadFromTheLastToTheFirst) {
    read(csvLine("2024-03-10 09:55:00", test::hexText(beaconFrame(3))) +
         csvLine("2024-03-10 09:54:00", test::hexText(beaconFrame(2))) +
         csvLine("2024-03-10 09:53:00", test::hexText(beaconFrame(1))));

    ASSERT_EQ(beacons(), 3);
    EXPECT_EQ(beacon(1).values[0], 1);
    EXPECT_EQ(beacon(1).time, "2024-03-10 09:53:00");
    EXPECT_EQ(beacon(2).values[0], 2);
    EXPECT_EQ(beacon(3).values[0], 3);
    EXPECT_EQ(beacon(3).time, "2024-03-10 09:55:00");
    EXPECT_EQ(progress.indices, (std::vector<long long>{2, 1, 0}));
    // The file's first line is the last one read.
    EXPECT_EQ(buffer().frameTime, "2024-03-10 09:55:00");
}

TEST_F(CsvReading, AFullStoreCountsLinesAndKeepsWhatALaterFrameReads) {
    for (int n = 1; n <= CAPACITY; ++n) core->store.appendRecord(ChannelGroup::Beacon);
    std::string longText(600, '1');
    longText.replace(2 * 289, 2, "5A");  // position 290
    SatnogsCsvReader reader(*core);
    const ReadSummary summary = reader.readCaptureBytes(csvLine("2024-03-10 09:53:00", test::hexText(beaconFrame(1))) +
                                                        csvLine("2024-03-10 09:54:00", longText));
    EXPECT_EQ(summary.telemetryFrames, 1);
    EXPECT_EQ(summary.framesNotStored, 1);
    EXPECT_EQ(summary.linesNotUnderstood, 1);
    EXPECT_EQ(buffer().frameBytes[290], 0x5A);
    EXPECT_EQ(buffer().frameTime, "2024-03-10 09:53:00");
}

// Exports with LF line ends were once read as nothing at all, and an export
// without a final line end lost its last line: a line ends at LF, with or
// without a CR before it, and the text after the last line end is a line.
TEST_F(CsvReading, LfLineEndsAndAMissingFinalLineEndLoseNoLine) {
    const std::string first = "2024-03-10 09:53:00|" + test::hexText(beaconFrame(1));
    const std::string second = "2024-03-10 09:54:00|" + test::hexText(beaconFrame(2));
    struct Case {
        const char* name;
        std::string text;
        int expectedBeacons;
        std::vector<long long> expectedIndices;
    };
    const Case cases[] = {
        {"both lines ended by CR LF", first + "\r\n" + second + "\r\n", 2, {1, 0}},
        {"both lines ended by LF", first + "\n" + second + "\n", 2, {1, 0}},
        {"LF and CR LF mixed", first + "\n" + second + "\r\n", 2, {1, 0}},
        {"no final line end keeps the last line", first + "\r\n" + second, 2, {1, 0}},
        {"a last line cut off in the middle fails its length check", first + "\r\n" + second.substr(0, 300), 1, {1, 0}},
        {"CR alone ends nothing", first + "\r" + second + "\r", 0, {0}},
        {"empty text", "", 0, {}},
        {"an empty line is read but carries no frame", first + "\r\n\r\n", 1, {1, 0}},
    };
    for (const Case& c : cases) {
        SetUp();
        progress.indices.clear();
        read(c.text);
        EXPECT_EQ(beacons(), c.expectedBeacons) << c.name;
        EXPECT_EQ(progress.indices, c.expectedIndices) << c.name;
    }
}

TEST_F(CsvReading, ByteCountRoundsHalvesToEvenAndOnly272Decodes) {
    const std::string frameText = test::hexText(TelemetryFrame{}.at(272, {0x4C}).dataType(7));
    struct Case {
        std::string hexText;
        int expectedLength;
        bool decoded;
    };
    const Case cases[] = {
        {frameText.substr(0, 543), 272, true},  // 271.5 goes to the even 272
        {frameText, 272, true},
        {frameText + "0", 272, true},           // 272.5 goes to the even 272
        {frameText + "00", 273, false},
        {frameText + "000", 274, false},         // 273.5 goes to the even 274
        {frameText.substr(0, 542), 271, false},
    };
    for (const Case& c : cases) {
        SetUp();
        read(csvLine("2024-03-10 09:53:00", c.hexText));
        EXPECT_EQ(buffer().frameLength, c.expectedLength) << c.hexText.size() << " characters";
        EXPECT_EQ(beacons(), c.decoded ? 1 : 0) << c.hexText.size() << " characters";
    }
}

TEST_F(CsvReading, OddTextTakesItsLastCharacterAsASingleDigit) {
    const std::string frameText = test::hexText(TelemetryFrame{}.at(272, {0x4C}).dataType(7));
    read(csvLine("2024-03-10 09:53:00", frameText.substr(0, 543)));
    EXPECT_EQ(buffer().frameBytes[272], 0x4);
}

TEST_F(CsvReading, HeaderLineSetsTheTimeAndIsNotDecoded) {
    read("timestamp,frame,observer,station\r\n" + csvLine("2024-03-10 09:53:00", test::hexText(beaconFrame(1))));
    EXPECT_EQ(beacons(), 1);
    EXPECT_EQ(beacon(1).time, "2024-03-10 09:53:00");
    EXPECT_EQ(buffer().frameTime, "timestamp,frame,obs");
    EXPECT_EQ(buffer().frameLength, 6);  // "rver,station" from character 21 on
}

TEST_F(CsvReading, ShortLinesSetTheirWholeTextAsTime) {
    read("short\r\n");
    EXPECT_EQ(buffer().frameTime, "short");
    EXPECT_EQ(buffer().frameLength, 0);
    EXPECT_EQ(buffer().hexDump(), "00 00 ");
}

TEST_F(CsvReading, FurtherFieldsAfterTheFrameAreNotPartOfIt) {
    const TelemetryFrame frame = TelemetryFrame{}.at(17, {0x2A}).at(272, {0xEE}).dataType(7);
    const std::string hex = test::hexText(frame);
    // Each of these would change the byte count, or the last bytes, if the
    // fields after the frame were read as frame text.
    const std::string lines[] = {
        "2024-03-10 09:53:03|" + hex + "|| Station name\r\n",
        "2024-03-10 09:53:03|" + hex + "|AB\r\n",
        "2024-03-10 09:53:03|" + hex + "|\r\n",
        "2024-03-10 09:53:03|" + hex + "|0|EE|C\r\n",
    };
    for (const std::string& line : lines) {
        SetUp();
        read(line);
        ASSERT_EQ(beacons(), 1) << line.substr(20 + 544);
        EXPECT_EQ(beacon(1).values[0], 0x2A);
        EXPECT_EQ(buffer().frameLength, 272);
        EXPECT_EQ(buffer().frameBytes[272], 0xEE);
        EXPECT_EQ(buffer().hexDump().size(), 822u);
    }
}

TEST_F(CsvReading, SeparatorInsideTheFrameTextCutsTheFrameShort) {
    std::string hex = test::hexText(beaconFrame(1));
    hex[100] = '|';
    read(csvLine("2024-03-10 09:53:03", hex));
    EXPECT_EQ(buffer().frameLength, 50);
    EXPECT_EQ(beacons(), 0);
}

TEST_F(CsvReading, HexDumpOfATelemetryLine) {
    const TelemetryFrame frame = TelemetryFrame{}.at(1, {0xAB, 0x05}).at(272, {0xFF}).dataType(7);
    std::string hex = test::hexText(frame);
    for (char& c : hex) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    read(csvLine("2024-03-10 09:53:03", hex));

    const std::string& dump = buffer().hexDump();
    ASSERT_EQ(dump.size(), 6u + 816u);
    EXPECT_EQ(dump.substr(0, 12), "00 00 AB 05 ");
    EXPECT_EQ(dump.substr(dump.size() - 3), "FF ");
    EXPECT_EQ(buffer().frameBytes[1], 0xAB);
}

// A line of the right length that is not hexadecimal text (a line of this
// program's own CSV export, or of any other CSV file) once became a record of
// made-up values; its pairs still pass through the frame buffer.
TEST_F(CsvReading, TextThatIsNotHexadecimalIsNoFrame) {
    const std::string frameText = test::hexText(beaconFrame(0x11));
    struct Case {
        const char* name;
        std::string hexText;
        bool decoded;
    };
    const Case cases[] = {
        {"hex digits of both cases", frameText.substr(0, 100) + "abcdef" + frameText.substr(106), true},
        {"two letters in the RF ID", frameText.substr(0, 32) + "zz" + frameText.substr(34), false},
        {"a blank between two digits", frameText.substr(0, 200) + " " + frameText.substr(201), false},
        {"a last single character that is no digit", frameText.substr(0, 542) + "g", false},
        {"a last single character that is a digit", frameText.substr(0, 542) + "F", true},
        {"numbers of a CSV export", ([] {
             std::string text;
             while (text.size() < 544) text += "179;25274;770.089026162791;";
             return text.substr(0, 544);
         })(),
         false},
    };
    for (const Case& c : cases) {
        for (const bool full : {false, true}) {
            SetUp();
            if (full) {
                for (int n = 1; n <= CAPACITY; ++n) core->store.appendRecord(ChannelGroup::Beacon);
            }
            SatnogsCsvReader reader(*core);
            const ReadSummary summary = reader.readCaptureBytes(csvLine("2024-03-10 09:53:03", c.hexText));
            const std::string name = std::string(c.name) + (full ? ", store full" : "");
            EXPECT_EQ(summary.telemetryFrames, c.decoded ? 1 : 0) << name;
            EXPECT_EQ(summary.linesNotUnderstood, c.decoded ? 0 : 1) << name;
            EXPECT_EQ(summary.framesNotStored, c.decoded && full ? 1 : 0) << name;
            EXPECT_EQ(beacons(), full ? CAPACITY : (c.decoded ? 1 : 0)) << name;
            if (!full) {
                EXPECT_EQ(buffer().frameBytes[17], parseHexNumber(c.hexText.substr(32, 2))) << name;
            }
        }
    }
}

// An export saved again by a spreadsheet or an editor may start with a UTF-8
// byte order mark, which once cost the export's first line: its newest frame.
TEST_F(CsvReading, AByteOrderMarkIsNoPartOfTheFirstLine) {
    read("\xEF\xBB\xBF" + csvLine("2024-03-10 09:55:00", test::hexText(beaconFrame(3))) +
         csvLine("2024-03-10 09:54:00", test::hexText(beaconFrame(2))));
    ASSERT_EQ(beacons(), 2);
    EXPECT_EQ(beacon(2).time, "2024-03-10 09:55:00");
    EXPECT_EQ(beacon(2).values[0], 3);
}

TEST_F(CsvReading, EveryPairReadsAsTheParserReadsIt) {
    // Pairs that are not two hex digits, at every place within the sixteen
    // characters the reader takes at once and just past them, and hex digits
    // of both cases, in frames of upper- and of lower-case digits.
    const std::string upperText = test::hexText(beaconFrame(0x5A));
    std::string lowerText = upperText;
    for (char& c : lowerText) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const char* oddPairs[] = {"0x", "&H", " 5", "5 ", "\t7", "zz", "a0", "fF", "G1", "1G", "\x80\x31", "Ab", "/:", "`g"};
    for (const std::string& frameText : {upperText, lowerText}) {
        for (const char* pair : oddPairs) {
            for (std::size_t position = 1; position <= 17; ++position) {
                SetUp();
                std::string hex = frameText;
                hex.replace(2 * position - 2, 2, pair);
                read(csvLine("2024-03-10 09:53:03", hex));
                for (std::size_t p = 1; p <= 272; ++p) {
                    ASSERT_EQ(buffer().frameBytes[p], parseHexNumber(hex.substr(2 * p - 2, 2)))
                        << "pair \"" << pair << "\" at position " << position << ", byte " << p;
                }
            }
        }
    }
}

TEST_F(CsvReading, PositionZeroAndPositionsPastTheLineKeepEarlierBytes) {
    // A short KISS frame with command byte 0x5A leaves its bytes in the buffer.
    KissCaptureReader kiss(*core);
    kiss.readCaptureBytes(test::kissFrame({0x5A, 1, 2, 3}));
    ASSERT_EQ(buffer().frameBytes[0], 0x5A);

    read(csvLine("2024-03-10 09:53:03", test::hexText(beaconFrame(9))));
    EXPECT_EQ(buffer().frameBytes[0], 0x5A);

    // A 2-byte line overwrites positions 1 and 2 only.
    read(csvLine("2024-03-10 09:53:04", "CAFE"));
    EXPECT_EQ(buffer().frameBytes[1], 0xCA);
    EXPECT_EQ(buffer().frameBytes[2], 0xFE);
    EXPECT_EQ(buffer().frameBytes[17], 9);
    EXPECT_EQ(buffer().hexDump(), "00 00 CA FE ");
}

TEST_F(CsvReading, ByteCountBeyondItsRangeSaturatesAndIsNotDecoded) {
    // 65536 + 272 bytes would wrap to 272 in a 16-bit count.
    const std::string frameText = test::hexText(beaconFrame(1));
    std::string hex;
    while (hex.size() < 2 * 65536) hex += frameText;
    hex.resize(2 * 65536);
    hex += frameText;
    read(csvLine("2024-03-10 09:53:03", hex));

    EXPECT_EQ(buffer().frameLength, 32767);
    EXPECT_EQ(beacons(), 0);
    // Only positions 1 to 512 are stored and dumped.
    EXPECT_EQ(buffer().hexDump().size(), 6u + 3u * 512u);
    EXPECT_EQ(buffer().frameBytes[17], 1);
    EXPECT_EQ(buffer().frameBytes[272 + 17], 1);
}

TEST_F(CsvReading, FailingFrameEndsOnlyItsOwnLine) {
    registerBlockDecoder(*core, 200, [](TelemetryCore&) { throw DecodeFailure("test"); });
    read(csvLine("2024-03-10 09:55:00", test::hexText(beaconFrame(3))) +
         csvLine("2024-03-10 09:54:00", test::hexText(beaconFrame(2).dataType(200))) +
         csvLine("2024-03-10 09:53:00", test::hexText(beaconFrame(1))));
    ASSERT_EQ(beacons(), 3);
    EXPECT_EQ(beacon(3).values[0], 3);
}

TEST_F(CsvReading, ReadsAFileAndTakesAMissingOneAsEmpty) {
    const test::TempFile file(csvLine("2024-03-10 09:53:00", test::hexText(beaconFrame(5))), ".csv");
    readCaptureFile(file.path(), CaptureKind::SatnogsCsv, *core);  // no progress to tell
    ASSERT_EQ(beacons(), 1);
    EXPECT_EQ(beacon(1).values[0], 5);

    readCaptureFile(file.path() + ".missing", CaptureKind::SatnogsCsv, *core);
    EXPECT_EQ(beacons(), 1);
}

TEST(ParseHexNumber, ReadsTheLeadingHexDigits) {
    struct Case {
        const char* text;
        unsigned long long expected;
    };
    const Case cases[] = {
        {"A5", 165}, {"a5", 165}, {"00", 0},   {"FF", 255},  {"7z", 7},     {"x1", 0},
        {"0x", 0},   {"0X1F", 31}, {"&H", 0},  {"&h7F", 127}, {"", 0},      {"B", 11},
        {" 5", 5},   {"1 2", 0x12}, {"\t\n3", 3}, {"1\n2", 0x12}, {"zz", 0}, {"|A", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(parseHexNumber(c.text), c.expected) << '"' << c.text << '"';
}

TEST(ParseHexNumber, NumberTooLargeToHoldGivesZero) {
    EXPECT_EQ(parseHexNumber("FFFFFFFFFFFFFFFF"), 0xFFFFFFFFFFFFFFFFull);
    EXPECT_EQ(parseHexNumber("1FFFFFFFFFFFFFFFF"), 0u);
}

}  // namespace
}  // namespace skarna
