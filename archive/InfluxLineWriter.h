#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace skarna {

class ArchiveReader;
struct ArchivePeriod;

// The satellite tag of every line.
inline constexpr const char* SATELLITE_NAME = "Skarna-1";

// InfluxDB line protocol, each rule in one place:
//  - a measurement escapes commas and blanks;
//  - tag keys, tag values and field keys escape commas, equals signs and blanks;
//  - a string field value is quoted and escapes double quotes and backslashes.
// Line protocol allows no line break inside a value: control characters
// (line feed, carriage return, tab ...) become blanks. Text is single-byte in
// this program and goes out as UTF-8.
std::string escapeMeasurement(std::string_view name);
std::string escapeTagPart(std::string_view text);
std::string quoteStringField(std::string_view text);
// A float field's text: the shortest that reads back as the same double.
std::string floatFieldText(double value);

// What an export of a period wrote.
struct InfluxExportSummary {
    long long frames = 0;
    long long lines = 0;
    long long fieldsSkipped = 0;  // values that are NaN or infinite, which line protocol cannot carry
    long long framesOutOfRange = 0;  // frames received before 1677 or after 2262, beyond its nanoseconds
};

// Decodes every frame of the period (oldest first, not limited by the store's
// capacity) and writes one line per block it fills: measurement beacon, eps
// or obc; tags satellite, source and station (of the earliest reception; a
// source without a station has no station tag); one field per channel the
// frame wrote, named by channelFieldName, integers with "i"; the text message
// of a Data Type 3 frame as the string field "message"; the time of the
// earliest reception in nanoseconds since 1970 UTC. A frame whose time does
// not fit into line protocol's signed 64-bit nanoseconds writes no line and
// is counted apart.
InfluxExportSummary writeInfluxLines(ArchiveReader& reader, const ArchivePeriod& period,
                                     const std::function<void(std::string_view)>& write);

}  // namespace skarna
