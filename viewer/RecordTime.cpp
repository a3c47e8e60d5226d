#include "viewer/RecordTime.h"

#include <cmath>
#include <cstdint>

namespace skarna {
namespace {

// Days from 1970-01-01 to the civil date (proleptic Gregorian calendar).
std::int64_t daysFromCivil(std::int64_t year, unsigned month, unsigned day) {
    year -= month <= 2;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const auto yearOfEra = static_cast<unsigned>(year - era * 400);
    const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}

// The number of `count` digits at `at`, or -1 when a character there is no digit.
int digitsAt(std::string_view text, std::size_t at, std::size_t count) {
    if (text.size() < at + count) return -1;
    int value = 0;
    for (std::size_t k = at; k < at + count; ++k) {
        if (text[k] < '0' || text[k] > '9') return -1;
        value = value * 10 + (text[k] - '0');
    }
    return value;
}

}  // namespace

double recordTimeSeconds(std::string_view time) {
    if (time.size() < 19 || time[4] != '-' || time[7] != '-' || time[10] != ' ' || time[13] != ':' || time[16] != ':')
        return std::nan("");
    const int year = digitsAt(time, 0, 4), month = digitsAt(time, 5, 2), day = digitsAt(time, 8, 2);
    const int hour = digitsAt(time, 11, 2), minute = digitsAt(time, 14, 2), second = digitsAt(time, 17, 2);
    if (year < 0 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 || minute < 0 ||
        minute > 59 || second < 0 || second > 60)
        return std::nan("");
    double seconds = static_cast<double>(daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day))) * 86400.0 +
                     hour * 3600.0 + minute * 60.0 + second;
    const int millis = time.size() >= 23 && time[19] == '.' ? digitsAt(time, 20, 3) : -1;
    if (millis >= 0) seconds += millis / 1000.0;
    return seconds;
}

}  // namespace skarna
