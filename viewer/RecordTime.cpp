#include "viewer/RecordTime.h"

#include <cmath>
#include <cstdint>
#include <cstring>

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

// The two digits at `at` as a number, or -1 when either is no digit.
int twoDigits(std::string_view text, std::size_t at) {
    const unsigned high = static_cast<unsigned char>(text[at]) - unsigned{'0'};
    const unsigned low = static_cast<unsigned char>(text[at + 1]) - unsigned{'0'};
    return high <= 9 && low <= 9 ? static_cast<int>(high * 10 + low) : -1;
}

// The date part: seconds from 1970-01-01 to its midnight, or NaN when it is no date.
double dateSeconds(std::string_view time) {
    const int century = twoDigits(time, 0), yearOfCentury = twoDigits(time, 2);
    const int month = twoDigits(time, 5), day = twoDigits(time, 8);
    if (time[4] != '-' || time[7] != '-' || century < 0 || yearOfCentury < 0 || month < 1 || month > 12 || day < 1 ||
        day > 31)
        return std::nan("");
    const int year = century * 100 + yearOfCentury;
    return static_cast<double>(daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day))) * 86400.0;
}

// The time after the date (from character 10 on), in seconds, or NaN when it is no time.
double timeOfDaySeconds(std::string_view time) {
    const int hour = twoDigits(time, 11), minute = twoDigits(time, 14), second = twoDigits(time, 17);
    if (time[10] != ' ' || time[13] != ':' || time[16] != ':' || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
        second < 0 || second > 60)
        return std::nan("");
    double seconds = hour * 3600.0 + minute * 60.0 + second;
    if (time.size() >= 23 && time[19] == '.') {
        const int tenths = twoDigits(time, 20);
        const unsigned thousandths = static_cast<unsigned char>(time[22]) - unsigned{'0'};
        if (tenths >= 0 && thousandths <= 9) seconds += (tenths * 10 + static_cast<int>(thousandths)) / 1000.0;
    }
    return seconds;
}

constexpr std::size_t DATE_LENGTH = 10;
constexpr std::size_t SHORTEST_TIME = 19;

}  // namespace

double recordTimeSeconds(std::string_view time) {
    if (time.size() < SHORTEST_TIME) return std::nan("");
    return dateSeconds(time) + timeOfDaySeconds(time);
}

double RecordTimeReader::secondsOf(std::string_view time) {
    if (time.size() < SHORTEST_TIME) return std::nan("");
    if (!dateKnown_ || std::memcmp(date_, time.data(), DATE_LENGTH) != 0) {
        const double seconds = dateSeconds(time);
        if (std::isnan(seconds)) return seconds;
        std::memcpy(date_, time.data(), DATE_LENGTH);
        dateSeconds_ = seconds;
        dateKnown_ = true;
    }
    return dateSeconds_ + timeOfDaySeconds(time);
}

}  // namespace skarna
