#include "archive/InfluxLineWriter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>

#include "archive/ArchiveReader.h"
#include "archive/ArchivedFrameDecoding.h"
#include "archive/ChannelFieldName.h"
#include "core/ChannelTable.h"
#include "core/Utf8Text.h"
#include "decode/SubsystemDecoders.h"
#include "decode/TelemetryCore.h"

namespace skarna {
namespace {

constexpr std::int64_t NANOS_PER_MILLI = 1'000'000;
// The milliseconds whose nanoseconds fit into a signed 64-bit timestamp
// (21 September 1677 to 11 April 2262).
constexpr std::int64_t LATEST_MS = std::numeric_limits<std::int64_t>::max() / NANOS_PER_MILLI;
constexpr std::int64_t EARLIEST_MS = std::numeric_limits<std::int64_t>::min() / NANOS_PER_MILLI;

enum class TextBytes {
    Latin1,      // every byte a character (the frames' own texts)
    Utf8OrLatin1 // a name: UTF-8 where the whole name is (a file name), else Latin-1 (a station of an older export)
};

// The text in UTF-8 with the special characters escaped by a backslash.
// Line protocol has no line breaks inside a value: control characters become
// blanks, and are escaped as blanks are.
std::string escaped(std::string_view text, std::string_view special, TextBytes bytes) {
    const bool utf8 = bytes == TextBytes::Utf8OrLatin1 && isUtf8(text);
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        const char shown = byte < 0x20 || byte == 0x7F ? ' ' : c;
        if (special.find(shown) != std::string_view::npos) out += '\\';
        if (byte < 0x80 || utf8) {
            out += shown;
        } else {
            out += static_cast<char>(0xC0 | (byte >> 6));
            out += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return out;
}

// One field per channel of the record that its frame wrote.
template <typename Values>
void appendFields(std::string& line, const Values& values, ChannelGroup group, InfluxExportSummary& summary,
                  bool& first) {
    const ChannelRange range = channelRange(group);
    for (int channel = range.first; channel <= range.last; ++channel) {
        if (!values.wasWritten(channel)) continue;
        const double value = values[channel];
        if (!std::isfinite(value)) {
            ++summary.fieldsSkipped;
            continue;
        }
        line += first ? ' ' : ',';
        first = false;
        line += channelFieldName(channel);
        line += '=';
        if (channelHoldsIntegers(channel)) {
            line += std::to_string(static_cast<long long>(value));
            line += 'i';
        } else {
            line += floatFieldText(value);
        }
    }
}

}  // namespace

std::string escapeMeasurement(std::string_view name) { return escaped(name, ", ", TextBytes::Utf8OrLatin1); }

std::string escapeTagPart(std::string_view text) {
    // A backslash in a tag is read differently by the versions of InfluxDB
    // (one at the end, or before a blank, a comma or "=", breaks the line in
    // all of them): it is written as "/".
    std::string plain(text);
    std::replace(plain.begin(), plain.end(), '\\', '/');
    return escaped(plain, ",= ", TextBytes::Utf8OrLatin1);
}

std::string quoteStringField(std::string_view text) { return '"' + escaped(text, "\"\\", TextBytes::Latin1) + '"'; }

std::string floatFieldText(double value) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

InfluxExportSummary writeInfluxLines(ArchiveReader& reader, const ArchivePeriod& period,
                                     const std::function<void(std::string_view)>& write) {
    InfluxExportSummary summary;
    // One frame at a time through a store of its own: every frame of the
    // period is written, however many there are.
    auto core = std::make_unique<TelemetryCore>();
    registerSubsystemDecoders(*core);
    const std::string satellite = escapeTagPart(SATELLITE_NAME);
    std::string line;
    // InfluxDB keeps one point per series and timestamp: frames of one source
    // and station within one millisecond (a SatNOGS time names whole seconds)
    // are placed a nanosecond apart, in the archive's order.
    std::int64_t shownMs = std::numeric_limits<std::int64_t>::min();
    std::map<std::string, std::int64_t> framesInMs;
    reader.forEachFrame(period, [&](const ArchivedFrame& frame) {
        ++summary.frames;
        if (frame.firstMs > LATEST_MS || frame.firstMs < EARLIEST_MS) {
            ++summary.framesOutOfRange;
            return;
        }
        TelemetryStore& store = core->store;
        store.resetCounts();
        core->sectionListing.lines.clear();
        decodeArchivedFrame(*core, frame);

        std::string tags = ",satellite=" + satellite;
        const std::vector<Reception> receptions = reader.receptionsOf(frame.id);
        if (!receptions.empty()) {
            if (!receptions.front().source.empty()) tags += ",source=" + escapeTagPart(receptions.front().source);
            if (!receptions.front().station.empty()) tags += ",station=" + escapeTagPart(receptions.front().station);
        }
        if (frame.firstMs != shownMs) {
            shownMs = frame.firstMs;
            framesInMs.clear();
        }
        const std::int64_t apart = framesInMs[tags]++;
        const std::string timestamp = ' ' + std::to_string(frame.firstMs * NANOS_PER_MILLI + apart) + '\n';

        const auto emit = [&](const char* measurement, auto fill) {
            line = escapeMeasurement(measurement) + tags;
            bool first = true;
            fill(first);
            if (first) return;  // a point needs a field
            line += timestamp;
            write(line);
            ++summary.lines;
        };
        if (store.count(ChannelGroup::Beacon) == 1) {
            const BeaconRecord& record = store.beaconAt(1);
            emit("beacon", [&](bool& first) {
                appendFields(line, record.values, ChannelGroup::Beacon, summary, first);
                if (record.messageWritten) {
                    line += first ? ' ' : ',';
                    first = false;
                    line += "message=" + quoteStringField(store.messageAt(1));
                }
            });
        }
        if (store.count(ChannelGroup::Eps) == 1) {
            emit("eps", [&](bool& first) { appendFields(line, store.epsAt(1).values, ChannelGroup::Eps, summary, first); });
        }
        if (store.count(ChannelGroup::Obc) == 1) {
            emit("obc", [&](bool& first) { appendFields(line, store.obcAt(1).values, ChannelGroup::Obc, summary, first); });
        }
    });
    return summary;
}

}  // namespace skarna
