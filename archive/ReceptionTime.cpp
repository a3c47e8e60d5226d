/*
 * Turns a frame's reception time, given as text or as a number, into milliseconds since 1970 UTC,
 * and turns milliseconds back into text through kissTimeText. The text parser takes a strict form:
 * a 4 to 6 digit year, month and day joined by '-', then a blank or 'T', then hh:mm:ss. An
 * optional fraction and an optional " UTC" or "Z" may follow. Each field's range is checked, and
 * dates before 1970 are refused.
 */
#include "archive/ReceptionTime.h"

#include "intake/KissTimeText.h"

namespace skarna {
namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
std::int64_t daysFromCivil(std::int64_t year, unsigned month, unsigned day) {
    // Years are counted from March, so the leap day falls last. For 2024-02-10 the year becomes
    // 2023 and month+9 is 11, so dayOfYear = (153*11+2)/5 + 10 - 1 = 337 + 9 = 346.
    year -= month <= 2 ? 1 : 0;
    // An era is a 400-year cycle of 146097 days. For negative years, subtracting 399 makes the
    // division round down instead of toward zero.
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const auto yearOfEra = static_cast<unsigned>(year - era * 400);
    const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // 719468 is the day number of 1970-01-01 counted from 0000-03-01, so that date yields 0.
    return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}

bool isLeapYear(std::int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

unsigned daysInMonth(std::int64_t year, unsigned month) {
    constexpr unsigned DAYS[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : DAYS[month - 1];
}

// Reads exactly `count` digits at `at`.
bool readDigits(std::string_view text, std::size_t& at, std::size_t count, std::int64_t& value) {
    if (at + count > text.size()) return false;
    value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const char c = text[at + i];
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    at += count;
    return true;
}

bool expect(std::string_view text, std::size_t& at, char c) {
    if (at >= text.size() || text[at] != c) return false;
    ++at;
    return true;
}

}  // namespace

std::optional<std::int64_t> receptionMillis(std::string_view text) {
    std::size_t at = 0;
    // Years of four digits or more (the time frame's text keeps all of a year's digits).
    std::size_t yearDigits = 0;
    while (yearDigits < text.size() && text[yearDigits] >= '0' && text[yearDigits] <= '9') ++yearDigits;
    // With six year digits at most, the millisecond total stays far inside int64: year 999999
    // gives about 3.2e16.
    if (yearDigits < 4 || yearDigits > 6) return std::nullopt;
    std::int64_t year, month, day, hour, minute, second;
    if (!readDigits(text, at, yearDigits, year) || !expect(text, at, '-') || !readDigits(text, at, 2, month) ||
        !expect(text, at, '-') || !readDigits(text, at, 2, day)) {
        return std::nullopt;
    }
    if (at >= text.size() || (text[at] != ' ' && text[at] != 'T')) return std::nullopt;
    ++at;
    if (!readDigits(text, at, 2, hour) || !expect(text, at, ':') || !readDigits(text, at, 2, minute) ||
        !expect(text, at, ':') || !readDigits(text, at, 2, second)) {
        return std::nullopt;
    }
    std::int64_t millis = 0;
    if (at < text.size() && text[at] == '.') {
        ++at;
        std::size_t digits = 0;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            // Digits past the third are read but dropped, not rounded: ".12345" gives 123. A
            // shorter fraction is scaled up, so ".5" gives 500.
            if (digits < 3) millis = millis * 10 + (text[at] - '0');
            ++digits;
            ++at;
        }
        if (digits == 0) return std::nullopt;
        for (std::size_t d = digits; d < 3; ++d) millis *= 10;
    }
    const std::string_view rest = text.substr(at);
    if (!rest.empty() && rest != " UTC" && rest != "Z") return std::nullopt;
    // Ranges are checked only after the whole text has parsed. daysInMonth lets 29 February
    // through only in a leap year.
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, static_cast<unsigned>(month)) || hour > 23 ||
        minute > 59 || second > 59) {
        return std::nullopt;
    }
    const std::int64_t days = daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    if (days < 0) return std::nullopt;  // before 1970: no time frame can name it
    return ((days * 24 + hour) * 60 + minute) * 60000 + second * 1000 + millis;
}

std::optional<std::int64_t> receptionMillis(std::uint64_t numericTime) {
    // The text of a later time has a year of seven digits.
    static const auto FIRST_REFUSED = static_cast<std::uint64_t>(daysFromCivil(1'000'000, 1, 1)) * 86'400'000;
    if (numericTime >= FIRST_REFUSED) return std::nullopt;
    return static_cast<std::int64_t>(numericTime);
}

std::string receptionTimeText(std::int64_t millis) {
    // A negative time is shown as the 1970 epoch.
    return kissTimeText(millis < 0 ? 0 : static_cast<std::uint64_t>(millis));
}

}  // namespace skarna
