#pragma once

#include <string_view>

namespace skarna {

// A record's time text ("2020-11-26 10:00:01", with ".123 UTC" after the
// seconds in KISS captures) as seconds since 1970-01-01 00:00:00 UTC; NaN when
// the text does not start with such a date and time.
double recordTimeSeconds(std::string_view time);

}  // namespace skarna
