#pragma once

#include <string_view>

namespace skarna {

// A record's time text ("2020-11-26 10:00:01", with ".123 UTC" after the
// seconds in KISS captures) as seconds since 1970-01-01 00:00:00 UTC; NaN when
// the text does not start with such a date and time.
double recordTimeSeconds(std::string_view time);

// recordTimeSeconds for the times of many records in turn, as a chart reads
// them: the records of a pass share their date, which is then read once.
class RecordTimeReader {
public:
    double secondsOf(std::string_view time);

private:
    char date_[10] = {};  // the date part of the last time read whose date was valid
    bool dateKnown_ = false;
    double dateSeconds_ = 0;
};

}  // namespace skarna
