// A record's time text as seconds since 1970, checked against the C library's
// timegm for dates across leap years and centuries, and refused where the
// text is not such a time; the same for the reader of many times in turn.
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <string>

#include "viewer/RecordTime.h"

namespace skarna {
namespace {

double timegmOf(int year, int month, int day, int hour, int minute, int second) {
    std::tm fields{};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    return static_cast<double>(timegm(&fields));
}

TEST(RecordTime, DatesAndTimesGiveTheSecondsTimegmGives) {
    const struct {
        const char* text;
        int year, month, day, hour, minute, second;
        double millis;
    } cases[] = {
        {"1970-01-01 00:00:00", 1970, 1, 1, 0, 0, 0, 0},
        {"2020-11-26 10:00:01", 2020, 11, 26, 10, 0, 1, 0},
        {"2000-02-29 23:59:59", 2000, 2, 29, 23, 59, 59, 0},
        {"2100-03-01 12:30:45", 2100, 3, 1, 12, 30, 45, 0},
        {"1969-12-31 23:59:59", 1969, 12, 31, 23, 59, 59, 0},
        {"2022-11-23 13:45:09.007 UTC", 2022, 11, 23, 13, 45, 9, 7},
        {"2026-12-31 23:59:60.999 UTC", 2026, 12, 31, 23, 59, 60, 999},
        // Milliseconds count only as three digits after a point.
        {"2022-11-23 13:45:09.0x7 UTC", 2022, 11, 23, 13, 45, 9, 0},
        {"2022-11-23 13:45:09 UTC", 2022, 11, 23, 13, 45, 9, 0},
    };
    // The reader of many times keeps the last valid date: it reads them in
    // turn, each after a time of the same date and after one of another.
    RecordTimeReader reader;
    for (const auto& c : cases) {
        const double expected = timegmOf(c.year, c.month, c.day, c.hour, c.minute, c.second) + c.millis / 1000.0;
        EXPECT_DOUBLE_EQ(recordTimeSeconds(c.text), expected) << c.text;
        EXPECT_DOUBLE_EQ(reader.secondsOf(c.text), expected) << c.text;
        EXPECT_DOUBLE_EQ(reader.secondsOf(c.text), expected) << c.text << ", read again";
    }
}

TEST(RecordTime, TextsThatAreNoSuchTimeGiveNaN) {
    for (const std::string text : {"", "2020-11-26 10:00:0", "2020-11-26T10:00:01", "2020/11/26 10:00:01",
                                   "2020-13-26 10:00:01", "2020-00-26 10:00:01", "2020-11-32 10:00:01",
                                   "2020-11-00 10:00:01", "2020-11-26 24:00:01", "2020-11-26 10:60:01",
                                   "2020-11-26 10:00:61", "20x0-11-26 10:00:01", "2020-1 -26 10:00:01",
                                   "-020-11-26 10:00:01", "26.11.2020 10:00:01", "old"}) {
        EXPECT_TRUE(std::isnan(recordTimeSeconds(text))) << text;
        // A known date does not make a bad time after it good.
        RecordTimeReader reader;
        reader.secondsOf("2020-11-26 09:00:00");
        EXPECT_TRUE(std::isnan(reader.secondsOf(text))) << text;
    }
}

}  // namespace
}  // namespace skarna
