/*
 * Turns a count of milliseconds since 1970 into the time text "YYYY-MM-DD HH:MM:SS.mmm UTC". The
 * count is split into whole days, which civilFromDays turns into a calendar date, and the
 * milliseconds within the day, which give the time of day. Each writer fills characters at `out`
 * and returns the position after them, so writeKissTimeText can pass the date's end straight on to
 * the time-of-day writer.
 */
#include "intake/KissTimeText.h"

#include <cstring>

namespace skarna {
namespace {

struct CivilDate {
    std::int64_t year;
    unsigned month;
    unsigned day;
};

// Days since 1970-01-01 to the proleptic Gregorian calendar (H. Hinnant's algorithm).
CivilDate civilFromDays(std::int64_t days) {
    // Counting from 1 March of year 0 puts each leap day at the end of a computed year. Worked
    // case, day 0: era 4, dayOfEra 135080, yearOfEra 369, dayOfYear 306, monthIndex 10, which
    // gives day 1, month 1 and year 1970.
    days += 719468;
    const std::int64_t era = days / 146097;
    const auto dayOfEra = static_cast<unsigned>(days - era * 146097);
    const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned monthIndex = (5 * dayOfYear + 2) / 153;
    const unsigned day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    const unsigned month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    const std::int64_t year = static_cast<std::int64_t>(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0);
    return {year, month, day};
}

// Writes the number with at least the given count of digits (leading zeros).
char* writeDigits(char* out, std::uint64_t value, int digits) {
    // Twenty-four places hold the 20 digits of the largest 64-bit value.
    char reversed[24];
    int count = 0;
    do {
        reversed[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0 || count < digits);
    while (count > 0) *out++ = reversed[--count];
    return out;
}

char* writeTwoDigits(char* out, unsigned value) {
    out[0] = static_cast<char>('0' + value / 10);
    out[1] = static_cast<char>('0' + value % 10);
    return out + 2;
}

}  // namespace

char* writeKissDate(char* out, std::uint64_t millisSinceEpoch) {
    const CivilDate date = civilFromDays(static_cast<std::int64_t>(kissDayOf(millisSinceEpoch)));
    // A four-digit year is written as two halves, so 1970 becomes "19" and then "70". A longer
    // year is written with all its digits.
    if (date.year < 10000) {
        const auto year = static_cast<unsigned>(date.year);
        out = writeTwoDigits(out, year / 100);
        out = writeTwoDigits(out, year % 100);
    } else {
        out = writeDigits(out, static_cast<std::uint64_t>(date.year), 4);
    }
    *out++ = '-';
    out = writeTwoDigits(out, date.month);
    *out++ = '-';
    out = writeTwoDigits(out, date.day);
    *out++ = ' ';
    return out;
}

char* writeKissTimeOfDay(char* out, std::uint64_t millisSinceEpoch) {
    // The remainder is below 86400, so it fits in an unsigned value.
    const auto secondOfDay = static_cast<unsigned>(millisSinceEpoch / 1000 % 86400);
    out = writeTwoDigits(out, secondOfDay / 3600);
    *out++ = ':';
    out = writeTwoDigits(out, secondOfDay / 60 % 60);
    *out++ = ':';
    out = writeTwoDigits(out, secondOfDay % 60);
    *out++ = '.';
    const auto millis = static_cast<unsigned>(millisSinceEpoch % 1000);
    *out++ = static_cast<char>('0' + millis / 100);
    out = writeTwoDigits(out, millis % 100);
    // Writes exactly four characters and no terminator; the returned end marks the text.
    std::memcpy(out, " UTC", 4);
    return out + 4;
}

char* writeKissTimeText(char* out, std::uint64_t millisSinceEpoch) {
    return writeKissTimeOfDay(writeKissDate(out, millisSinceEpoch), millisSinceEpoch);
}

std::string kissTimeText(std::uint64_t millisSinceEpoch) {
    // Thirty-two characters cover the longest text, as the header states.
    char text[32];
    return {text, writeKissTimeText(text, millisSinceEpoch)};
}

}  // namespace skarna
