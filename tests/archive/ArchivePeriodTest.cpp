/*
 * Checks how a time text becomes the first or last millisecond of the unit it names, and how the
 * reader picks frames by period. Both ends of a period are included. A capped selection keeps
 * either its oldest or its newest frames but always lists them oldest first, with frames of the
 * same time in the order they were archived. The last pass is the run of frames that ends at a gap
 * of more than ten minutes.
 */
#include <gtest/gtest.h>

#include "ArchiveFixtures.h"

namespace skarna {
namespace {

using test::numberedFrame;
using test::PASS_START_MS;

// A minute in milliseconds, the unit of every time here.
constexpr std::int64_t MINUTE = 60'000;

TEST(PeriodBound, TimeNamedToAUnitStandsForAllOfIt) {
    // Going back 9 h 41 min from the pass start reaches midnight of its day.
    const std::int64_t day = PASS_START_MS - (9 * 60 + 41) * MINUTE;  // 2026-11-29 00:00:00
    const struct {
        const char* text;
        std::optional<std::int64_t> from;
        std::optional<std::int64_t> to;
    } cases[] = {
        {"2026-11-29", day, day + DAY_MS - 1},
        {"2026-11-29 09", day + 9 * 60 * MINUTE, day + 10 * 60 * MINUTE - 1},
        {"2026-11-29 09:41", PASS_START_MS, PASS_START_MS + MINUTE - 1},
        {"2026-11-29T09:41:00Z", PASS_START_MS, PASS_START_MS + 999},
        {"2026-11-29 09:41:00 UTC", PASS_START_MS, PASS_START_MS + 999},
        {"2026-11-29 09:41:00.5", PASS_START_MS + 500, PASS_START_MS + 599},
        {"2026-11-29 09:41:00.250", PASS_START_MS + 250, PASS_START_MS + 250},
        {"2026-02-29", std::nullopt, std::nullopt},
        {"yesterday", std::nullopt, std::nullopt},
        {"2026-11-29 9:41", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
    };
    // From is the first millisecond the text names and To the last: "09:41:00.5" names a tenth of
    // a second, so it gives +500 to +599, while three decimals give a single millisecond.
    for (const auto& c : cases) {
        EXPECT_EQ(periodBound(c.text, PeriodEnd::From), c.from) << c.text;
        EXPECT_EQ(periodBound(c.text, PeriodEnd::To), c.to) << c.text;
    }
}

class ArchivePeriods : public ::testing::Test {
protected:
    // Frames at the given offsets from the start of the pass, numbered in order.
    void archiveAt(std::initializer_list<std::int64_t> offsets) {
        ArchiveWriter writer(*archive);
        int n = 0;
        // Frame n is the n-th offset, so frames of the same time can be told apart by their bytes.
        for (const std::int64_t offset : offsets) writer.addFrame(numberedFrame(++n).bytes, PASS_START_MS + offset, "pass.kss", "");
        writer.commit();
    }
    std::vector<std::int64_t> timesIn(const ArchivePeriod& period, std::size_t limit = 100,
                                      PeriodEndKept kept = PeriodEndKept::Oldest) {
        std::vector<std::int64_t> times;
        // Offsets from the pass start, so expectations stay short.
        for (const ArchivedFrame& frame : reader->frames(period, limit, kept)) times.push_back(frame.firstMs - PASS_START_MS);
        return times;
    }

    test::ArchiveFolder where;
    std::unique_ptr<MissionArchive> archive = where.open();
    std::unique_ptr<ArchiveReader> reader = std::make_unique<ArchiveReader>(*archive);
};

TEST_F(ArchivePeriods, BothEndsOfAPeriodBelongToIt) {
    archiveAt({999, 1000, 2000, 2001});
    const ArchivePeriod period{PASS_START_MS + 1000, PASS_START_MS + 2000};
    EXPECT_EQ(timesIn(period), (std::vector<std::int64_t>{1000, 2000}));
    EXPECT_EQ(reader->countFrames(period), 2);
    // A period lying between two frames holds none.
    EXPECT_EQ(timesIn({PASS_START_MS + 1001, PASS_START_MS + 1999}), std::vector<std::int64_t>{});
    // An empty period has no bounds and takes every frame.
    EXPECT_EQ(timesIn({}), (std::vector<std::int64_t>{999, 1000, 2000, 2001}));
}

TEST_F(ArchivePeriods, LongPeriodGivesItsOldestOrNewestFramesOldestFirst) {
    archiveAt({30, 10, 20, 40, 20});  // two frames at 20 ms: the one archived first comes first
    EXPECT_EQ(timesIn({}, 3, PeriodEndKept::Oldest), (std::vector<std::int64_t>{10, 20, 20}));
    // Newest keeps the last three times, 20, 30 and 40, yet lists them oldest first like Oldest
    // does.
    EXPECT_EQ(timesIn({}, 3, PeriodEndKept::Newest), (std::vector<std::int64_t>{20, 30, 40}));
    // The frames at 20 ms are the third and the fifth offsets, so they are frames 3 and 5.
    const auto tied = reader->frames({PASS_START_MS + 20, PASS_START_MS + 20}, 10, PeriodEndKept::Oldest);
    ASSERT_EQ(tied.size(), 2u);
    EXPECT_EQ(test::bytesOf(tied[0]), numberedFrame(3).text());
    EXPECT_EQ(test::bytesOf(tied[1]), numberedFrame(5).text());
}

TEST_F(ArchivePeriods, LastPassEndsAtAGapOfMoreThanTenMinutes) {
    // An archive without frames has neither a last pass nor a last span.
    EXPECT_TRUE(reader->lastPass().empty());
    EXPECT_TRUE(reader->lastSpan(DAY_MS).empty());
    // An earlier pass; then a gap of 10 min + 1 ms; then frames exactly 10 min apart, which stay one pass.
    archiveAt({0, 5 * MINUTE, 15 * MINUTE + 1, 20 * MINUTE + 1, 30 * MINUTE + 1});
    // From 5 min to 15 min + 1 ms is a gap of 10 min + 1 ms, so the last pass starts at 15 min + 1
    // ms.
    EXPECT_EQ(reader->lastPass(), (ArchivePeriod{PASS_START_MS + 15 * MINUTE + 1, PASS_START_MS + 30 * MINUTE + 1}));
    // The span ends at the newest frame and holds DAY_MS milliseconds with both ends included, so
    // it starts DAY_MS - 1 ms before that frame.
    EXPECT_EQ(reader->lastSpan(DAY_MS), (ArchivePeriod{PASS_START_MS + 30 * MINUTE + 2 - DAY_MS, PASS_START_MS + 30 * MINUTE + 1}));
    // Ending at 30 min + 1 ms, this span starts at 1 ms and leaves out only the frame at 0, which
    // leaves 4 frames.
    EXPECT_EQ(reader->countFrames(reader->lastSpan(30 * MINUTE + 1)), 4);
}

}  // namespace
}  // namespace skarna
