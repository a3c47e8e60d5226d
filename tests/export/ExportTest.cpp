/*
 * Tests the TLM report and CSV export commands of a decoder session against golden files and fixed
 * column layouts, and checks the helpers they use: output path naming, right padding and the CSV
 * time field. Each Exports test gets a fresh session, with its panel filled from the channel
 * catalogue, and a temporary folder that holds the capture path, so the exports land beside it.
 * The loaded helper sets up what a load would leave behind. The tests then call writeTlmCommand or
 * writeCsvCommand and check the status text in Text4 and the folder's contents. Failure cases
 * cover no input, no records, a running load, a file size limit, a missing folder and replacing an
 * export that holds more records.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <vector>

#include "app/DecoderSession.h"
#include "app/ExportCommands.h"
#include "export/CsvExporter.h"
#include "export/CsvLines.h"
#include "export/ExportFile.h"
#include "export/TlmReportWriter.h"
#include "support/FakePlatform.h"
#include "support/FileContents.h"
#include "support/FileSizeLimit.h"
#include "support/TempFolder.h"
#include "viewer/ChannelCatalogue.h"

namespace skarna {
namespace {

using test::readWhole;

using test::FileSizeLimit;

// Reads a reference file from the golden folder of the source tree; the exports must match it byte
// for byte.
std::string golden(const std::string& name) {
    return readWhole(std::string(SKARNA_SOURCE_DIR) + "/tests/export/golden/" + name);
}

// Splits text into lines at each CR LF. The search restarts two bytes past each terminator, so
// "a\r\nb\r\n" gives {"a","b"} and start ends at 6.
std::vector<std::string> crlfLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        lines.push_back(text.substr(start, end - start));
    }
    // Any bytes after the last CR LF leave start short of the size and fail the test. Empty text
    // gives no lines and passes.
    EXPECT_EQ(start, text.size()) << "the text ends without CR LF";
    return lines;
}

// The folder that the capture file of the tests lies in; the exports go beside it.
struct ExportFolder : test::TempFolder {
    ExportFolder() : TempFolder("skarna-export") {}
};

class Exports : public ::testing::Test {
protected:
    // The tests index panel rows up to 128 and read their captions, so the catalogue must fill the
    // panel before any test body runs.
    void SetUp() override { applyCatalogue(session->view.panel); }

    // As a load leaves it: the input in List3 and in inputPath, and a record read from it.
    void loaded(const std::string& inputPath, int beacons = 1) {
        // List3 is cleared first so that earlier inputs do not stay in the batch when a test loads
        // a second path.
        session->view.List3.clear();
        session->view.List3.add(inputPath);
        session->inputPath = inputPath;
        // The counts are reset first, so beacons of 0 leaves the store with no records, as the
        // no-record tests need.
        session->core.store.resetCounts();
        for (int k = 0; k < beacons; ++k) session->core.store.appendRecord(ChannelGroup::Beacon);
    }

    std::unique_ptr<DecoderSession> session = std::make_unique<DecoderSession>();
    ExportFolder folder;
};

TEST(OutputPaths, TheExtensionOfTheFileNameIsReplacedNeverADirectory) {
    struct Case {
        const char* name;
        std::string input;
        std::string tlm;
    };
    const Case cases[] = {
        {"plain", "/data/pass.kss", "/data/pass.tlm"},
        {"a dot in a directory name", "/data.old/pass.kss", "/data.old/pass.tlm"},
        {"a name without dot below a dotted directory", "/data.old/pass", "/data.old/pass.tlm"},
        {"the last dot of the name counts", "/caps/obs.2020.csv", "/caps/obs.2020.tlm"},
        {"a relative name without dot", "pass", "pass.tlm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The extension after the last dot of the final path part is replaced; a name with no dot
        // gets ".tlm" appended, and dots in directories are never touched.
        EXPECT_EQ(withExtension(c.input, "tlm"), c.tlm);
    }
}

TEST(PadRight, FillsWithBlanksAndNeverCuts) {
    // Shorter text is filled with blanks up to the width; text at or past the width comes back
    // unchanged.
    EXPECT_EQ(padRight("", 4), "    ");
    EXPECT_EQ(padRight("ab", 4), "ab  ");
    EXPECT_EQ(padRight("abcd", 4), "abcd");
    EXPECT_EQ(padRight("abcdef", 4), "abcdef");
}

TEST_F(Exports, TlmReportMatchesTheGoldenFile) {
    const std::string input = folder.path() + "/pass.2020.kss";
    loaded(input);
    auto& rows = session->view.panel.rows;
    rows[0].valueText = "1";
    rows[1].valueText = "3600";
    // Values are set as display text, so a decimal comma reaches the report as it stands.
    rows[4].valueText = "21,50";
    rows[5].valueText = "3,65";
    rows[74].valueText = "0x0A";
    rows[126].valueText = "123456789012";  // longer than its field: the rest of the line moves right
    rows[127].valueText = "7";
    // Row 128 lies past the report's last pair line, so this text must not show up in the golden
    // file.
    rows[128].valueText = "never written";

    ASSERT_TRUE(writeTlmCommand(*session));
    const std::string report = folder.path() + "/pass.2020.tlm";
    // The report path keeps "pass.2020" and replaces only the last extension, as OutputPaths
    // checks.
    EXPECT_EQ(session->view.Text4, report + " has been written");
    EXPECT_EQ(readWhole(report), golden("report.tlm"));
}

TEST_F(Exports, TlmReportLinesHaveTheirColumns) {
    loaded(folder.path() + "/pass.kss");
    session->view.panel.rows[2].valueText = "5";
    ASSERT_TRUE(writeTlmCommand(*session));
    const auto lines = crlfLines(readWhole(folder.path() + "/pass.tlm"));
    ASSERT_EQ(lines.size(), 67u);
    EXPECT_EQ(lines[0], "Skarna-1 Telemetry Report: pass.kss");
    EXPECT_EQ(lines[1], std::string(55, '='));
    EXPECT_EQ(lines[2], "");
    const auto& rows = session->view.panel.rows;
    // Channels 2 and 3 on the second pair line, in fixed columns.
    EXPECT_EQ(lines[4].size(), 80u);
    // Each line is 80 wide: caption in columns 0 to 19, value padded to 10 in 20 to 29, " |  " at
    // 38 to 41, then the second row of the pair.
    EXPECT_EQ(lines[4].substr(0, 20).find(rows[2].caption), 0u);
    EXPECT_EQ(lines[4].substr(20, 10), "5         ");
    EXPECT_EQ(lines[4].substr(38, 4), " |  ");
    EXPECT_EQ(lines[4].substr(42, rows[3].caption.size()), rows[3].caption);
    // Row 75 has no caption of its own and no value.
    EXPECT_EQ(lines[3 + 37].substr(42, 38), padRight("Option1", 38));
}

// The title names the capture file, whose name is the file system's UTF-8:
// a Latin-1 report once held the name's UTF-8 bytes, and a UTF-8 report
// encoded them a second time ("Ã\x9C" for "Ü").
TEST_F(Exports, TheReportTitleNamesTheFileInTheReportsEncoding) {
    struct Case {
        const char* name;
        std::string fileName;
        TextEncoding encoding;
        std::string title;
    };
    const Case cases[] = {
        {"umlauts in Latin-1", "\xC3\x9C" "berflug \xC3\xA4.kss", TextEncoding::Latin1, "\xDC" "berflug \xE4.kss"},
        {"umlauts in UTF-8", "\xC3\x9C" "berflug \xC3\xA4.kss", TextEncoding::Utf8, "\xC3\x9C" "berflug \xC3\xA4.kss"},
        {"Cyrillic in Latin-1", "\xD0\xBF\xD0\xB0\xD1\x81.kss", TextEncoding::Latin1, "???.kss"},
        {"Cyrillic in UTF-8", "\xD0\xBF\xD0\xB0\xD1\x81.kss", TextEncoding::Utf8, "\xD0\xBF\xD0\xB0\xD1\x81.kss"},
        {"a Latin-1 name in Latin-1", "\xDC" "berflug.kss", TextEncoding::Latin1, "\xDC" "berflug.kss"},
        {"a Latin-1 name in UTF-8", "\xDC" "berflug.kss", TextEncoding::Utf8, "\xC3\x9C" "berflug.kss"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        loaded(folder.path() + "/" + c.fileName);
        session->exportEncoding = c.encoding;
        ASSERT_TRUE(writeTlmCommand(*session));
        // Each case's report is removed after its check, so the next case finds no earlier file
        // with a different encoded name.
        const std::string report = withExtension(folder.path() + "/" + c.fileName, "tlm");
        const auto lines = crlfLines(readWhole(report));
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0], "Skarna-1 Telemetry Report: " + c.title);
        std::filesystem::remove(report);
    }
}

TEST_F(Exports, CsvExportMatchesTheGoldenFile) {
    const std::string input = folder.path() + "/pass.kss";
    loaded(input);
    // The decimal comma is part of the golden file, so the separator is set before the values are
    // stored.
    session->display.decimalSeparator = ',';
    TelemetryStore& store = session->core.store;
    store.resetCounts();
    for (int r = 1; r <= 3; ++r) {
        store.appendRecord(ChannelGroup::Beacon);
        BeaconRecord& beacon = store.beaconAt(r);
        for (int c = 0; c <= 15; ++c) {
            // The value is r*100+c, for example 315 for record 3, channel 15. Channel 5 of record
            // 2 stays unwritten to cover a code that is not in the table.
            if (!(r == 2 && c == 5)) beacon.values.store(c, r * 100 + c);  // record 2: a TX PA Volt code out of the table
        }
    }
    store.beaconAt(1).time = "2020-11-26 18:31:56";
    // A time that starts with "=" must come out defused, as CsvTimeField checks, because a
    // spreadsheet would run it as a formula.
    store.beaconAt(2).time = "=HYPERLINK(\"x\";1)";
    store.beaconAt(3).time = "26.11.2020 18:32";
    store.beaconAt(1).values.store(4, 1.5);
    store.beaconAt(3).values.store(7, 4.0625);
    // The EPS record of beacon 3's frame is stored before the one of beacon 1's.
    store.appendRecord(ChannelGroup::Eps);
    // Each EPS and OBC record is tied to its beacon by beaconNumber, not by its position in the
    // store, so the export must place it by that number.
    store.epsAt(1).beaconNumber = 3;
    store.epsAt(1).values.store(16, 1234);
    store.epsAt(1).values.store(70, 1);
    store.appendRecord(ChannelGroup::Eps);
    store.epsAt(2).beaconNumber = 1;
    store.epsAt(2).values.store(18, -0.25);
    // A value left in the slot by an earlier load, not written by this frame, stays out.
    store.obcAt(1).values.store(80, 77);
    store.appendRecord(ChannelGroup::Obc);
    store.obcAt(1).beaconNumber = 2;
    store.obcAt(1).values.store(71, 9);
    store.obcAt(1).values.store(128, 22.5);

    ASSERT_TRUE(writeCsvCommand(*session));
    const std::string exported = folder.path() + "/pass.csv";
    EXPECT_EQ(session->view.Text4, exported + " has been written");
    EXPECT_EQ(readWhole(exported), golden("export.csv"));
}

TEST_F(Exports, CsvExportWithoutBeaconsHoldsTheHeaderAlone) {
    loaded(folder.path() + "/pass.kss", 0);
    session->core.store.appendRecord(ChannelGroup::Eps);
    ASSERT_TRUE(writeCsvCommand(*session));
    const auto lines = crlfLines(readWhole(folder.path() + "/pass.csv"));
    ASSERT_EQ(lines.size(), 1u);
    // The header alone still has every column: 130 separators, so 131 fields, the first being
    // time. The EPS record without a beacon adds no line.
    EXPECT_EQ(std::count(lines[0].begin(), lines[0].end(), ';'), 130);
    EXPECT_EQ(lines[0].substr(0, 5), "time;");
    EXPECT_NE(lines[0].find(";Option1;"), std::string::npos);
}

TEST(CsvTimeField, QuotesWhatWouldSplitTheLineAndDefusesFormulas) {
    struct Case {
        const char* name;
        std::string time;
        std::string field;
    };
    const Case cases[] = {
        {"an ordinary time stands as it is", "2020-11-26 18:31:56", "2020-11-26 18:31:56"},
        {"a semicolon", "26.11.2020;18:31", "\"26.11.2020;18:31\""},
        {"a double quote is doubled", "18\"31", "\"18\"\"31\""},
        {"a carriage return", "18\r31", "\"18\r31\""},
        {"a line feed", "18\n31", "\"18\n31\""},
        {"a leading equals sign", "=1+1", "'=1+1"},
        {"a leading plus", "+1", "'+1"},
        {"a leading minus", "-1", "'-1"},
        {"a leading at sign", "@SUM(A1)", "'@SUM(A1)"},
        {"a formula with a semicolon", "=A1;B1", "\"'=A1;B1\""},
        {"an empty time", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fields holding a semicolon, a quote, CR or LF are put in double quotes, with inner
        // quotes doubled. A leading "=", "+", "-" or "@" gets a "'" in front, and that prefix
        // comes before any quoting, as the semicolon formula case shows.
        EXPECT_EQ(csvTimeField(c.time), c.field);
    }
}

TEST_F(Exports, BeforeAnyLoadNothingIsWritten) {
    // The session has no input yet, so both commands refuse with the same status and create
    // nothing.
    EXPECT_FALSE(writeTlmCommand(*session));
    EXPECT_EQ(session->view.Text4, "no input file");
    session->view.Text4.clear();
    EXPECT_FALSE(writeCsvCommand(*session));
    EXPECT_EQ(session->view.Text4, "no input file");
    EXPECT_TRUE(folder.names().empty());
}

TEST_F(Exports, TheCsvExportNeverReplacesItsOwnInput) {
    const std::string input = folder.path() + "/pass.csv";
    std::ofstream(input, std::ios::binary) << "the SatNOGS export\r\n";
    // The capture itself is a .csv, so the default export path would be the input's own path.
    loaded(input);

    ASSERT_TRUE(writeCsvCommand(*session));
    EXPECT_EQ(readWhole(input), "the SatNOGS export\r\n");
    // The export goes to a "-export" name beside the input, and the input's bytes stay as they
    // were.
    EXPECT_EQ(session->view.Text4, folder.path() + "/pass-export.csv has been written");
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"pass-export.csv", "pass.csv"}));

    // Nor an explicit target that is one of the batch's files.
    const std::string other = folder.path() + "/other.csv";
    std::ofstream(other, std::ios::binary) << "another export\r\n";
    session->view.List3.add(other);
    // An explicit target that is in List3 is also moved aside to its own "-export" name.
    ASSERT_TRUE(writeCsvCommand(*session, other));
    EXPECT_EQ(readWhole(other), "another export\r\n");
    EXPECT_TRUE(std::filesystem::exists(folder.path() + "/other-export.csv"));
}

TEST_F(Exports, WritingAgainReplacesTheEarlierFile) {
    loaded(folder.path() + "/pass.kss");
    session->view.panel.rows[0].valueText = "first";
    ASSERT_TRUE(writeTlmCommand(*session));
    session->view.panel.rows[0].valueText = "second";
    ASSERT_TRUE(writeTlmCommand(*session));
    const std::string report = readWhole(folder.path() + "/pass.tlm");
    EXPECT_NE(report.find("second"), std::string::npos);
    EXPECT_EQ(report.find("first"), std::string::npos);
    // A second write replaces the first in place and leaves no extra file beside it.
    EXPECT_EQ(folder.names(), std::vector<std::string>{"pass.tlm"});
}

TEST_F(Exports, AFailedWriteLeavesTheEarlierFileAndSaysSo) {
    loaded(folder.path() + "/pass.kss");
    const std::string report = folder.path() + "/pass.tlm";
    const std::string exported = folder.path() + "/pass.csv";
    std::ofstream(report, std::ios::binary) << "earlier report";
    std::ofstream(exported, std::ios::binary) << "earlier export";
    {
        // The limit is in force only inside this block, so the later reads and the missing-folder
        // case are not limited.
        FileSizeLimit limit(64);
        EXPECT_FALSE(writeTlmCommand(*session));
        // The status ends with the system's error text for a write past the file size limit.
        EXPECT_EQ(session->view.Text4, report + " could not be written: File too large");
        EXPECT_FALSE(writeCsvCommand(*session));
        EXPECT_EQ(session->view.Text4, exported + " could not be written: File too large");
    }
    EXPECT_EQ(readWhole(report), "earlier report");
    EXPECT_EQ(readWhole(exported), "earlier export");
    // The names show that a failed write left only the two earlier files, each unchanged.
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"pass.csv", "pass.tlm"}));  // no temporary file left

    // A folder that does not exist.
    loaded(folder.path() + "/missing/pass.kss");
    EXPECT_FALSE(writeTlmCommand(*session));
    EXPECT_EQ(session->view.Text4, folder.path() + "/missing/pass.tlm could not be written: No such file or directory");
}

TEST_F(Exports, WithNoRecordsNothingIsWrittenBesideTheCapture) {
    loaded(folder.path() + "/pass.kss", 0);
    std::ofstream(folder.path() + "/pass.csv", std::ios::binary) << "an earlier export\r\n";
    EXPECT_FALSE(writeCsvCommand(*session));
    // The CSV refusal names the path that would have been written. The TLM command is refused too,
    // and neither touches the earlier export.
    EXPECT_EQ(session->view.Text4, folder.path() + "/pass.csv: nothing to write, no records are loaded");
    EXPECT_FALSE(writeTlmCommand(*session));
    EXPECT_EQ(readWhole(folder.path() + "/pass.csv"), "an earlier export\r\n");
    EXPECT_EQ(folder.names(), std::vector<std::string>{"pass.csv"});
}

TEST_F(Exports, AnEarlierCsvExportOfMoreRecordsIsReplacedOnlyWhenTheUserAgrees) {
    test::FakePlatform fake;
    fake.install(session->platform);
    loaded(folder.path() + "/pass.kss", 2);
    const std::string exported = folder.path() + "/pass.csv";
    const std::string earlier = "header\r\n1\r\n2\r\n3\r\n";
    std::ofstream(exported, std::ios::binary) << earlier;

    // With no queued answer, the fake platform's question counts as a "no", so the earlier export
    // must stay.
    EXPECT_FALSE(writeCsvCommand(*session));  // no answer queued: the user declines
    ASSERT_EQ(fake.questions.size(), 1u);
    // The earlier file has 4 CR LF lines, a header and 3 records, against 2 records now; the
    // record count leaves out the header line.
    EXPECT_EQ(fake.questions[0].text, "pass.csv holds 3 records; the new export has 2. Replace it?");
    EXPECT_EQ(readWhole(exported), earlier);
    EXPECT_EQ(session->view.Text4, exported + ": not replaced: it holds more records");

    fake.questionAnswers.push_back(true);
    EXPECT_TRUE(writeCsvCommand(*session));
    // After the user agrees, the file holds the header and the 2 new records.
    EXPECT_EQ(crlfLines(readWhole(exported)).size(), 3u);
    // As many records as before, or more: no question.
    EXPECT_TRUE(writeCsvCommand(*session));
    // The file now holds 2 records, as many as the new export, so no third question is asked and
    // the count stays at 2.
    EXPECT_EQ(fake.questions.size(), 2u);
}

TEST_F(Exports, RefusedWhileABatchIsLoading) {
    loaded(folder.path() + "/pass.kss");
    session->view.Text4 = "reading";
    // While loading is set, both commands return false without changing Text4, so the status of
    // the running load stays on screen.
    session->loading = true;
    EXPECT_FALSE(writeTlmCommand(*session));
    EXPECT_FALSE(writeCsvCommand(*session));
    EXPECT_EQ(session->view.Text4, "reading");
    EXPECT_TRUE(folder.names().empty());
}

}  // namespace
}  // namespace skarna
