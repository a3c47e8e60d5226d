#include "app/LiveFrameText.h"

#include <initializer_list>
#include <string_view>

#include "core/ChannelTable.h"
#include "core/TelemetryStore.h"
#include "viewer/DisplayText.h"

namespace skarna {
namespace {

constexpr double EPS_TYPE = 254;
constexpr double OBC_TYPE = 128;
constexpr std::size_t LONGEST_MESSAGE_SHOWN = 40;

// What a pass operator looks at first: the batteries and the temperatures.
constexpr int BEACON_KEYS[] = {7, 4};           // Battery Volt, TX PA Temp
constexpr int EPS_KEYS[] = {45, 46, 18, 19};    // Battery1 Temp, Battery2 Temp, ADC1 Temp, ADC2 Temp
constexpr int OBC_KEYS[] = {91, 102, 113};      // DS0 Temp, DS1 Temp, Temp ambient

std::string kindOf(double dataType) {
    if (dataType == EPS_TYPE) return "EPS";
    if (dataType == OBC_TYPE) return "OBC";
    if (dataType == TEXT_MESSAGE_TYPE) return "text";
    return "type " + std::to_string(static_cast<long long>(dataType));
}

template <typename Values, typename Keys>
void appendKeyValues(std::string& line, const Values& values, const Keys& keys, char decimalSeparator) {
    for (const int channel : keys) {
        if (!values.wasWritten(channel)) continue;
        const ChannelDefinition& row = channelDefinition(channel);
        if (!row.caption) continue;
        const auto text = displayText(row.form, values[channel], decimalSeparator);
        if (!text) continue;
        line += "  ";
        line += row.caption;
        line += ' ';
        line += *text;
        if (row.unit && *row.unit) {
            line += ' ';
            line += row.unit;
        }
    }
}

// The message as one line of plain ASCII, whatever the terminal's character
// set: control characters and bytes from 0x7F on become ".".
std::string shownMessage(std::string_view message) {
    std::string shown;
    for (const char c : message.substr(0, LONGEST_MESSAGE_SHOWN)) {
        const auto byte = static_cast<unsigned char>(c);
        shown += byte >= 0x20 && byte < 0x7F ? c : '.';
    }
    if (message.size() > LONGEST_MESSAGE_SHOWN) shown += "...";
    return shown;
}

}  // namespace

std::string liveFrameText(const TelemetryStore& store, const LiveFrame& frame, char decimalSeparator) {
    if (frame.beacon == 0) return "frame not stored: the store is full (" + std::to_string(CAPACITY) + " records)";
    const BeaconRecord& beacon = store.beaconAt(frame.beacon);
    std::string line = beacon.time.empty() ? std::string("(no time)") : beacon.time.text();
    line += "  #" + std::to_string(frame.beacon);
    line += "  " + (beacon.values.wasWritten(DATA_TYPE_CHANNEL) ? kindOf(beacon.values[DATA_TYPE_CHANNEL]) : "beacon");
    appendKeyValues(line, beacon.values, BEACON_KEYS, decimalSeparator);
    if (frame.eps) appendKeyValues(line, store.epsAt(frame.eps).values, EPS_KEYS, decimalSeparator);
    if (frame.obc) appendKeyValues(line, store.obcAt(frame.obc).values, OBC_KEYS, decimalSeparator);
    if (beacon.messageWritten) line += "  \"" + shownMessage(store.messageAt(frame.beacon)) + "\"";
    if (frame.decodingFailed) line += "  (decoding failed part-way)";
    return line;
}

}  // namespace skarna
