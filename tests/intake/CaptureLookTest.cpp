// What a file looks like from its first bytes, the guess that the window and
// the command line both give when a file yields no telemetry frame.

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace skarna
