#include "export/CsvLines.h"

#include <cstring>

#include "core/ChannelTable.h"
#include "core/TelemetryStore.h"
#include "viewer/MainWindowView.h"
#include "viewer/NumberFormat.h"

namespace skarna {
namespace {

constexpr const char* LINE_END = "\r\n";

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

// Writes the time's field at `out` and returns its end.
char* writeCsvTimeField(char* out, std::string_view time) {
    if (startsLikeAFormula(time) || needsQuotes(time)) {
        std::string field;
        appendCsvTimeField(field, time);
        std::memcpy(out, field.data(), field.size());
        return out + field.size();
    }
    // The common case: the time as it is.
    std::memcpy(out, time.data(), time.size());
    return out + time.size();
}

// Pairs the records from `seen` + 1 to `count` with their beacon records; the
// first record of a frame is its partner.
template <typename BeaconOf>
void pairNewRecords(std::vector<int>& partners, int& seen, int count, int beacons, BeaconOf beaconOf) {
    if (partners.size() < static_cast<std::size_t>(beacons) + 1) partners.resize(static_cast<std::size_t>(beacons) + 1, 0);
    for (int n = seen + 1; n <= count; ++n) {
        const int beacon = beaconOf(n);
        if (beacon >= 1 && beacon <= beacons && partners[static_cast<std::size_t>(beacon)] == 0) {
            partners[static_cast<std::size_t>(beacon)] = n;
        }
    }
    seen = count;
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

std::string csvHeaderLine(const ChannelPanel& panel) {
    std::string line = "time;";
    for (const ChannelRow& row : panel.rows) {
        line += row.caption;
        line += ';';
    }
    return line + LINE_END;
}

char* writeCsvRecordLine(char* out, const TelemetryStore& store, int r, int eps, int obc, char decimalSeparator) {
    const BeaconRecord& beacon = store.beaconAt(r);
    out = writeCsvTimeField(out, beacon.time);
    *out++ = ';';
    out = writeValues(out, beacon.values, decimalSeparator);
    out = eps ? writeValues(out, store.epsAt(eps).values, decimalSeparator) : writeEmptyFields(out, ChannelGroup::Eps);
    out = obc ? writeValues(out, store.obcAt(obc).values, decimalSeparator) : writeEmptyFields(out, ChannelGroup::Obc);
    std::memcpy(out, LINE_END, 2);
    return out + 2;
}

void appendCsvRecordLine(std::string& line, const TelemetryStore& store, int r, int eps, int obc,
                         char decimalSeparator) {
    const std::size_t start = line.size();
    line.resize(start + CSV_LINE_ROOM);
    const char* const end = writeCsvRecordLine(line.data() + start, store, r, eps, obc, decimalSeparator);
    line.resize(static_cast<std::size_t>(end - line.data()));
}

void FramePartners::update(const TelemetryStore& store) {
    const int beacons = store.count(ChannelGroup::Beacon);
    pairNewRecords(eps_, epsSeen_, store.count(ChannelGroup::Eps), beacons,
                   [&store](int n) { return store.epsAt(n).beaconNumber; });
    pairNewRecords(obc_, obcSeen_, store.count(ChannelGroup::Obc), beacons,
                   [&store](int n) { return store.obcAt(n).beaconNumber; });
}

int FramePartners::partnerOf(const std::vector<int>& partners, int beacon) {
    return beacon >= 1 && static_cast<std::size_t>(beacon) < partners.size() ? partners[static_cast<std::size_t>(beacon)] : 0;
}

}  // namespace skarna
