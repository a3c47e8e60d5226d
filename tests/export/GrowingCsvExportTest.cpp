// The CSV export of a live pass grows a line at a time as records are stored,
// and when the pass ends it is byte for byte the export of the same records
// written at once.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <csignal>
#include <vector>

#include "app/DecoderSession.h"
#include "export/CsvExporter.h"
#include "export/GrowingCsvExport.h"
#include "intake/LiveCaptureReader.h"
#include "support/FileContents.h"
#include "support/FileSizeLimit.h"
#include "support/TempFolder.h"
#include "viewer/ChannelCatalogue.h"

namespace skarna {
namespace {

using test::readWhole;

using test::FileSizeLimit;

// Reads a file by its path below the source tree, for captures and samples used as live input.
std::string source(const std::string& relativePath) { return readWhole(std::string(SKARNA_SOURCE_DIR) + "/" + relativePath); }

// Counts CR LF terminators; text after the last one is not counted, so a partly written line does
// not count as a line.
std::size_t lineCount(const std::string& text) {
    std::size_t lines = 0;
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++lines;
    return lines;
}

// After each frame the export gets the new record's line, and the file then
// holds the header and one line per beacon record stored, nothing waiting.
class GrowingExportOfFrames final : public LiveFrameListener {
public:
    GrowingExportOfFrames(DecoderSession& session, GrowingCsvExport& csv, std::string path)
        : session_(session), csv_(csv), path_(std::move(path)) {}
    // Runs once per decoded frame, so it checks that writeNewLines leaves nothing pending after
    // each frame.
    void frameDecoded(const LiveFrame&) override {
        csv_.writeNewLines(session_.core.store, session_.display.decimalSeparator);
        const std::size_t lines = lineCount(readWhole(path_));
        const auto stored = static_cast<std::size_t>(session_.core.store.count(ChannelGroup::Beacon));
        // The extra line is the header. Each frame whose file does not match adds one, and the
        // test expects zero over the whole pass.
        if (lines != stored + 1) ++linesMissing;
    }
    int linesMissing = 0;

private:
    DecoderSession& session_;
    GrowingCsvExport& csv_;
    std::string path_;
};

TEST(GrowingCsvExport, AtTheEndOfAPassTheFileIsTheExportOfTheSameRecords) {
    struct Case {
        const char* name;
        const char* capture;
        CaptureKind kind;
        char decimalSeparator;
        TextEncoding encoding;
    };
    const Case cases[] = {
        {"the gr-satellites capture", "tests/fixtures/grsat-pass.kss", CaptureKind::Kiss, '.', TextEncoding::Latin1},
        {"a pass with text messages and OBC parts, decimal comma", "samples/skarna-pass.kss", CaptureKind::Kiss, ',',
         TextEncoding::Latin1},
        {"a SatNOGS export read forward, as UTF-8", "samples/satnogs-pass.csv", CaptureKind::SatnogsCsv, '.',
         TextEncoding::Utf8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempFolder folder("skarna-growing-csv");
        const std::string capture = source(c.capture);
        ASSERT_FALSE(capture.empty());

        auto session = std::make_unique<DecoderSession>();
        applyCatalogue(session->view.panel);
        session->core.store.resetCounts();
        session->display.decimalSeparator = c.decimalSeparator;
        // The growing export opens its file at construction, and failed() reports at once if it
        // could not.
        GrowingCsvExport csv(folder.at("live.csv"), session->view.panel, c.encoding);
        ASSERT_FALSE(csv.failed()) << csv.failureReason();
        GrowingExportOfFrames frames(*session, csv, folder.at("live.csv"));
        LiveCaptureReader reader(session->core, c.kind, frames);
        // A fixed seed keeps the chunk lengths the same on each run. The lengths of 1 to 600 bytes
        // split frames across push calls, so the reader must join them.
        std::mt19937 random(1126);
        for (std::size_t at = 0; at < capture.size();) {
            const std::size_t length = std::uniform_int_distribution<std::size_t>(1, 600)(random);
            reader.push(std::string_view(capture).substr(at, length));
            at += length;
        }
        reader.finish();
        // close ends the live file before it is compared, and returns false if any write failed.
        ASSERT_TRUE(csv.close()) << csv.failureReason();

        // The same records are then written at once to whole.csv through the ordinary exporter,
        // with the same encoding and separator.
        ExportTarget target{"capture", {}, folder.at("whole.csv"), c.encoding, std::nullopt};
        ASSERT_TRUE(writeCsvExport(session->core.store, session->view.panel, c.decimalSeparator, target).written());
        // At least 51 beacon records make sure the pass really grew the file line by line.
        EXPECT_GT(session->core.store.count(ChannelGroup::Beacon), 50);
        EXPECT_EQ(frames.linesMissing, 0);
        EXPECT_EQ(csv.linesWritten(), session->core.store.count(ChannelGroup::Beacon));
        // The comparison is of whole files, so the header and the byte order of every line must
        // match the one-shot export.
        EXPECT_TRUE(readWhole(folder.at("live.csv")) == readWhole(folder.at("whole.csv")));
    }
}

TEST(GrowingCsvExport, AFileThatCannotBeWrittenSaysWhyAndStopsAtAWholeLine) {
    auto session = std::make_unique<DecoderSession>();
    applyCatalogue(session->view.panel);
    session->core.store.resetCounts();
    session->core.store.appendRecord(ChannelGroup::Beacon);

    GrowingCsvExport missingFolder("/nonexistent-folder/live.csv", session->view.panel, TextEncoding::Latin1);
    // A file that cannot be opened sets the reason at construction, and later writes add no lines.
    EXPECT_EQ(missingFolder.failureReason(), "No such file or directory");
    missingFolder.writeNewLines(session->core.store, '.');
    EXPECT_EQ(missingFolder.linesWritten(), 0);
    EXPECT_FALSE(missingFolder.close());

    // Opening /dev/full succeeds, but every write to it fails for lack of space, so the reason
    // appears only after writeNewLines.
    GrowingCsvExport fullDisk("/dev/full", session->view.panel, TextEncoding::Latin1);
    fullDisk.writeNewLines(session->core.store, '.');
    EXPECT_EQ(fullDisk.failureReason(), "No space left on device");
    EXPECT_EQ(fullDisk.linesWritten(), 0);
    EXPECT_FALSE(fullDisk.close());
}

TEST(GrowingCsvExport, AnEarlierFileIsReplacedByTheFirstRecordsLineAndNotBefore) {
    auto session = std::make_unique<DecoderSession>();
    applyCatalogue(session->view.panel);
    session->core.store.resetCounts();
    test::TempFolder folder("skarna-growing-csv");
    // The earlier file is longer than the header and one line, so any part of it left past the new
    // content would show in the comparison.
    const std::string earlier(100'000, 'x');  // longer than the header and a line
    std::ofstream(folder.at("live.csv"), std::ios::binary) << earlier;

    GrowingCsvExport csv(folder.at("live.csv"), session->view.panel, TextEncoding::Latin1);
    GrowingCsvExport fresh(folder.at("fresh.csv"), session->view.panel, TextEncoding::Latin1);
    // With no records stored, writeNewLines must leave the earlier file as it is.
    csv.writeNewLines(session->core.store, '.');
    EXPECT_EQ(readWhole(folder.at("live.csv")), earlier);
    session->core.store.appendRecord(ChannelGroup::Beacon);
    csv.writeNewLines(session->core.store, '.');
    fresh.writeNewLines(session->core.store, '.');
    ASSERT_TRUE(csv.close() && fresh.close());
    // Once a record is stored, the old content is gone entirely: the header and one record line,
    // equal to a fresh export.
    EXPECT_EQ(lineCount(readWhole(folder.at("live.csv"))), 2u);
    EXPECT_EQ(readWhole(folder.at("live.csv")), readWhole(folder.at("fresh.csv")));
}

TEST(GrowingCsvExport, AFullDiskLeavesTheFileEndingWithItsLastWholeLine) {
    auto session = std::make_unique<DecoderSession>();
    applyCatalogue(session->view.panel);
    session->core.store.resetCounts();
    for (int r = 0; r < 3; ++r) session->core.store.appendRecord(ChannelGroup::Beacon);
    test::TempFolder folder("skarna-growing-csv");

    GrowingCsvExport unlimited(folder.at("whole.csv"), session->view.panel, TextEncoding::Latin1);
    unlimited.writeNewLines(session->core.store, '.');
    ASSERT_TRUE(unlimited.close()) << unlimited.failureReason();
    const std::string whole = readWhole(folder.at("whole.csv"));
    // Where the header and each record's line end.
    std::vector<std::size_t> ends;
    // ends[0] is the end of the header and ends[1] to ends[3] are the ends of the three record
    // lines, so with 3 records there are 4 ends.
    for (std::size_t at = whole.find("\r\n"); at != std::string::npos; at = whole.find("\r\n", at + 2)) ends.push_back(at + 2);
    ASSERT_EQ(ends.size(), 4u);

    struct Case {
        const char* name;
        std::size_t room;  // the bytes the disk takes
        int records;       // the records the file then holds
        std::size_t kept;  // its bytes: those of the whole export up to there
    };
    // The room is the file size limit. In each case the file keeps only whole lines, and a header
    // that does not fit leaves it empty.
    const Case cases[] = {
        {"the disk full within the header", ends[0] / 2, 0, 0},
        {"the disk full within the third line", ends[2] + (ends[3] - ends[2]) / 2, 2, ends[2]},
        {"the disk full right after the second line", ends[2], 2, ends[2]},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.at("live.csv");
        std::string reason;
        int records = -1;
        {
            // The limit ends with this block, before the file is read back.
            const FileSizeLimit limit(c.room);
            GrowingCsvExport csv(path, session->view.panel, TextEncoding::Latin1);
            csv.writeNewLines(session->core.store, '.');
            EXPECT_FALSE(csv.close());
            reason = csv.failureReason();
            // linesWritten counts record lines only, so 0 when the header did not fit.
            records = csv.linesWritten();
        }
        EXPECT_EQ(reason, "File too large");
        EXPECT_EQ(records, c.records);
        const std::string file = readWhole(path);
        EXPECT_EQ(file.size(), c.kept);
        // What is kept must be a prefix of the whole export, cut at a line end.
        EXPECT_TRUE(whole.starts_with(file));
    }
}

}  // namespace
}  // namespace skarna
