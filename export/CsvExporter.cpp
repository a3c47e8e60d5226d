#include "export/CsvExporter.h"

#include <cstring>
#include <memory>
#include <vector>

#include "core/ChannelTable.h"
#include "core/TelemetryStore.h"
#include "viewer/MainWindowView.h"
#include "viewer/NumberFormat.h"

namespace skarna {
namespace {

constexpr const char* LINE_END = "\r\n";

// For every beacon record, the EPS or OBC record decoded from the same frame (0: none).
std::vector<int> partnersOf(const TelemetryStore& store, ChannelGroup group) {
    const int beacons = store.count(ChannelGroup::Beacon);
    std::vector<int> partner(static_cast<std::size_t>(beacons) + 1, 0);
    const int count = store.count(group);
    for (int n = 1; n <= count; ++n) {
        const int beacon = group == ChannelGroup::Eps ? store.epsAt(n).beaconNumber : store.obcAt(n).beaconNumber;
        if (beacon >= 1 && beacon <= beacons && partner[static_cast<std::size_t>(beacon)] == 0) {
            partner[static_cast<std::size_t>(beacon)] = n;
        }
    }
    return partner;
}

// The value columns of one record: the value where the record's own frame wrote
// the channel, an empty field otherwise; every field closed by ";".
template <typename Values>
char* writeValues(char* out, const Values& values, char decimalSeparator) {
    for (int channel = Values::first; channel <= Values::last; ++channel) {
        if (values.wasWritten(channel)) out = writeGeneral(out, values[channel], decimalSeparator);
        *out++ = ';';
    }
    return out;
}

// A frame without a record of the group: one empty field per channel of the group.
char* writeEmptyFields(char* out, ChannelGroup group) {
    const auto count = static_cast<std::size_t>(channelRange(group).count());
    std::memset(out, ';', count);
    return out + count;
}

// The export is put together in pieces of about PIECE_SIZE, each written at
// once; a piece ends after the line that reaches that size.
constexpr std::size_t PIECE_SIZE = std::size_t{256} << 10;
// Room for one line: a time of doubled quotes and every value in its longest form.
constexpr std::size_t LONGEST_TIME_FIELD = 2 * TimeText::capacity + 3;
constexpr std::size_t LINE_ROOM = LONGEST_TIME_FIELD + 1 + CHANNEL_COUNT * (GENERAL_TEXT_ROOM + 1) + 2;

// A spreadsheet would take a leading "=", "+", "-" or "@" as the start of a formula.
bool startsLikeAFormula(std::string_view time) {
    return !time.empty() && (time[0] == '=' || time[0] == '+' || time[0] == '-' || time[0] == '@');
}

// Whether the time holds a character that the field must quote; looked at
// without a branch per character.
bool needsQuotes(std::string_view time) {
    bool found = false;
    for (const char c : time) found |= (c == ';') | (c == '"') | (c == '\r') | (c == '\n');
    return found;
}

// Writes the time's field at `out` (room for LONGEST_TIME_FIELD characters)
// and returns its end.
char* writeCsvTimeField(char* out, const TimeText& time) {
    const std::string_view text = time;
    if (startsLikeAFormula(text) || needsQuotes(text)) {
        std::string field;
        appendCsvTimeField(field, text);
        std::memcpy(out, field.data(), field.size());
        return out + field.size();
    }
    // The common case: the time as it is.
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
}

}  // namespace

void appendCsvTimeField(std::string& text, std::string_view time) {
    const bool formula = startsLikeAFormula(time);
    if (!needsQuotes(time)) {
        if (formula) text += '\'';
        text.append(time);
        return;
    }
    text += '"';
    if (formula) text += '\'';
    for (const char c : time) {
        if (c == '"') text += '"';
        text += c;
    }
    text += '"';
}

std::string csvTimeField(std::string_view time) {
    std::string text;
    appendCsvTimeField(text, time);
    return text;
}

ExportOutcome writeCsvExport(const TelemetryStore& store, const ChannelPanel& panel, char decimalSeparator,
                             const ExportTarget& target) {
    const auto path = exportPathFor(target, "csv");
    if (!path) return {ExportOutcome::Result::NoInputFile, {}};

    ReplacingFile file(*path);
    std::string header = "time;";
    for (const ChannelRow& row : panel.rows) {
        header += row.caption;
        header += ';';
    }
    header += LINE_END;
    file.write(header);

    const std::vector<int> epsOf = partnersOf(store, ChannelGroup::Eps);
    const std::vector<int> obcOf = partnersOf(store, ChannelGroup::Obc);
    const int beacons = store.count(ChannelGroup::Beacon);
    const auto piece = std::make_unique_for_overwrite<char[]>(PIECE_SIZE + LINE_ROOM);
    char* const start = piece.get();
    char* out = start;
    for (int r = 1; r <= beacons; ++r) {
        const BeaconRecord& beacon = store.beaconAt(r);
        out = writeCsvTimeField(out, beacon.time);
        *out++ = ';';
        out = writeValues(out, beacon.values, decimalSeparator);
        if (const int e = epsOf[static_cast<std::size_t>(r)]) {
            out = writeValues(out, store.epsAt(e).values, decimalSeparator);
        } else {
            out = writeEmptyFields(out, ChannelGroup::Eps);
        }
        if (const int o = obcOf[static_cast<std::size_t>(r)]) {
            out = writeValues(out, store.obcAt(o).values, decimalSeparator);
        } else {
            out = writeEmptyFields(out, ChannelGroup::Obc);
        }
        std::memcpy(out, LINE_END, 2);
        out += 2;
        if (static_cast<std::size_t>(out - start) >= PIECE_SIZE) {
            file.write({start, static_cast<std::size_t>(out - start)});
            out = start;
        }
    }
    file.write({start, static_cast<std::size_t>(out - start)});
    return {file.commit() ? ExportOutcome::Result::Written : ExportOutcome::Result::Failed, *path};
}

}  // namespace skarna
