#include "archive/ArchivePeriod.h"

#include <string>

#include "archive/ReceptionTime.h"

namespace skarna {

std::optional<std::int64_t> periodBound(std::string_view text, PeriodEnd end) {
    // Completed to a full time with its unit's first or last value, then read
    // as a reception time; the unit's length gives the last millisecond.
    std::string full(text);
    if (full.ends_with(" UTC")) {
        full.resize(full.size() - 4);
    } else if (full.ends_with("Z")) {
        full.pop_back();
    }
    std::int64_t unitMs = 1;
    const std::size_t length = full.size();
    const std::size_t dateLength = full.find_first_of(" T");
    const std::size_t timeLength = dateLength == std::string::npos ? 0 : length - dateLength - 1;
    if (dateLength == std::string::npos) {
        full += " 00:00:00";
        unitMs = DAY_MS;
    } else if (timeLength == 2) {
        full += ":00:00";
        unitMs = 60 * 60 * 1000;
    } else if (timeLength == 5) {
        full += ":00";
        unitMs = 60 * 1000;
    } else if (timeLength == 8) {
        unitMs = 1000;
    } else if (timeLength > 9 && full[dateLength + 9] == '.') {
        unitMs = 1;
        for (std::size_t digits = timeLength - 9; digits < 3; ++digits) unitMs *= 10;
    } else {
        return std::nullopt;
    }
    const auto start = receptionMillis(full);
    if (!start) return std::nullopt;
    return end == PeriodEnd::From ? *start : *start + unitMs - 1;
}

}  // namespace skarna
