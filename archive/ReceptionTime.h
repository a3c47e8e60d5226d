#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace skarna {

// The milliseconds since 1970-01-01 00:00:00 UTC that a frame time text names:
//   "2026-11-29 09:53:05"          (SatNOGS exports; taken as UTC)
//   "2020-11-26 18:31:56.007 UTC"  (numeric KISS time frames, and text time frames)
// A "T" may stand between date and time, "Z" or " UTC" may end it, and a
// fraction of a second gives its milliseconds (digits after the third are
// dropped). None for any other text, or a date or time that does not exist.
std::optional<std::int64_t> receptionMillis(std::string_view frameTime);
// The same for the milliseconds of a numeric KISS time frame, without their
// text: taken when their text would be (years up to 999999).
std::optional<std::int64_t> receptionMillis(std::uint64_t numericTime);

// The text a record decoded from the archive is stamped with: the time of the
// frame's earliest reception as "YYYY-MM-DD HH:MM:SS.mmm UTC", the form of a
// numeric KISS time frame.
std::string receptionTimeText(std::int64_t millis);

}  // namespace skarna
