#include "export/CsvExporter.h"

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
void appendValues(std::string& line, const Values& values, char decimalSeparator) {
    for (int channel = Values::first; channel <= Values::last; ++channel) {
        if (values.wasWritten(channel)) line += formatGeneral(values[channel], decimalSeparator);
        line += ';';
    }
}

// A frame without a record of the group: one empty field per channel of the group.
void appendEmptyFields(std::string& line, ChannelGroup group) {
    line.append(static_cast<std::size_t>(channelRange(group).count()), ';');
}

}  // namespace

std::string csvTimeField(const std::string& time) {
    std::string text = time;
    // A spreadsheet would take a leading "=", "+", "-" or "@" as the start of a formula.
    if (!text.empty() && (text[0] == '=' || text[0] == '+' || text[0] == '-' || text[0] == '@')) text.insert(0, 1, '\'');
    if (text.find_first_of(";\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

ExportOutcome writeCsvExport(const TelemetryStore& store, const ChannelPanel& panel, char decimalSeparator,
                             const ExportTarget& target) {
    const auto path = exportPathFor(target, "csv");
    if (!path) return {ExportOutcome::Result::NoInputFile, {}, {}};

    ReplacingFile file(*path, target.encoding);
    std::string line = "time;";
    for (const ChannelRow& row : panel.rows) line += row.caption + ";";
    file.write(line + LINE_END);

    const std::vector<int> epsOf = partnersOf(store, ChannelGroup::Eps);
    const std::vector<int> obcOf = partnersOf(store, ChannelGroup::Obc);
    const int beacons = store.count(ChannelGroup::Beacon);
    for (int r = 1; r <= beacons; ++r) {
        const BeaconRecord& beacon = store.beaconAt(r);
        line = csvTimeField(beacon.time) + ";";
        appendValues(line, beacon.values, decimalSeparator);
        if (const int e = epsOf[static_cast<std::size_t>(r)]) {
            appendValues(line, store.epsAt(e).values, decimalSeparator);
        } else {
            appendEmptyFields(line, ChannelGroup::Eps);
        }
        if (const int o = obcOf[static_cast<std::size_t>(r)]) {
            appendValues(line, store.obcAt(o).values, decimalSeparator);
        } else {
            appendEmptyFields(line, ChannelGroup::Obc);
        }
        line += LINE_END;
        file.write(line);
    }
    const bool written = file.commit();
    return {written ? ExportOutcome::Result::Written : ExportOutcome::Result::Failed, *path, file.failureReason()};
}

}  // namespace skarna
