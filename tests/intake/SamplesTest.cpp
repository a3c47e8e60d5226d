// The sample captures in samples/ read with the real readers and decoders: they
// must decode as a user would expect a pass to look.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "decode/TelemetryCore.h"
#include "decode/SubsystemDecoders.h"
#include "intake/CaptureFile.h"

namespace skarna {
namespace {

// One committed capture file and the figures it must decode to; every test below loads each entry
// afresh and checks it against these.
struct Sample {
    const char* file;
    // Record counts as make_samples reports them for the committed files.
    int beacons;
    int eps;
    int obc;
    // Every later beacon time must be longer-or-equal in sort order and of exactly this text's
    // length, so this also fixes the width of the times.
    const char* firstTime;  // the time of the earliest frame
};

const Sample SAMPLES[] = {
    {"skarna-pass.kss", 172, 70, 71, "2026-11-26 18:24:34.097 UTC"},
    {"satnogs-pass.csv", 138, 58, 55, "2026-11-29 09:41:20"},
};

// Builds a fresh core for each test. Counts are reset and decoders registered before anything is
// read, so the counts reflect this file alone and its frames are decoded rather than only
// buffered. The reader is chosen by the kind derived from the path.
std::unique_ptr<TelemetryCore> load(const Sample& sample) {
    auto core = std::make_unique<TelemetryCore>();
    core->store.resetCounts();
    registerSubsystemDecoders(*core);
    const std::string path = std::string(SKARNA_SOURCE_DIR) + "/samples/" + sample.file;
    readCaptureFile(path, captureKindOf(path), *core);
    return core;
}

// Store records are numbered from 1 to this count, which is why every loop below runs n from 1 to
// it inclusive.
int countOf(const TelemetryCore& core, ChannelGroup group) { return core.store.count(group); }

TEST(Samples, DecodeIntoTheirRecords) {
    for (const Sample& sample : SAMPLES) {
        SCOPED_TRACE(sample.file);
        const auto core = load(sample);
        const TelemetryStore& store = core->store;
        // ASSERT rather than EXPECT, because the loop below indexes beacon records up to
        // sample.beacons and must not run past what was stored.
        ASSERT_EQ(countOf(*core, ChannelGroup::Beacon), sample.beacons);
        EXPECT_EQ(countOf(*core, ChannelGroup::Eps), sample.eps);
        EXPECT_EQ(countOf(*core, ChannelGroup::Obc), sample.obc);

        int epsFrames = 0, obcFrames = 0, otherFrames = 0;
        // Channel 15 of each beacon record holds the frame's data type. Frames of type 254 are
        // compared with the EPS record count, and type-128 frames with the OBC count. Any type
        // other than 254, 128 or 3 counts as other.
        for (int n = 1; n <= sample.beacons; ++n) {
            const double dataType = store.beaconAt(n).values[15];
            if (dataType == 254) ++epsFrames;
            if (dataType == 128) ++obcFrames;
            if (dataType != 254 && dataType != 128 && dataType != 3) ++otherFrames;
        }
        // Every EPS frame decodes to its last channel (no thermistor reading of 0).
        EXPECT_EQ(epsFrames, sample.eps);
        // Checked per record, and streamed with n, so a failure names the record whose channel 70
        // was left unwritten.
        for (int n = 1; n <= sample.eps; ++n) EXPECT_TRUE(store.epsAt(n).values.wasWritten(70)) << n;
        // The later parts of long OBC messages arrive and are passed over.
        EXPECT_GT(obcFrames, sample.obc);
        // At least one frame of another data type is expected, so each pass also exercises frames
        // that go to neither record group.
        EXPECT_GE(otherFrames, 1);
    }
}

TEST(Samples, TimesRiseThroughThePass) {
    for (const Sample& sample : SAMPLES) {
        SCOPED_TRACE(sample.file);
        const auto core = load(sample);
        const TelemetryStore& store = core->store;
        ASSERT_GT(countOf(*core, ChannelGroup::Beacon), 0);
        // The store is in time order even though the CSV export is read from its last line to its
        // first, so record 1 must carry the earliest time.
        EXPECT_EQ(store.beaconAt(1).time, sample.firstTime);
        const std::size_t timeLength = std::string(sample.firstTime).size();
        for (int n = 2; n <= countOf(*core, ChannelGroup::Beacon); ++n) {
            // The fixed-width time texts sort as the times do.
            EXPECT_LT(store.beaconAt(n - 1).time, store.beaconAt(n).time) << n;
            // Lexical order matches time order only when all texts share one width, so each time
            // must be exactly as long as firstTime.
            EXPECT_EQ(store.beaconAt(n).time.size(), timeLength) << store.beaconAt(n).time;
        }
        for (int n = 2; n <= countOf(*core, ChannelGroup::Obc); ++n) {
            // Channel 71 must rise strictly from one OBC record to the next, so no message ID
            // repeats or goes backwards.
            EXPECT_LT(store.obcAt(n - 1).values[71], store.obcAt(n).values[71]) << "message IDs, record " << n;
        }
    }
}

TEST(Samples, BeaconAndPowerValuesArePhysical) {
    for (const Sample& sample : SAMPLES) {
        SCOPED_TRACE(sample.file);
        const auto core = load(sample);
        const TelemetryStore& store = core->store;
        for (int n = 1; n <= countOf(*core, ChannelGroup::Beacon); ++n) {
            const auto& v = store.beaconAt(n).values;
            EXPECT_EQ(v[0], 1);
            EXPECT_TRUE(v.wasWritten(5)) << "a TX PA supply code outside the table, record " << n;
            EXPECT_GT(v[4], 0);
            EXPECT_LT(v[4], 60);
            EXPECT_GT(v[7], 7.0);
            EXPECT_LT(v[7], 8.4);
            if (n > 1) {
                // Channel 1 must rise strictly from each record to the next, so no beacon is
                // stored twice or out of order.
                EXPECT_GT(v[1], store.beaconAt(n - 1).values[1]) << "operational time, record " << n;
            }
        }

        int sunlit = 0, eclipse = 0;
        for (int n = 1; n <= countOf(*core, ChannelGroup::Eps); ++n) {
            const auto& v = store.epsAt(n).values;
            EXPECT_GT(v[23], 7.0);
            EXPECT_LT(v[23], 8.4);
            for (const int battery : {45, 46}) {
                EXPECT_GT(v[battery], 0);
                EXPECT_LT(v[battery], 35);
            }
            double panels = 0;
            // Sums the five channels 31 through 35 into one total.
            for (int side = 31; side <= 35; ++side) panels += v[side];
            // The solar array's voltage and the panels' currents agree on the light.
            if (v[30] > 4) {
                ++sunlit;
                EXPECT_GT(panels, 20) << n;
            } else {
                ++eclipse;
                EXPECT_LT(v[30], 0.5) << n;
                EXPECT_LT(panels, 10) << n;
            }
        }
        // Each pass crosses the edge of the Earth's shadow.
        EXPECT_GT(sunlit, 5);
        EXPECT_GT(eclipse, 5);
    }
}

TEST(Samples, ObcBlocksCoverEverySectionAndFollowTheOrbit) {
    // Presence of a section is judged by one channel that only it writes, not by the listing text.
    struct Section {
        const char* name;
        int channel;  // a channel that only this section writes
    };
    const Section sections[] = {{"RESERVED_FIELDS", 76}, {"INNER_IMU", 84}, {"EXT_IMU", 92},
                                {"EXT_ADC", 103},        {"TIME", 110},     {"IR_SENSOR", 112},
                                {"GNSS_TIME", 118},      {"GNSS_NAV", 119}};
    for (const Sample& sample : SAMPLES) {
        SCOPED_TRACE(sample.file);
        const auto core = load(sample);
        const TelemetryStore& store = core->store;
        const int records = countOf(*core, ChannelGroup::Obc);
        for (const Section& section : sections) {
            int present = 0;
            // A bool adds as 0 or 1, so present counts the records that carry this section.
            for (int n = 1; n <= records; ++n) present += store.obcAt(n).values.wasWritten(section.channel);
            EXPECT_GT(present, 0) << section.name;
        }
        int epsLong = 0;
        // Counts listing lines whose text ends with the section name, so the EPS_LONG section is
        // checked by name, not by a channel.
        for (const std::string& line : core->sectionListing.lines) epsLong += line.ends_with("EPS_LONG");
        EXPECT_GT(epsLong, 0);

        for (int n = 1; n <= records; ++n) {
            const ObcRecord& r = store.obcAt(n);
            const auto& v = r.values;
            if (v.wasWritten(84)) {
                // The three-argument std::hypot gives the vector length. The magnitude of channels
                // 85–87 must lie between 15 and 60. That of 88–90 must stay below 10.
                const double field = std::hypot(v[85], v[86], v[87]);
                EXPECT_GT(field, 15) << n;
                EXPECT_LT(field, 60) << n;
                EXPECT_LT(std::hypot(v[88], v[89], v[90]), 10) << "deg/s, record " << n;
            }
            if (v.wasWritten(119)) {
                EXPECT_LE(std::abs(v[119]), 90) << n;
                EXPECT_LE(std::abs(v[120]), 180) << n;
                EXPECT_GT(v[121], 450e3) << n;
                EXPECT_LT(v[121], 550e3) << n;
                EXPECT_GT(v[122], 7500) << n;
                EXPECT_LT(v[122], 7700) << n;
                // Any record with a GNSS_NAV block must also carry exactly 24 entries in
                // channelBits.
                EXPECT_EQ(r.channelBits.size(), 24u);
            }
            if (v.wasWritten(118)) {
                // The fix's date is the pass's own: "DD_MM_YY hh_mm_ss (UTC)".
                const std::string date = std::string(sample.firstTime);
                // Rebuilds DD_MM_YY from the ISO-style first time. Characters 8–9 are the day, 5–6
                // the month and 2–3 the two-digit year, so a time beginning YYYY-MM-DD gives
                // DD_MM_YY.
                const std::string expected = date.substr(8, 2) + "_" + date.substr(5, 2) + "_" + date.substr(2, 2);
                EXPECT_EQ(r.gnssTime.substr(0, 8), expected) << r.gnssTime;
            }
        }
    }
}

TEST(Samples, CarryPrintableTextMessages) {
    for (const Sample& sample : SAMPLES) {
        SCOPED_TRACE(sample.file);
        const auto core = load(sample);
        int messages = 0;
        for (int n = 1; n <= countOf(*core, ChannelGroup::Beacon); ++n) {
            const BeaconRecord& r = core->store.beaconAt(n);
            if (!r.messageWritten) continue;
            ++messages;
            EXPECT_FALSE(r.message.empty());
            for (const char c : r.message) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << r.message;
        }
        EXPECT_GT(messages, 0);
    }
}

}  // namespace
}  // namespace skarna
