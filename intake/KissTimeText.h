#pragma once

#include <cstdint>
#include <string>

namespace skarna {

// The time text of a numeric time frame: "YYYY-MM-DD HH:MM:SS.mmm UTC" for the
// milliseconds since 1970-01-01 00:00:00 UTC, always with the time of day. The
// calendar is computed directly (no time zone can leak in); years past 9999
// are written with all their digits.
std::string kissTimeText(std::uint64_t millisSinceEpoch);
// The same text written at `out`, which has room for 32 characters (the
// longest, for the largest count); returns its end.
char* writeKissTimeText(char* out, std::uint64_t millisSinceEpoch);

// The text in two parts, so that a reader can keep the date of a day's time
// frames: "YYYY-MM-DD " (up to 16 characters) and "HH:MM:SS.mmm UTC".
inline std::uint64_t kissDayOf(std::uint64_t millisSinceEpoch) { return millisSinceEpoch / 86'400'000; }
char* writeKissDate(char* out, std::uint64_t millisSinceEpoch);
char* writeKissTimeOfDay(char* out, std::uint64_t millisSinceEpoch);

}  // namespace skarna
