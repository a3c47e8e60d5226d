/*
 * Builds the shared archive-test inputs: a SatNOGS export text made from timed frames, and an
 * archive opened in its own temporary folder whose refusal text is checked as empty.
 */
#include "ArchiveFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "archive/ReceptionTime.h"

namespace skarna::test {

std::string satnogsExport(const std::vector<TimedFrame>& frames, const std::string& station) {
    std::vector<TimedFrame> newestFirst = frames;
    // Newest first, as the export lists its lines; stable_sort keeps frames with the same time in
    // their given order.
    std::stable_sort(newestFirst.begin(), newestFirst.end(),
                     [](const TimedFrame& a, const TimedFrame& b) { return a.ms > b.ms; });
    std::string text;
    for (const TimedFrame& f : newestFirst) {
        // The first 19 characters are the time to the second, so a frame at T0 + 8'500 is
        // exported, and read back, as T0 + 8'000.
        text += receptionTimeText(f.ms).substr(0, 19) + "|" + hexText(f.frame) + "|| " + station + "\r\n";
    }
    return text;
}

std::unique_ptr<MissionArchive> ArchiveFolder::open(ArchiveAccess access) const {
    ArchiveOpening opening = MissionArchive::open(path(), access);
    // EXPECT rather than ASSERT: the test goes on and gets whatever archive pointer the opening
    // holds.
    EXPECT_EQ(opening.refusal, "");
    return std::move(opening.archive);
}

}  // namespace skarna::test
