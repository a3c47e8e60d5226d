#include "export/CsvLines.h"

#include "core/ChannelTable.h"
#include "core/TelemetryStore.h"
#include "export/CsvExporter.h"
#include "viewer/MainWindowView.h"
#include "viewer/NumberFormat.h"

namespace skarna {
namespace {

constexpr const char* LINE_END = "\r\n";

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

std::string csvHeaderLine(const ChannelPanel& panel) {
    std::string line = "time;";
    for (const ChannelRow& row : panel.rows) line += row.caption + ";";
    return line + LINE_END;
}

void appendCsvRecordLine(std::string& line, const TelemetryStore& store, int r, int eps, int obc,
                         char decimalSeparator) {
    const BeaconRecord& beacon = store.beaconAt(r);
    line += csvTimeField(beacon.time);
    line += ';';
    appendValues(line, beacon.values, decimalSeparator);
    if (eps) {
        appendValues(line, store.epsAt(eps).values, decimalSeparator);
    } else {
        appendEmptyFields(line, ChannelGroup::Eps);
    }
    if (obc) {
        appendValues(line, store.obcAt(obc).values, decimalSeparator);
    } else {
        appendEmptyFields(line, ChannelGroup::Obc);
    }
    line += LINE_END;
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
