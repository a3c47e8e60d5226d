#include "viewer/RecordBrowser.h"

#include <array>
#include <string>

#include "app/DecoderSession.h"
#include "viewer/ChannelChart.h"
#include "viewer/NumberFormat.h"

namespace skarna {
namespace {

enum class DisplayForm { Whole, TwoDecimals, Floor, OffOn, CanStatus, Hex, Hex0, None };

struct DisplayFormSpan {
    int first;
    int last;
    DisplayForm form;
};

// The display form of every channel, in channel order.
constexpr DisplayFormSpan DISPLAY_FORM_SPANS[] = {
    {0, 3, DisplayForm::Whole},          // RF ID ... MCUSR Register
    {4, 5, DisplayForm::TwoDecimals},    // TX PA Temp, TX PA Volt
    {6, 6, DisplayForm::Whole},          // TX Pow Att
    {7, 8, DisplayForm::TwoDecimals},    // Battery Volt, System Volt
    {9, 9, DisplayForm::Whole},          // RX Seq Number
    {10, 10, DisplayForm::OffOn},        // PowerSave State
    {11, 11, DisplayForm::Whole},        // Modem RX ON Period
    {12, 13, DisplayForm::CanStatus},    // OBC and EPS CAN Status
    {14, 17, DisplayForm::Whole},        // Info Size, Data Type, sys time, ADC Correctness
    {18, 46, DisplayForm::TwoDecimals},  // ADC1 Temp ... Battery2 Temp
    {47, 60, DisplayForm::Whole},        // n OC OBC ... Reset Reason
    {61, 70, DisplayForm::OffOn},        // PWR SAT ... PWR Magnet Z
    {71, 73, DisplayForm::Floor},        // Mesage ID, full size, frame part nr
    {74, 74, DisplayForm::Hex0},         // Data Flag
    {75, 75, DisplayForm::None},
    {76, 82, DisplayForm::Floor},        // OBC Reset Count ... ADC OC Cnt
    {83, 83, DisplayForm::Hex},          // Periphery State
    {84, 84, DisplayForm::Floor},        // DS0 IMU Time
    {85, 91, DisplayForm::TwoDecimals},  // DS0 Mag X ... DS0 Temp
    {92, 92, DisplayForm::Floor},        // DS1 IMU Time
    {93, 102, DisplayForm::TwoDecimals}, // DS1 Mag X ... DS1 Temp
    {103, 103, DisplayForm::Floor},      // Ext ADC Time
    {104, 109, DisplayForm::TwoDecimals},// LSM9DS0 Curr ... Ext ADC Temp
    {110, 112, DisplayForm::Floor},      // Sys Time, Ext RTC Time, IR Sys Time
    {113, 115, DisplayForm::TwoDecimals},// Temp ambient, Temp Obj #1, Temp Obj #2
    {116, 117, DisplayForm::None},
    {118, 118, DisplayForm::Floor},      // GNSS Sys Time
    {119, 122, DisplayForm::TwoDecimals},// Latitude ... Velocity
    {123, 123, DisplayForm::Hex},        // Ch/Decision
    {124, 126, DisplayForm::TwoDecimals},// Osc Error, GDOP, PDOP
    {127, 127, DisplayForm::Floor},      // RX InTime
    {128, 128, DisplayForm::TwoDecimals},// Temperature
};

constexpr bool spansCoverEveryChannelOnce() {
    int next = 0;
    for (const auto& span : DISPLAY_FORM_SPANS) {
        if (span.first != next || span.last < span.first) return false;
        next = span.last + 1;
    }
    return next == CHANNEL_COUNT;
}
static_assert(spansCoverEveryChannelOnce());

constexpr std::array<DisplayForm, CHANNEL_COUNT> displayForms() {
    std::array<DisplayForm, CHANNEL_COUNT> forms{};
    for (const auto& span : DISPLAY_FORM_SPANS)
        for (int channel = span.first; channel <= span.last; ++channel) forms[static_cast<std::size_t>(channel)] = span.form;
    return forms;
}

constexpr std::array<DisplayForm, CHANNEL_COUNT> DISPLAY_FORMS = displayForms();

constexpr const char* CAN_STATUS_TEXTS[] = {"OK", "ABORTED", "TIMEOUT", "UNKNOWN"};

// Writes the value into the row's value box in the channel's display form. The
// OFF/ON and CAN status forms write nothing for a value outside their list, so
// the box keeps the text of an earlier record.
void showValue(ChannelRow& row, int channel, double value, char decimalSeparator) {
    switch (DISPLAY_FORMS[static_cast<std::size_t>(channel)]) {
    case DisplayForm::Whole: row.valueText = formatWhole(value); break;
    case DisplayForm::TwoDecimals: row.valueText = formatTwoDecimals(value, decimalSeparator); break;
    case DisplayForm::Floor: row.valueText = formatFloor(value); break;
    case DisplayForm::Hex: row.valueText = formatHex(value); break;
    case DisplayForm::Hex0: row.valueText = formatHex0(value); break;
    case DisplayForm::OffOn:
        if (value == 0) row.valueText = "OFF";
        if (value == 1) row.valueText = "ON";
        break;
    case DisplayForm::CanStatus:
        for (int code = 0; code < 4; ++code)
            if (value == code) row.valueText = CAN_STATUS_TEXTS[code];
        break;
    case DisplayForm::None: break;
    }
}

int selectedCount(const DecoderSession& session) {
    const auto group = groupOf(session.selectedChannel);
    return group ? session.core.store.count(*group) : 0;
}

// "#7 / 120"; before the first load the count has no value and shows as nothing.
void showPosition(DecoderSession& session, int count) {
    const std::string countText = session.core.store.countsKnown() ? std::to_string(count) : std::string();
    session.view.Text2 = "#" + std::to_string(session.view.HScroll1.position) + " / " + countText;
}

// Sets the scroll maximum to the count. A position outside 1..count moves into
// it, and with no records at all to 0, which shows nothing. The move is a change
// of the scroll bar and runs onScroll, as the window's scroll bar would.
void setScrollMaximum(DecoderSession& session, int count) {
    ScrollBarState& scroll = session.view.HScroll1;
    scroll.maximum = count;
    const int old = scroll.position;
    if (count < scroll.minimum)
        scroll.position = 0;
    else if (scroll.position > count)
        scroll.position = count;
    else if (scroll.position < scroll.minimum)
        scroll.position = scroll.minimum;
    if (scroll.position != old) onScroll(session);
}

void showBeaconRecord(DecoderSession& session, int n) {
    const BeaconRecord& record = session.core.store.beaconAt(n);
    auto& rows = session.view.panel.rows;
    for (int channel = 0; channel <= 15; ++channel)
        showValue(rows[static_cast<std::size_t>(channel)], channel, session.core.store.valueAt(channel, n), session.decimalSeparator);
    session.view.Label3 = record.time;
    // Only a text-message frame replaces the message; others leave the last one in view.
    if (session.core.store.valueAt(15, n) == 3) session.view.Label8 = record.message;
}

void showEpsRecord(DecoderSession& session, int n) {
    auto& rows = session.view.panel.rows;
    for (int channel = 16; channel <= 70; ++channel)
        showValue(rows[static_cast<std::size_t>(channel)], channel, session.core.store.valueAt(channel, n), session.decimalSeparator);
    session.view.Label3 = session.core.store.epsAt(n).time;
}

// The 24 decision bits as chart rows: "1" gives 1, anything else (or nothing) 0.
void showChannelBits(ChartContent& chart, const std::string& bits) {
    constexpr int BIT_ROWS = 24;
    chart.rows = BIT_ROWS;
    chart.columns = 1;
    chart.values.assign(BIT_ROWS, 0.0);
    for (int k = 0; k < BIT_ROWS && k < static_cast<int>(bits.size()); ++k) {
        const char c = bits[static_cast<std::size_t>(k)];
        if (c >= '0' && c <= '9') chart.values[static_cast<std::size_t>(k)] = c - '0';
    }
    chart.rowLabels.resize(BIT_ROWS);
    ++chart.revision;
}

void showObcRecord(DecoderSession& session, int n) {
    const TelemetryStore& store = session.core.store;
    const ObcRecord& record = store.obcAt(n);
    MainWindowView& view = session.view;
    view.Label12 = formatHex0(store.valueAt(74, n));
    view.Label6 = "GNSS Time    :  " + record.gnssTime;
    view.Label7 = "Ext RTC Time :  " + formatGeneral(store.valueAt(111, n), session.decimalSeparator) + " s";
    for (int channel = 71; channel <= 128; ++channel) {
        showValue(view.panel.rows[static_cast<std::size_t>(channel)], channel, store.valueAt(channel, n), session.decimalSeparator);
        if (channel == 123) {
            view.Label9 = "Channel in Decision: " + record.channelBits;
            showChannelBits(view.MSChart2, record.channelBits);
        }
    }
    view.Label3 = record.time;
}

}  // namespace

void selectChannel(DecoderSession& session, int channel) {
    const auto group = groupOf(channel);
    if (!group) return;  // no row, no group: the window offers no such channel
    session.selectedChannel = channel;
    MainWindowView& view = session.view;
    auto& rows = view.panel.rows;
    const ChannelRow& selected = rows[static_cast<std::size_t>(channel)];
    view.Frame1 = selected.unitText.empty() ? selected.caption : selected.caption + " (" + selected.unitText + ")";

    for (int j = 0; j < CHANNEL_COUNT; ++j) {
        if (j == channel) continue;
        rows[static_cast<std::size_t>(j)].backColour = COLOUR_WHITE;
        rows[static_cast<std::size_t>(j)].chosen = false;
    }

    const int count = session.core.store.count(*group);
    setScrollMaximum(session, count);
    showPosition(session, count);
    showRecord(session, view.HScroll1.position);
    rows[static_cast<std::size_t>(channel)].backColour = COLOUR_LIGHT_YELLOW;
    chooseChart(session, channel);
}

void onScroll(DecoderSession& session) {
    const int count = selectedCount(session);
    showPosition(session, count);
    setScrollMaximum(session, count);
    showRecord(session, session.view.HScroll1.position);
}

void showRecord(DecoderSession& session, int n) {
    // Slot 0 is no record; the scroll bar never reaches beyond the capacity.
    if (n < 1 || n > CAPACITY) return;
    const auto group = groupOf(session.selectedChannel);
    if (!group) return;
    switch (*group) {
    case ChannelGroup::Beacon: showBeaconRecord(session, n); break;
    case ChannelGroup::Eps: showEpsRecord(session, n); break;
    case ChannelGroup::Obc: showObcRecord(session, n); break;
    }
}

}  // namespace skarna
