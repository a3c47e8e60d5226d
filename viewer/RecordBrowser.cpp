#include "viewer/RecordBrowser.h"

#include <string>
#include <string_view>

#include "core/ChannelTable.h"
#include "viewer/ChannelChart.h"
#include "viewer/DisplayText.h"
#include "viewer/NumberFormat.h"
#include "viewer/Viewer.h"

namespace skarna {
namespace {

constexpr int CHANNEL_SELECTED_AFTER_LOAD = 5;  // "TX PA Volt"

// Writes the value into the row's value box in the channel's display form. A
// form without a text for the value writes nothing, so the box keeps the text
// of an earlier record; the row then names the value it could not show.
void showValue(ChannelRow& row, DisplayForm form, double value, char decimalSeparator) {
    if (auto text = displayText(form, value, decimalSeparator)) {
        row.valueText = std::move(*text);
        row.valueWithoutText.clear();
    } else {
        row.valueWithoutText = formatGeneral(value, decimalSeparator);
    }
}

// Whether record n's own frame wrote the channel.
bool carriedBy(const TelemetryStore& store, ChannelGroup group, int channel, int n) {
    switch (group) {
    case ChannelGroup::Beacon: return store.beaconAt(n).values.wasWritten(channel);
    case ChannelGroup::Eps: return store.epsAt(n).values.wasWritten(channel);
    case ChannelGroup::Obc: return store.obcAt(n).values.wasWritten(channel);
    }
    return true;
}

// Record n's values in their display forms, into the rows of the group's
// channels from 'first' to 'last'.
void showValues(const Viewer& viewer, ChannelGroup group, int n, int first = 0, int last = CHANNEL_COUNT - 1) {
    for (const ChannelDefinition& row : channelDefinitions(group)) {
        if (row.channel < first || row.channel > last || row.form == DisplayForm::None) continue;
        ChannelRow& panelRow = viewer.view.panel.rows[static_cast<std::size_t>(row.channel)];
        showValue(panelRow, row.form, viewer.store.valueAt(row.channel, n), viewer.settings.decimalSeparator);
        panelRow.carried = carriedBy(viewer.store, group, row.channel, n);
    }
}

int selectedCount(const Viewer& viewer) {
    const auto group = groupOf(viewer.view.selectedChannel);
    return group ? viewer.store.count(*group) : 0;
}

// "#7 / 120"; before the first load the count has no value and shows as nothing.
void showPosition(const Viewer& viewer, int count) {
    const std::string countText = viewer.store.countsKnown() ? std::to_string(count) : std::string();
    viewer.view.Text2 = "#" + std::to_string(viewer.view.HScroll1.position) + " / " + countText;
}

// Sets the scroll maximum to the count. A position outside 1..count moves into
// it, and with no records at all to 0, which shows nothing. The move is a change
// of the scroll bar and runs onScroll, as the window's scroll bar would.
void setScrollMaximum(const Viewer& viewer, int count) {
    ScrollBarState& scroll = viewer.view.HScroll1;
    scroll.maximum = count;
    const int old = scroll.position;
    if (count < scroll.minimum)
        scroll.position = 0;
    else if (scroll.position > count)
        scroll.position = count;
    else if (scroll.position < scroll.minimum)
        scroll.position = scroll.minimum;
    if (scroll.position != old) onScroll(viewer);
}

void showBeaconRecord(const Viewer& viewer, int n) {
    const BeaconRecord& record = viewer.store.beaconAt(n);
    showValues(viewer, ChannelGroup::Beacon, n);
    viewer.view.Label3 = record.time;
    // Only a text-message frame replaces the message; others leave the last one in view.
    const bool ownMessage = viewer.store.valueAt(DATA_TYPE_CHANNEL, n) == TEXT_MESSAGE_TYPE;
    if (ownMessage) viewer.view.Label8 = viewer.store.messageAt(n).text();
    viewer.view.Label8Carried = ownMessage;
}

void showEpsRecord(const Viewer& viewer, int n) {
    forgetMessage(viewer.view);
    showValues(viewer, ChannelGroup::Eps, n);
    viewer.view.Label3 = viewer.store.epsAt(n).time;
}

// The 24 decision bits as chart rows: "1" gives 1, anything else (or nothing) 0.
void showChannelBits(ChartContent& chart, std::string_view bits) {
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

void showObcRecord(const Viewer& viewer, int n) {
    const TelemetryStore& store = viewer.store;
    const ObcRecord& record = store.obcAt(n);
    MainWindowView& view = viewer.view;
    forgetMessage(view);
    view.Label12 = formatHex0(store.valueAt(DATA_FLAG_CHANNEL, n));
    view.Label6 = "GNSS Time    :  " + record.gnssTime.text();
    view.Label7 = "Ext RTC Time :  " + formatGeneral(store.valueAt(EXT_RTC_TIME_CHANNEL, n), viewer.settings.decimalSeparator) + " s";
    // The decision bits follow the value of their channel, before the rows after it.
    showValues(viewer, ChannelGroup::Obc, n, 0, CHANNEL_DECISION_CHANNEL);
    view.Label9 = "Channel in Decision: " + record.channelBits.text();
    showChannelBits(view.MSChart2, record.channelBits);
    showValues(viewer, ChannelGroup::Obc, n, CHANNEL_DECISION_CHANNEL + 1);
    view.Label3 = record.time;
}

}  // namespace

void forgetMessage(MainWindowView& view) {
    view.Label8.clear();
    view.Label8Carried = true;
}

void selectChannel(const Viewer& viewer, int channel) {
    const auto group = groupOf(channel);
    if (!group) return;  // no row, no group: the window offers no such channel
    MainWindowView& view = viewer.view;
    view.selectedChannel = channel;
    auto& rows = view.panel.rows;
    const ChannelRow& selected = rows[static_cast<std::size_t>(channel)];
    view.Frame1 = selected.unitText.empty() ? selected.caption : selected.caption + " (" + selected.unitText + ")";

    for (int j = 0; j < CHANNEL_COUNT; ++j) {
        if (j == channel) continue;
        rows[static_cast<std::size_t>(j)].backColour = COLOUR_WHITE;
        rows[static_cast<std::size_t>(j)].chosen = false;
    }

    const int count = viewer.store.count(*group);
    setScrollMaximum(viewer, count);
    showPosition(viewer, count);
    showRecord(viewer, view.HScroll1.position);
    rows[static_cast<std::size_t>(channel)].backColour = COLOUR_LIGHT_YELLOW;
    chooseChart(viewer, channel);
}

void onScroll(const Viewer& viewer) {
    const int count = selectedCount(viewer);
    showPosition(viewer, count);
    setScrollMaximum(viewer, count);
    showRecord(viewer, viewer.view.HScroll1.position);
}

void showRecord(const Viewer& viewer, int n) {
    // Slot 0 is no record; the scroll bar never reaches beyond the capacity.
    if (n < 1 || n > CAPACITY) return;
    const auto group = groupOf(viewer.view.selectedChannel);
    if (!group) return;
    switch (*group) {
    case ChannelGroup::Beacon: showBeaconRecord(viewer, n); break;
    case ChannelGroup::Eps: showEpsRecord(viewer, n); break;
    case ChannelGroup::Obc: showObcRecord(viewer, n); break;
    }
}

void refreshAfterLoad(const Viewer& viewer) {
    selectChannel(viewer, CHANNEL_SELECTED_AFTER_LOAD);
    viewer.view.panel.rows[CHANNEL_SELECTED_AFTER_LOAD].chosen = true;
    onScroll(viewer);
}

void forgetShownRecord(const Viewer& viewer) {
    MainWindowView& view = viewer.view;
    forgetMessage(view);
    view.Label3.clear();
    view.Label6.clear();
    view.Label7.clear();
    view.Label9.clear();
    view.Label12.clear();
    view.MSChart2.rows = 0;
    view.MSChart2.values.clear();
    view.MSChart2.rowLabels.clear();
    ++view.MSChart2.revision;
}

}  // namespace skarna
