// What a file looks like from its first bytes, the guess that the window and
// the command line both give when a file yields no telemetry frame, and what
// the first bytes of a file still being written tell.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>

#include "core/ChannelGroup.h"
#include "intake/CaptureLook.h"
#include "support/TempFolder.h"
#include "support/TestFrames.h"

namespace skarna {
namespace {

// Bytes of no kind, FENDs among them, that do not start as a KISS frame does.
std::string noise(std::size_t length) {
    std::mt19937 random(1);
    std::string bytes;
    while (bytes.size() < length) bytes += static_cast<char>(std::uniform_int_distribution<int>(0, 255)(random));
    bytes[0] = 'x';
    return bytes;
}

TEST(CaptureLook, KissFramesSatnogsLinesTextOrOtherBytes) {
    test::TempFolder folder;
    struct Case {
        const char* name;
        std::string bytes;
        CaptureLook look;
    };
    const std::string line = "2020-11-26 18:31:56|" + test::hexText(test::TelemetryFrame{}) + "||station\r\n";
    std::string otherColumns = "time;";
    for (int channel = 1; channel < CHANNEL_COUNT; ++channel) otherColumns += "caption;";
    const std::string exportHeader = "time;RF ID;" + otherColumns.substr(5) + "\r\n";
    const Case cases[] = {
        {"empty", "", CaptureLook::Empty},
        {"a time frame", test::kissTimeFrame(1'606'400'000'000ULL), CaptureLook::KissFrames},
        {"a telemetry frame", test::kissTelemetryFrame(test::TelemetryFrame{}), CaptureLook::KissFrames},
        {"a SatNOGS export", "timestamp|frame|station\r\n" + line, CaptureLook::SatnogsLines},
        {"a SatNOGS export saved with a byte order mark", "\xEF\xBB\xBF" + line, CaptureLook::SatnogsLines},
        {"frame lines with times of milliseconds", "2020-11-26 18:31:56.123" + line.substr(19), CaptureLook::SatnogsLinesOtherTime},
        {"an export of this program", exportHeader + "2026-11-26 18:24:34.097 UTC;179;25274;\r\n", CaptureLook::OwnExport},
        {"another CSV file with a time column", "time;value;\r\n1;2;\r\n", CaptureLook::Text},
        {"another CSV file of as many columns", otherColumns + "value;\r\n1;2;\r\n", CaptureLook::Text},
        {"text", "a shopping list\nmilk\n", CaptureLook::Text},
        {"a mission archive", std::string("SQLite format 3\0\x10\x00\x02\x02", 20) + std::string(80, '\0'), CaptureLook::Archive},
        // Random bytes hold FENDs too: they are not a KISS capture for that.
        {"noise with FENDs", noise(5000), CaptureLook::Binary},
        {"a KISS frame of another command", std::string("\xC0\x05\x01\x02\xC0", 5), CaptureLook::Binary},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.look == CaptureLook::Binary) {
            ASSERT_NE(c.bytes.find('\xC0'), std::string::npos);
        }
        EXPECT_EQ(captureLookOf(folder.put("file", c.bytes)), c.look);
    }
    EXPECT_EQ(captureLookOf(folder.at("missing")), CaptureLook::Unreadable);
}

std::string sourceFile(const std::string& name) {
    std::ifstream file(std::string(SKARNA_SOURCE_DIR) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A capture that a recorder has just begun may hold nothing, FENDs, a frame
// not closed yet or a line not ended yet: none of that is called bad.
TEST(CaptureLook, EveryBeginningOfARealCaptureMayStillBecomeOne) {
    const struct {
        const char* file;
        CaptureKind kind;
    } captures[] = {
        {"samples/skarna-pass.kss", CaptureKind::Kiss},
        {"tests/fixtures/grsat-pass.kss", CaptureKind::Kiss},
        {"samples/satnogs-pass.csv", CaptureKind::SatnogsCsv},
    };
    for (const auto& capture : captures) {
        SCOPED_TRACE(capture.file);
        const std::string bytes = sourceFile(capture.file);
        ASSERT_GT(bytes.size(), 10000u);
        for (std::size_t length = 0; length <= bytes.size(); ++length) {
            const auto look = notACaptureOf(capture.kind, std::string_view(bytes).substr(0, length));
            ASSERT_FALSE(look) << "after " << length << " bytes: " << static_cast<int>(*look);
        }
    }
}

// A capture that begins in the middle of a frame (the recorder went on writing
// after logrotate's copytruncate emptied the file) was called noise until its
// first telemetry frame was whole, however it went on.
TEST(CaptureLook, ACaptureThatBeginsWithTheEndOfACutFrameIsNeverCalledBad) {
    const std::string bytes = sourceFile("samples/skarna-pass.kss");
    ASSERT_GT(bytes.size(), 2000u);
    for (std::size_t start = 0; start < 600; ++start) {
        // From the FEND that ends the frame cut on: before it, the bytes are any.
        const std::size_t cutFrameEnd = bytes.find('\xC0', start);
        for (std::size_t end = cutFrameEnd + 1; end < start + 1200; ++end) {
            const auto look = notACaptureOf(CaptureKind::Kiss, std::string_view(bytes).substr(start, end - start));
            ASSERT_FALSE(look) << "begun at " << start << ", " << end - start << " bytes: " << static_cast<int>(*look);
        }
    }
    // Bytes far longer than a frame before the first FEND are no such end.
    const std::string timeFrame = test::kissTimeFrame(1'606'400'000'000ULL);
    EXPECT_EQ(notACaptureOf(CaptureKind::Kiss, std::string(600, '\x02') + "\xC0" + timeFrame), CaptureLook::Binary);
}

TEST(CaptureLook, TheFirstBytesOfAFileBeingWrittenTellWhenItIsNoCaptureOfItsKind) {
    const std::string line = "2020-11-26 18:31:56|" + test::hexText(test::TelemetryFrame{}) + "||station\r\n";
    std::string header = "time;";
    for (int channel = 0; channel < CHANNEL_COUNT; ++channel) header += channel == 0 ? "RF ID;" : "caption;";
    header += "\r\n";
    const std::string timeFrame = test::kissTimeFrame(1'606'400'000'000ULL);
    const std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0DIHDR", 16);
    using Kind = CaptureKind;
    struct Case {
        const char* name;
        Kind kind;
        std::string bytes;
        std::optional<CaptureLook> look;  // none: it may still become a capture
    };
    const Case cases[] = {
        {"a KISS capture of time frames alone", Kind::Kiss, "\xC0" + timeFrame + timeFrame, std::nullopt},
        {"a telemetry frame not closed yet", Kind::Kiss, "\xC0" + std::string(1, '\0') + std::string(300, 'A'), std::nullopt},
        {"a first frame open far longer than a frame", Kind::Kiss, "\xC0" + std::string(1, '\0') + std::string(5000, 'A'),
         CaptureLook::Binary},
        {"text read as a KISS capture", Kind::Kiss, "a", CaptureLook::Text},
        {"an export of this program read as a KISS capture", Kind::Kiss, header.substr(0, 100), CaptureLook::Text},
        {"a picture read as a KISS capture", Kind::Kiss, png, CaptureLook::Binary},
        {"a SatNOGS export read as a KISS capture", Kind::Kiss, line, CaptureLook::SatnogsLines},
        {"a mission archive", Kind::Kiss, std::string("SQLite format 3\0\x10\x00", 18), CaptureLook::Archive},
        {"a SatNOGS export whose first line is not ended", Kind::SatnogsCsv, line.substr(0, 30), std::nullopt},
        {"a SatNOGS export's header alone", Kind::SatnogsCsv, "timestamp|frame|station\r\n", std::nullopt},
        {"an export of this program, its header not ended", Kind::SatnogsCsv, header.substr(0, 100), std::nullopt},
        {"an export of this program", Kind::SatnogsCsv, header + "2026-11-26 18:24:34.097 UTC;179;\r\n", CaptureLook::OwnExport},
        {"three lines of text", Kind::SatnogsCsv, "milk\neggs\nflour\n", std::nullopt},
        {"four lines of text", Kind::SatnogsCsv, "milk\neggs\nflour\nbutter\n", CaptureLook::Text},
        {"a picture read as a SatNOGS export", Kind::SatnogsCsv, png, CaptureLook::Binary},
        {"a KISS capture read as a SatNOGS export", Kind::SatnogsCsv, "\xC0" + timeFrame, CaptureLook::KissFrames},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(notACaptureOf(c.kind, c.bytes), c.look);
    }
}

}  // namespace
}  // namespace skarna
