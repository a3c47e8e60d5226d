#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "ArchiveFixtures.h"
#include "archive/ArchiveImport.h"
#include "archive/FrameHash.h"
#include "archive/ReceptionTime.h"
#include "archive/SqliteConnection.h"
#include "intake/KissTimeText.h"

namespace skarna {
namespace {

using test::numberedFrame;
using test::PASS_START_MS;
using test::TimedFrame;

const std::int64_t T0 = PASS_START_MS;

class ArchiveImport : public ::testing::Test {
protected:
    ImportSummary import(const std::string& name, const std::string& bytes, CaptureKind kind) {
        const std::string path = where.folder().put(name, bytes);
        return importCaptureFile(*writer, path, kind);
    }
    std::vector<ArchivedFrame> allFrames() { return reader->frames({}, 1000, PeriodEndKept::Oldest); }

    test::ArchiveFolder where;
    std::unique_ptr<MissionArchive> archive = where.open();
    std::unique_ptr<ArchiveWriter> writer = std::make_unique<ArchiveWriter>(*archive);
    std::unique_ptr<ArchiveReader> reader = std::make_unique<ArchiveReader>(*archive);
};

TEST_F(ArchiveImport, SameFramesFromKissAndSatnogsAreStoredOnceWithEveryReception) {
    // The KISS station heard frames 1 to 3; a SatNOGS station heard 2 to 4, its clock 1.5 s behind.
    const ImportSummary kiss = import("pass.kss",
                                      test::kissCapture({{T0, numberedFrame(1)},
                                                         {T0 + 10'000, numberedFrame(2)},
                                                         {T0 + 20'000, numberedFrame(3)}}),
                                      CaptureKind::Kiss);
    const ImportSummary csv = import("satnogs.csv",
                                     test::satnogsExport({{T0 + 8'500, numberedFrame(2)},
                                                          {T0 + 21'500, numberedFrame(3)},
                                                          {T0 + 30'000, numberedFrame(4)}},
                                                         "Lindvik VHF"),
                                     CaptureKind::SatnogsCsv);

    EXPECT_EQ(kiss.failure, "");
    EXPECT_EQ(kiss.frames, 3);
    EXPECT_EQ(kiss.newFrames, 3);
    EXPECT_EQ(kiss.alreadyArchived, 0);
    EXPECT_EQ(csv.frames, 3);
    EXPECT_EQ(csv.newFrames, 1);
    EXPECT_EQ(csv.alreadyArchived, 2);
    EXPECT_EQ(csv.newReceptions, 3);

    const auto frames = allFrames();
    ASSERT_EQ(frames.size(), 4u);
    // Frame 2's earliest reception is the SatNOGS one (to the second: 8 s); frame 3 keeps the KISS one.
    EXPECT_EQ(test::bytesOf(frames[0]), numberedFrame(1).text());
    EXPECT_EQ(frames[1].firstMs, T0 + 8'000);
    EXPECT_EQ(test::bytesOf(frames[1]), numberedFrame(2).text());
    EXPECT_EQ(frames[2].firstMs, T0 + 20'000);
    EXPECT_EQ(frames[3].firstMs, T0 + 30'000);

    const auto receptions = reader->receptionsOf(frames[1].id);
    ASSERT_EQ(receptions.size(), 2u);
    EXPECT_EQ(receptions[0].timeMs, T0 + 8'000);
    EXPECT_EQ(receptions[0].source, "satnogs.csv");
    EXPECT_EQ(receptions[0].station, "Lindvik VHF");
    EXPECT_EQ(receptions[1].timeMs, T0 + 10'000);
    EXPECT_EQ(receptions[1].source, "pass.kss");
    EXPECT_EQ(receptions[1].station, "");
    EXPECT_EQ(reader->overview().receptions, 6);
}

TEST_F(ArchiveImport, ImportingAFileAgainAddsNothingFromAnyFolder) {
    const std::string capture = test::kissCapture({{T0, numberedFrame(1)}, {T0 + 1000, numberedFrame(2)}});
    import("pass.kss", capture, CaptureKind::Kiss);
    const ArchiveOverview before = reader->overview();

    const ImportSummary again = import("pass.kss", capture, CaptureKind::Kiss);
    std::filesystem::create_directory(where.folder().at("copy"));
    const ImportSummary copy = import("copy/pass.kss", capture, CaptureKind::Kiss);

    for (const ImportSummary* summary : {&again, &copy}) {
        EXPECT_EQ(summary->frames, 2);
        EXPECT_EQ(summary->newFrames, 0);
        EXPECT_EQ(summary->alreadyArchived, 2);
        EXPECT_EQ(summary->newReceptions, 0);
    }
    const ArchiveOverview after = reader->overview();
    EXPECT_EQ(after.frames, before.frames);
    EXPECT_EQ(after.receptions, before.receptions);
}

TEST_F(ArchiveImport, RepeatedFrameInOneFileIsOneFrameWithTwoReceptions) {
    const ImportSummary summary = import(
        "pass.kss", test::kissCapture({{T0 + 5000, numberedFrame(1)}, {T0, numberedFrame(1)}}), CaptureKind::Kiss);
    EXPECT_EQ(summary.newFrames, 1);
    EXPECT_EQ(summary.alreadyArchived, 1);
    const auto frames = allFrames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].firstMs, T0);  // the earlier reception, though it came second
    EXPECT_EQ(reader->receptionsOf(frames[0].id).size(), 2u);
}

// Whole batches in which new frames mix with frames held already (heard
// later, heard earlier) and with repeats from earlier in the same file, some
// in the same millisecond: each frame is filed once, each reception once, and
// the earliest reception gives the frame's time.
TEST_F(ArchiveImport, FullBatchesMixingNewHeldAndRepeatedFramesKeepEveryReceptionOnce) {
    constexpr int HELD = 70;
    std::vector<TimedFrame> first;
    for (int n = 1; n <= HELD; ++n) first.push_back({T0 + n * 1000, numberedFrame(n)});
    import("first.kss", test::kissCapture(first), CaptureKind::Kiss);

    // What the archive must hold afterwards: frame number -> its receptions.
    std::map<int, std::set<std::pair<std::int64_t, std::string>>> expected;
    for (int n = 1; n <= HELD; ++n) expected[n].insert({T0 + n * 1000, "first.kss"});
    const auto model = [&](int number, std::int64_t ms) { return expected[number].insert({ms, "second.kss"}).second; };

    std::vector<TimedFrame> second;
    std::vector<std::pair<int, std::int64_t>> newHere;
    long long newReceptions = 0;
    const int lines = 3 * static_cast<int>(ArchiveWriter::BATCH_SIZE) + 5;
    for (int i = 0; i < lines; ++i) {
        int number = 0;
        std::int64_t ms = 0;
        switch (i % 4) {
            case 0:  // new
                number = 1000 + i;
                ms = T0 + 100'000 + i;
                newHere.push_back({number, ms});
                break;
            case 1:  // held, heard later
                number = i % HELD + 1;
                ms = T0 + 500'000 + i;
                break;
            case 2:  // held, heard before anyone else
                number = i % HELD + 1;
                ms = T0 - i;
                break;
            default:  // new earlier in this file: the same reception again, or a later one
                number = newHere.back().first;
                ms = newHere.back().second + (i % 8 == 3 ? 0 : 7);
                break;
        }
        second.push_back({ms, numberedFrame(number)});
        newReceptions += model(number, ms) ? 1 : 0;
    }
    const ImportSummary summary = import("second.kss", test::kissCapture(second), CaptureKind::Kiss);
    EXPECT_EQ(summary.failure, "");
    EXPECT_EQ(summary.frames, lines);
    EXPECT_EQ(summary.newFrames, static_cast<long long>(newHere.size()));
    EXPECT_EQ(summary.alreadyArchived, lines - static_cast<long long>(newHere.size()));
    EXPECT_EQ(summary.newReceptions, newReceptions);

    const auto frames = allFrames();
    ASSERT_EQ(frames.size(), expected.size());
    long long receptions = 0;
    for (const ArchivedFrame& frame : frames) {
        const int number = frame.bytes[17] | frame.bytes[18] << 8;  // numberedFrame's positions 18 and 19
        const auto& heard = expected.at(number);
        receptions += static_cast<long long>(heard.size());
        EXPECT_EQ(frame.firstMs, heard.begin()->first) << "frame " << number;
        std::set<std::pair<std::int64_t, std::string>> read;
        for (const Reception& r : reader->receptionsOf(frame.id)) read.insert({r.timeMs, r.source});
        EXPECT_EQ(read, heard) << "frame " << number;
    }
    EXPECT_EQ(reader->overview().receptions, receptions);
}

TEST_F(ArchiveImport, FramesWithoutATimeAreCountedAndNotArchived) {
    // A frame before the capture's first time frame, and an export line whose time is damaged.
    const ImportSummary kiss = import("pass.kss",
                                      test::kissTelemetryFrame(numberedFrame(1)) +
                                          test::kissCapture({{T0, numberedFrame(2)}}),
                                      CaptureKind::Kiss);
    const ImportSummary csv = import(
        "bad.csv", "2026-13-29 09:41:00|" + test::hexText(numberedFrame(3)) + "|| Lindvik VHF\r\n", CaptureKind::SatnogsCsv);

    EXPECT_EQ(kiss.withoutTime, 1);
    EXPECT_EQ(kiss.frames, 1);
    EXPECT_EQ(csv.withoutTime, 1);
    EXPECT_EQ(csv.frames, 0);
    EXPECT_EQ(allFrames().size(), 1u);
}

TEST_F(ArchiveImport, FramesSharingAHashAreToldApartByTheirBytes) {
    // Another frame already filed under frame 1's hash, as a collision would leave it.
    const auto other = numberedFrame(99).bytes;
    const auto one = numberedFrame(1).bytes;
    SqliteStatement insert(archive->db(), "INSERT INTO frame (hash, first_ms, bytes) VALUES (?, ?, ?)");
    insert.bind(1, frameHash(one)).bind(2, T0).bindBlob(3, other);
    insert.step();

    const ImportSummary summary = import("pass.kss", test::kissCapture({{T0, numberedFrame(1)}}), CaptureKind::Kiss);
    EXPECT_EQ(summary.newFrames, 1);
    const auto frames = allFrames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(test::bytesOf(frames[0]), numberedFrame(99).text());
    EXPECT_EQ(test::bytesOf(frames[1]), numberedFrame(1).text());
}

TEST_F(ArchiveImport, UnreadableCaptureAddsNothingAndSaysWhy) {
    const ImportSummary summary = importCaptureFile(*writer, where.folder().at("missing.kss"), CaptureKind::Kiss);
    EXPECT_FALSE(summary.read.opened());
    EXPECT_EQ(summary.frames, 0);
    EXPECT_EQ(reader->overview().frames, 0);
}

TEST(ReceptionTime, TimeTextsOfTheCapturesAreReadAsUtcMilliseconds) {
    const struct {
        const char* text;
        std::optional<std::int64_t> ms;
    } cases[] = {
        {"2020-11-26 18:31:56.007 UTC", 1'606'415'516'007},  // numeric KISS time frame
        {"2026-11-29 09:41:00", PASS_START_MS},                // SatNOGS export
        {"2026-11-29T09:41:00Z", PASS_START_MS},
        {"2026-11-29 09:41:00.5", PASS_START_MS + 500},
        {"2026-11-29 09:41:00.123456 UTC", PASS_START_MS + 123},  // digits past the millisecond dropped
        {"1970-01-01 00:00:00.000 UTC", 0},
        {"2000-02-29 00:00:00", 951'782'400'000},  // leap day of a century leap year
        {"12026-01-01 00:00:00.000 UTC", 317'336'745'600'000},  // years past 9999 keep their digits
        {"1900-02-29 00:00:00", std::nullopt},   // no leap day in 1900
        {"2026-11-31 09:41:00", std::nullopt},
        {"2026-11-29 24:00:00", std::nullopt},
        {"2026-11-29 09:41", std::nullopt},
        {"2026-11-29 09:41:00.", std::nullopt},
        {"2026-11-29 09:41:00 CET", std::nullopt},
        {"\x09" "abcdefghijklmnopqrstuvwUTC", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(receptionMillis(c.text), c.ms) << c.text;
    // The text a record is stamped with reads back as the same time.
    EXPECT_EQ(receptionMillis(receptionTimeText(1'606'415'516'007)), 1'606'415'516'007);
}

// A numeric time frame's milliseconds are taken without their text, and give
// what its text would: the same time, or none from year 1000000 on.
TEST(ReceptionTime, NumericTimeFrameGivesWhatItsTextWould) {
    constexpr std::uint64_t YEAR_1000000 = 31'494'784'780'800'000;
    for (const std::uint64_t ms : {std::uint64_t{0}, std::uint64_t{1'606'415'516'007}, YEAR_1000000 - 1, YEAR_1000000,
                                   std::uint64_t{1} << 63, ~std::uint64_t{0}}) {
        EXPECT_EQ(receptionMillis(ms), receptionMillis(kissTimeText(ms))) << ms;
    }
    EXPECT_EQ(receptionMillis(YEAR_1000000 - 1), static_cast<std::int64_t>(YEAR_1000000 - 1));
    EXPECT_EQ(receptionMillis(YEAR_1000000), std::nullopt);
}

}  // namespace
}  // namespace skarna
