#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <map>
#include <set>

#include "ArchiveFixtures.h"
#include "archive/ChannelFieldName.h"
#include "archive/InfluxLineWriter.h"
#include "core/ChannelGroup.h"

namespace skarna {
namespace {

using test::numberedFrame;
using test::PASS_START_MS;
using test::TelemetryFrame;

// A point read back by line protocol's rules, independently of the writer.
struct Point {
    std::string measurement;
    std::map<std::string, std::string> tags;
    std::map<std::string, std::string> fields;  // strings without their quotes, numbers as written
    std::string timestamp;
};

// Reads up to an unescaped character of `ends`, undoing the escapes of `escaped`.
std::string readPart(const std::string& line, std::size_t& at, const std::string& ends, const std::string& escaped) {
    std::string out;
    while (at < line.size() && ends.find(line[at]) == std::string::npos) {
        if (line[at] == '\\' && at + 1 < line.size() && escaped.find(line[at + 1]) != std::string::npos) ++at;
        out += line[at++];
    }
    return out;
}

Point parseLine(const std::string& line) {
    Point point;
    std::size_t at = 0;
    point.measurement = readPart(line, at, ", ", ", ");
    while (at < line.size() && line[at] == ',') {
        ++at;
        const std::string key = readPart(line, at, "=", ",= ");
        ++at;
        point.tags[key] = readPart(line, at, ", ", ",= ");
    }
    EXPECT_EQ(line[at], ' ');
    do {
        ++at;
        const std::string key = readPart(line, at, "=", ",= ");
        ++at;
        if (line[at] == '"') {
            ++at;
            point.fields[key] = readPart(line, at, "\"", "\"\\");
            ++at;
        } else {
            point.fields[key] = readPart(line, at, ", ", "");
        }
    } while (at < line.size() && line[at] == ',');
    EXPECT_EQ(line[at], ' ');
    ++at;
    point.timestamp = readPart(line, at, "\n", "");
    EXPECT_EQ(at, line.size() - 1) << "one point per line, ended by a line feed";
    return point;
}

TEST(InfluxEscaping, EachPartEscapesWhatLineProtocolSays) {
    EXPECT_EQ(escapeMeasurement("obc block,a=b"), "obc\\ block\\,a=b");
    EXPECT_EQ(escapeTagPart("Ny St,A=1 \"q\""), "Ny\\ St\\,A\\=1\\ \"q\"");
    EXPECT_EQ(quoteStringField("say \"hi\" \\o/, a=b"), "\"say \\\"hi\\\" \\\\o/, a=b\"");
    // No line break inside a value; single-byte text goes out as UTF-8.
    EXPECT_EQ(quoteStringField("a\nb\rc\td"), "\"a b c d\"");
    EXPECT_EQ(escapeTagPart("\xB5" "C"), "\xC2\xB5" "C");
    // A control character becomes a blank, escaped as any blank of a tag.
    EXPECT_EQ(escapeTagPart("tab\there\nnew"), "tab\\ here\\ new");
    // A name that is UTF-8 already (a file name) goes out as it is, not encoded twice.
    EXPECT_EQ(escapeTagPart("n\xC3\xB6n-\xC3\xA4scii.csv"), "n\xC3\xB6n-\xC3\xA4scii.csv");
    EXPECT_EQ(escapeTagPart("\xC3\x85re \xC3\x98"), "\xC3\x85re\\ \xC3\x98");
    // The frame's own text is single-byte whatever it looks like.
    EXPECT_EQ(quoteStringField("\xC3\xB6"), "\"\xC3\x83\xC2\xB6\"");
    // A backslash, which the versions of InfluxDB read differently, is a "/".
    EXPECT_EQ(escapeTagPart("trail\\"), "trail/");
    EXPECT_EQ(escapeTagPart("a\\ b\\\tc"), "a/\\ b/\\ c");
    for (const double value : {0.1, -273.15, 1e-300, 6.02e23, 3.0, -0.0})
        EXPECT_EQ(std::stod(floatFieldText(value)), value) << floatFieldText(value);
}

// Lower-case letters, digits and "_", starting with a letter or digit: a key
// that needs no escaping and that InfluxDB does not keep for itself ("_...").
bool isPlainFieldName(const std::string& name) {
    if (name.empty() || name[0] == '_') return false;
    for (const char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

TEST(InfluxEscaping, EveryChannelHasAFieldNameOfItsOwnWithinItsBlock) {
    for (const ChannelGroup group : CHANNEL_GROUPS) {
        std::set<std::string> names;
        for (int channel = channelRange(group).first; channel <= channelRange(group).last; ++channel) {
            const std::string name = channelFieldName(channel);
            EXPECT_TRUE(isPlainFieldName(name)) << channel << ": " << name;
            EXPECT_TRUE(names.insert(name).second) << "twice: " << name;
        }
    }
    const std::pair<int, const char*> examples[] = {
        {5, "tx_pa_volt"}, {26, "eps_uc_curr"}, {32, "side_py_curr"}, {33, "side_ny_curr"},
        {75, "channel_75"}, {114, "temp_obj_1"}, {123, "ch_decision"}, {24, "5v_sys_voltage"},
    };
    for (const auto& [channel, name] : examples) EXPECT_EQ(channelFieldName(channel), name);
}

class InfluxExport : public ::testing::Test {
protected:
    std::vector<std::string> linesOf(InfluxExportSummary* summary = nullptr) {
        ArchiveReader reader(*archive);
        std::vector<std::string> lines;
        const InfluxExportSummary written =
            writeInfluxLines(reader, {}, [&lines](std::string_view line) { lines.emplace_back(line); });
        if (summary) *summary = written;
        return lines;
    }

    test::ArchiveFolder where;
    std::unique_ptr<MissionArchive> archive = where.open();
};

TEST_F(InfluxExport, LinesReadBackToTheSourceStationMessageAndTime) {
    // A text message full of what needs escaping, and a Latin-1 byte.
    const std::string message = "a \"b\" c\\d, e=f\ng\xE9";
    TelemetryFrame text = numberedFrame(7, 3).at(37, {static_cast<std::uint8_t>(message.size() + 2)});
    for (std::size_t i = 0; i < message.size(); ++i) text.at(39 + static_cast<int>(i), {static_cast<std::uint8_t>(message[i])});
    {
        ArchiveWriter writer(*archive);
        writer.addFrame(text.bytes, PASS_START_MS + 7, "pass 1,a=b.kss", "Ny \"St\", A=1");
        writer.commit();
    }

    const auto lines = linesOf();
    ASSERT_EQ(lines.size(), 1u);
    const Point point = parseLine(lines[0]);
    EXPECT_EQ(point.measurement, "beacon");
    EXPECT_EQ(point.tags, (std::map<std::string, std::string>{
                              {"satellite", "Skarna-1"}, {"source", "pass 1,a=b.kss"}, {"station", "Ny \"St\", A=1"}}));
    EXPECT_EQ(point.fields.at("message"), "a \"b\" c\\d, e=f g\xC3\xA9");
    EXPECT_EQ(point.fields.at("operational_time"), "7i");  // read as an integer
    EXPECT_EQ(point.fields.at("data_type"), "3i");
    EXPECT_EQ(point.fields.at("tx_pow_att"), "0");  // scaled by 0.5: a float, even when whole
    EXPECT_EQ(point.timestamp, std::to_string(PASS_START_MS + 7) + "000000");
}

// InfluxDB keeps one point per series and timestamp: frames of one source and
// station in the same millisecond (SatNOGS names whole seconds) must not
// replace each other.
TEST_F(InfluxExport, FramesOfOneSeriesInOneMillisecondAreANanosecondApart) {
    {
        ArchiveWriter writer(*archive);
        for (int n = 1; n <= 3; ++n) writer.addFrame(numberedFrame(n, 0).bytes, PASS_START_MS, "satnogs.csv", "Lindvik");
        writer.addFrame(numberedFrame(4, 0).bytes, PASS_START_MS, "other.csv", "Lindvik");
        writer.addFrame(numberedFrame(5, 0).bytes, PASS_START_MS + 1000, "satnogs.csv", "Lindvik");
        writer.commit();
    }
    std::vector<std::string> stamps;
    for (const std::string& line : linesOf()) {
        const Point point = parseLine(line);
        stamps.push_back(point.tags.at("source") + " " + point.timestamp);
    }
    const std::string ms = std::to_string(PASS_START_MS);
    const std::string later = std::to_string(PASS_START_MS + 1000);
    std::sort(stamps.begin(), stamps.end());
    EXPECT_EQ(stamps, (std::vector<std::string>{"other.csv " + ms + "000000", "satnogs.csv " + ms + "000000",
                                                "satnogs.csv " + ms + "000001", "satnogs.csv " + ms + "000002",
                                                "satnogs.csv " + later + "000000"}));
}

TEST_F(InfluxExport, EachBlockIsAMeasurementAndValuesThatAreNotFiniteAreLeftOut) {
    // An OBC frame with every section and a NaN oscillator error (float at 256).
    const TelemetryFrame obc = numberedFrame(1, 128).at(43, {0x10, 0}).at(46, {0x7F, 0x03}).at(256, {0x00, 0x00, 0xC0, 0x7F});
    const TelemetryFrame eps = numberedFrame(2, 254).at(82, {1}).at(84, {1});
    {
        ArchiveWriter writer(*archive);
        writer.addFrame(obc.bytes, PASS_START_MS, "pass.kss", "");
        writer.addFrame(eps.bytes, PASS_START_MS + 1, "pass.kss", "");
        writer.commit();
    }
    InfluxExportSummary summary;
    const auto lines = linesOf(&summary);
    ASSERT_EQ(lines.size(), 4u);
    std::vector<std::string> measurements;
    for (const std::string& line : lines) {
        const Point point = parseLine(line);
        measurements.push_back(point.measurement);
        EXPECT_EQ(point.tags.count("station"), 0u) << "a KISS capture names no station";
        for (const auto& [key, value] : point.fields) {
            EXPECT_EQ(value.find("nan"), std::string::npos) << key;
            EXPECT_EQ(value.find("inf"), std::string::npos) << key;
        }
        if (point.measurement == "obc") {
            EXPECT_EQ(point.fields.count("osc_error"), 0u);
            EXPECT_EQ(point.fields.count("gdop"), 1u);
        }
    }
    EXPECT_EQ(measurements, (std::vector<std::string>{"beacon", "obc", "beacon", "eps"}));
    EXPECT_EQ(summary.frames, 2);
    EXPECT_EQ(summary.lines, 4);
    EXPECT_EQ(summary.fieldsSkipped, 1);
}

TEST_F(InfluxExport, FramesBeyondTheNanosecondTimestampsAreCountedNotWritten) {
    // The last and first milliseconds whose nanoseconds fit into 64 bits, and one beyond each.
    constexpr std::int64_t LATEST = 9'223'372'036'854;
    constexpr std::int64_t EARLIEST = -9'223'372'036'854;
    {
        ArchiveWriter writer(*archive);
        writer.addFrame(numberedFrame(1, 3).bytes, EARLIEST - 1, "old.kss", "");
        writer.addFrame(numberedFrame(2, 3).bytes, EARLIEST, "old.kss", "");
        writer.addFrame(numberedFrame(3, 3).bytes, LATEST, "new.kss", "");
        writer.addFrame(numberedFrame(4, 3).bytes, LATEST + 1, "new.kss", "");
        writer.addFrame(numberedFrame(5, 3).bytes, 253'402'300'799'999, "new.kss", "");  // 9999-12-31
        writer.commit();
    }
    InfluxExportSummary summary;
    const auto lines = linesOf(&summary);
    std::vector<std::string> timestamps;
    for (const std::string& line : lines) timestamps.push_back(parseLine(line).timestamp);
    EXPECT_EQ(timestamps, (std::vector<std::string>{"-9223372036854000000", "9223372036854000000"}));
    EXPECT_EQ(summary.frames, 5);
    EXPECT_EQ(summary.framesOutOfRange, 3);
}

}  // namespace
}  // namespace skarna
