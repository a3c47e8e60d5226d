#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

namespace skarna {

// A span of reception times, both ends included, in UTC milliseconds. A frame
// belongs to the period its earliest reception falls into.
struct ArchivePeriod {
    std::int64_t fromMs = std::numeric_limits<std::int64_t>::min();
    std::int64_t toMs = std::numeric_limits<std::int64_t>::max();

    bool holds(std::int64_t ms) const { return ms >= fromMs && ms <= toMs; }
    bool empty() const { return fromMs > toMs; }
    bool operator==(const ArchivePeriod&) const = default;
};

// The gap between two frames that ends a pass: a satellite in low orbit is in
// view for at most a quarter of an hour, and the next pass comes over an hour later.
inline constexpr std::int64_t PASS_GAP_MS = 10 * 60 * 1000;
inline constexpr std::int64_t DAY_MS = 24LL * 60 * 60 * 1000;

// Which end of a period a time text given as a bound stands for.
enum class PeriodEnd { From, To };

// A time given on the command line or in the window, as UTC: "2026-11-29",
// "2026-11-29 09:53", "2026-11-29 09:53:05" or "2026-11-29 09:53:05.250" (a
// "T" may stand for the blank, "Z" or " UTC" may follow). A time named to a
// coarser unit stands for the whole unit: as From its first millisecond, as To
// its last ("--to 2026-11-29" includes the whole day). None for other text.
std::optional<std::int64_t> periodBound(std::string_view text, PeriodEnd end);

}  // namespace skarna
