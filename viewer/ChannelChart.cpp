#include "viewer/ChannelChart.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <algorithm>
#include <numeric>

#include "core/ChannelTable.h"
#include "viewer/NumberFormat.h"
#include "viewer/RecordTime.h"
#include "viewer/Viewer.h"

namespace skarna {
namespace {

// Fill colours of the x, y and z series, &H00BBGGRR&.
constexpr std::uint32_t rgb(std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
    return (blue << 16) | (green << 8) | red;
}
constexpr std::array<std::uint32_t, 3> VECTOR_FILL_COLOURS = {rgb(70, 130, 180), rgb(34, 139, 34), rgb(176, 48, 96)};

// The largest value the chart's minimum starts from, so that the first positive value replaces it.
constexpr double MINIMUM_START = 1.7e308;

// rows / divisor rounded to the nearest whole number, halves to the even neighbour.
int roundedQuotient(int rows, int divisor) {
    const int quotient = rows / divisor;
    const int twiceRemainder = 2 * (rows % divisor);
    if (twiceRemainder > divisor || (twiceRemainder == divisor && quotient % 2 == 1)) return quotient + 1;
    return quotient;
}

// Automatic labelling up to `automaticUpTo` rows, above that a label on every k-th row.
int labelEvery(int rows, int automaticUpTo, int divisor) {
    return rows > automaticUpTo ? roundedQuotient(rows, divisor) : 0;
}

// Characters 12 to 19 of the time text: the clock time of "dd.mm.yyyy hh:mm:ss".
std::string rowLabel(std::string_view time) {
    return time.size() > 11 ? std::string(time.substr(11, 8)) : std::string();
}

void setShape(ChartContent& chart, int rows, int columns) {
    chart.rows = rows;
    chart.columns = columns;
    chart.values.assign(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns), 0.0);
    chart.rowLabels.assign(static_cast<std::size_t>(rows), std::string());
    chart.rowRecords.resize(static_cast<std::size_t>(rows));
    std::iota(chart.rowRecords.begin(), chart.rowRecords.end(), 1);
    chart.rowTimes.assign(static_cast<std::size_t>(rows), 0.0);
    chart.seriesForms.clear();
}

// An empty chart: a group without records charts nothing, and nothing of an
// earlier chart may stand under the new title.
void clearChart(MainWindowView& view) {
    if (view.MSChart1.rows == 0 && view.MSChart1.columns == 0 && view.Label5.empty()) return;
    setShape(view.MSChart1, 0, 0);
    view.MSChart1.legendTexts.clear();
    view.Label5.clear();
    ++view.MSChart1.revision;
}

// Row r charts `record`, with that record's time as its label and place on a time axis.
void setRowRecord(ChartContent& chart, RecordTimeReader& times, int row, int record, std::string_view time) {
    if (row < 1 || row > chart.rows) return;
    const auto at = static_cast<std::size_t>(row - 1);
    chart.rowRecords[at] = record;
    chart.rowLabels[at] = rowLabel(time);
    chart.rowTimes[at] = times.secondsOf(time);
}

SeriesForm seriesFormOf(const Viewer& viewer, int channel) {
    return {viewer.view.panel.rows[static_cast<std::size_t>(channel)].unitText, channelDefinition(channel).form};
}

std::string timeSpan(std::string_view first, std::string_view last) {
    std::string span = "time span: ";
    span.append(first).append(" -> ").append(last);
    return span;
}

// Writes a cell; a cell outside the chart's current shape is skipped. The shape
// can change under a draw while it lets pending events run.
void setValue(ChartContent& chart, int row, int column, double value) {
    if (row < 1 || row > chart.rows || column < 1 || column > chart.columns) return;
    chart.values[static_cast<std::size_t>((row - 1) * chart.columns + (column - 1))] = value;
}

void setKindByCheck1(ChartContent& chart, bool check1) {
    chart.kind = check1 ? ChartKind::Bar : ChartKind::Line;
    chart.lineWidth = check1 ? 1 : 30;
}

// The chart source line of one OBC record: "00042|-12.5". The value is written
// with "." so that it reads back the same under every locale.
std::string chartSourceLine(double messageId, double value) {
    return formatZeroPadded(messageId, 5) + "|" + formatGeneral(value, '.');
}

const std::string& captionOf(const Viewer& viewer, int channel) {
    return viewer.view.panel.rows[static_cast<std::size_t>(channel)].caption;
}

void drawBeaconOrEpsChannel(const Viewer& viewer, int channel, ChannelGroup group) {
    const TelemetryStore& store = viewer.store;
    const int n = store.count(group);
    if (n == 0) return clearChart(viewer.view);
    ChartContent& chart = viewer.view.MSChart1;
    setShape(chart, n, 1);
    chart.legendTexts = {captionOf(viewer, channel)};
    chart.seriesForms = {seriesFormOf(viewer, channel)};
    chart.labelEvery = labelEvery(n, 100, 50);
    setKindByCheck1(chart, viewer.view.Check1);
    for (int r = 1; r <= n; ++r) setValue(chart, r, 1, store.valueAt(channel, r));
    const auto timeOf = [&](int r) -> const TimeText& {
        return group == ChannelGroup::Beacon ? store.beaconAt(r).time : store.epsAt(r).time;
    };
    RecordTimeReader times;
    for (int r = 1; r <= n; ++r) setRowRecord(chart, times, r, r, timeOf(r));
    viewer.view.Label5 = timeSpan(timeOf(1), timeOf(n));
    ++chart.revision;
}

// OBC values are charted in message-ID order: they pass through the sorted
// List1. Each row keeps the record its value came from, so that its label, its
// hover text and a click on it name that record.
void drawObcChannel(const Viewer& viewer, int channel) {
    const TelemetryStore& store = viewer.store;
    const int n = store.count(ChannelGroup::Obc);
    if (n == 0) return clearChart(viewer.view);
    MainWindowView& view = viewer.view;
    ChartContent& chart = view.MSChart1;

    const bool firstSet = channelDefinition(channel).fixedChartAxis;
    double maximum = 0;
    double minimum = MINIMUM_START;
    std::vector<std::string> lines;
    lines.reserve(static_cast<std::size_t>(n));
    for (int r = 1; r <= n; ++r) {
        const double value = store.valueAt(channel, r);
        lines.push_back(chartSourceLine(store.valueAt(MESSAGE_ID_CHANNEL, r), value));
        if (firstSet) {
            if (value > maximum) maximum = value;
            // Zero and negative values never count for the minimum.
            if (value > 0 && value < minimum) minimum = value;
        }
    }
    // The records in List1's order: a stable sort keeps equal lines in record order, as List1 does.
    std::vector<int> records(static_cast<std::size_t>(n));
    std::iota(records.begin(), records.end(), 1);
    std::stable_sort(records.begin(), records.end(), [&lines](int a, int b) {
        return lessIgnoringCase(lines[static_cast<std::size_t>(a - 1)], lines[static_cast<std::size_t>(b - 1)]);
    });
    view.List1.addAll(lines);

    if (firstSet) {
        view.Label10 = "max:" + formatGeneral(maximum, viewer.settings.decimalSeparator);
        view.Label11 = "min:" + formatGeneral(minimum, viewer.settings.decimalSeparator);
        const std::vector<std::string> sorted = view.List1.entries();
        viewer.events.runPendingEvents();
        // An event handled here drew a chart of its own: that chart stays whole.
        if (view.List1.entries() != sorted) return;
    }

    setShape(chart, n, 1);
    chart.legendTexts = {captionOf(viewer, channel)};
    chart.seriesForms = {seriesFormOf(viewer, channel)};
    chart.labelEvery = labelEvery(n, 100, 50);
    setKindByCheck1(chart, view.Check1);
    if (firstSet) {
        chart.valueAxis.automatic = false;
        chart.valueAxis.maximum = maximum + 1;
        chart.valueAxis.minimum = minimum - 1;
    }
    RecordTimeReader times;
    for (int r = 1; r <= n; ++r) {
        const int record = records[static_cast<std::size_t>(r - 1)];
        setValue(chart, r, 1, store.valueAt(channel, record));
        setRowRecord(chart, times, r, record, store.obcAt(record).time);
    }
    // The span names the first and the last record in store order, whatever the rows' order.
    view.Label5 = timeSpan(store.obcAt(1).time, store.obcAt(n).time);
    ++chart.revision;
}

}  // namespace

void chooseChart(const Viewer& viewer, int channel) {
    // Only a key pressed for this click counts; one held since an earlier query does not.
    if (!viewer.keys.newlyPressedKeys().any()) {
        drawChannel(viewer, channel);
        return;
    }
    // A channel without vector partners is charted alone, so that the chart is the one its title names.
    const VectorTriple vector = groupOf(channel) == ChannelGroup::Obc ? channelDefinition(channel).vector : VectorTriple{};
    if (vector.empty()) drawChannel(viewer, channel);
    else drawVectorChart(viewer, vector.x, vector.y, vector.z);
}

void drawChannel(const Viewer& viewer, int channel) {
    MainWindowView& view = viewer.view;
    if (!view.onScreen) return;
    view.List1.clear();
    if (!view.MSChart1.valueAxis.automatic) {
        view.MSChart1.valueAxis.automatic = true;
        ++view.MSChart1.revision;
    }
    const auto group = groupOf(channel);
    if (!group) return;
    if (*group == ChannelGroup::Obc)
        drawObcChannel(viewer, channel);
    else
        drawBeaconOrEpsChannel(viewer, channel, *group);
}

void drawVectorChart(const Viewer& viewer, int x, int y, int z) {
    if (!viewer.view.onScreen) return;
    for (int channel : {x, y, z})
        if (groupOf(channel) != ChannelGroup::Obc) return;
    const TelemetryStore& store = viewer.store;
    MainWindowView& view = viewer.view;
    const int n = store.count(ChannelGroup::Obc);
    view.List1.clear();
    if (n == 0) return clearChart(view);
    ChartContent& chart = view.MSChart1;
    setShape(chart, n, 3);
    chart.labelEvery = labelEvery(n, 40, 40);
    chart.fillColours.assign(VECTOR_FILL_COLOURS.begin(), VECTOR_FILL_COLOURS.end());
    chart.legendTexts = {captionOf(viewer, x), captionOf(viewer, y), captionOf(viewer, z)};
    chart.seriesForms = {seriesFormOf(viewer, x), seriesFormOf(viewer, y), seriesFormOf(viewer, z)};
    // Every chart fits its own values; a fixed axis of an earlier chart would hide them.
    chart.valueAxis.automatic = true;
    const std::array<int, 3> channels = {x, y, z};
    for (int r = 1; r <= n; ++r)
        for (int column = 1; column <= 3; ++column) setValue(chart, r, column, store.valueAt(channels[static_cast<std::size_t>(column - 1)], r));
    RecordTimeReader times;
    for (int r = 1; r <= n; ++r) setRowRecord(chart, times, r, r, store.obcAt(r).time);
    view.Label5 = timeSpan(store.obcAt(1).time, store.obcAt(n).time);
    // The frame names the three charted channels, not only the one clicked.
    const ChannelRow& row = view.panel.rows[static_cast<std::size_t>(x)];
    view.Frame1 = captionOf(viewer, x) + ", " + captionOf(viewer, y) + ", " + captionOf(viewer, z) +
                  (row.unitText.empty() ? std::string() : " (" + row.unitText + ")");
    ++chart.revision;
}

}  // namespace skarna
