#include "archive/InfluxLineWriter.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

#include "archive/ArchiveReader.h"
#include "archive/ArchivedFrameDecoding.h"
#include "archive/ChannelFieldName.h"
#include "core/ChannelTable.h"
#include "decode/SubsystemDecoders.h"
#include "decode/TelemetryCore.h"

namespace skarna {
namespace {

constexpr std::int64_t NANOS_PER_MILLI = 1'000'000;
// The milliseconds whose nanoseconds fit into a signed 64-bit timestamp
// (21 September 1677 to 11 April 2262).
constexpr std::int64_t LATEST_MS = std::numeric_limits<std::int64_t>::max() / NANOS_PER_MILLI;
constexpr std::int64_t EARLIEST_MS = std::numeric_limits<std::int64_t>::min() / NANOS_PER_MILLI;

// Appends a single-byte character as UTF-8; control characters as a blank.
void appendCharacter(std::string& out, char c) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
        out += ' ';
    } else if (byte < 0x80) {
        out += c;
    } else {
        out += static_cast<char>(0xC0 | (byte >> 6));
        out += static_cast<char>(0x80 | (byte & 0x3F));
    }
}

std::string escaped(std::string_view text, std::string_view special) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (special.find(c) != std::string_view::npos) out += '\\';
        appendCharacter(out, c);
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

std::string escapeMeasurement(std::string_view name) { return escaped(name, ", "); }

std::string escapeTagPart(std::string_view text) { return escaped(text, ",= "); }

std::string quoteStringField(std::string_view text) { return '"' + escaped(text, "\"\\") + '"'; }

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
        const std::string timestamp = ' ' + std::to_string(frame.firstMs * NANOS_PER_MILLI) + '\n';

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
