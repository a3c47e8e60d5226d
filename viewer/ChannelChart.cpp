#include "viewer/ChannelChart.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/ChannelTable.h"
#include "viewer/NumberFormat.h"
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
}

// Writes a cell; a cell outside the chart's current shape is skipped. The shape
// can change under a draw while it lets pending events run.
void setValue(ChartContent& chart, int row, int column, double value) {
    if (row < 1 || row > chart.rows || column < 1 || column > chart.columns) return;
    chart.values[static_cast<std::size_t>((row - 1) * chart.columns + (column - 1))] = value;
}

void setRowLabel(ChartContent& chart, int row, std::string label) {
    if (row < 1 || row > chart.rows) return;
    chart.rowLabels[static_cast<std::size_t>(row - 1)] = std::move(label);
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

// The number after the "|" of a chart source line; 0 when there is none.
double sourceLineValue(std::string_view line) {
    const auto bar = line.find('|');
    if (bar == std::string_view::npos) return 0.0;
    const std::string_view text = line.substr(bar + 1);
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    (void)end;
    return error == std::errc() ? value : 0.0;
}

const std::string& captionOf(const Viewer& viewer, int channel) {
    return viewer.view.panel.rows[static_cast<std::size_t>(channel)].caption;
}

void drawBeaconOrEpsChannel(const Viewer& viewer, int channel, ChannelGroup group) {
    const TelemetryStore& store = viewer.store;
    const int n = store.count(group);
    if (n == 0) return;
    ChartContent& chart = viewer.view.MSChart1;
    setShape(chart, n, 1);
    chart.legendTexts = {captionOf(viewer, channel)};
    chart.labelEvery = labelEvery(n, 100, 50);
    setKindByCheck1(chart, viewer.view.Check1);
    for (int r = 1; r <= n; ++r) setValue(chart, r, 1, store.valueAt(channel, r));
    const auto timeOf = [&](int r) -> const TimeText& {
        return group == ChannelGroup::Beacon ? store.beaconAt(r).time : store.epsAt(r).time;
    };
    for (int r = 1; r <= n; ++r) setRowLabel(chart, r, rowLabel(timeOf(r)));
    viewer.view.Label5 = "time span: " + timeOf(1).text() + " -> " + timeOf(n).text();
    ++chart.revision;
}

// OBC values are charted in message-ID order: they pass through the sorted List1.
void drawObcChannel(const Viewer& viewer, int channel) {
    const TelemetryStore& store = viewer.store;
    const int n = store.count(ChannelGroup::Obc);
    if (n == 0) return;
    MainWindowView& view = viewer.view;
    ChartContent& chart = view.MSChart1;
    setShape(chart, n, 1);
    chart.legendTexts = {captionOf(viewer, channel)};
    chart.labelEvery = labelEvery(n, 100, 50);
    setKindByCheck1(chart, view.Check1);
    ++chart.revision;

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
    view.List1.addAll(std::move(lines));

    if (firstSet) {
        view.Label10 = "max:" + formatGeneral(maximum, viewer.settings.decimalSeparator);
        view.Label11 = "min:" + formatGeneral(minimum, viewer.settings.decimalSeparator);
        // An event handled here may draw a chart of its own; this draw then goes
        // on with List1 and the chart's shape as that one left them.
        viewer.events.runPendingEvents();
        chart.valueAxis.automatic = false;
        chart.valueAxis.maximum = maximum + 1;
        chart.valueAxis.minimum = minimum - 1;
    }

    const auto& sorted = view.List1.entries();
    for (int r = 1; r <= n; ++r) {
        const double value = r <= static_cast<int>(sorted.size()) ? sourceLineValue(sorted[static_cast<std::size_t>(r - 1)]) : 0.0;
        setValue(chart, r, 1, value);
    }
    // The labels stay in record order, so a label need not belong to the value above it.
    for (int r = 1; r <= n; ++r) setRowLabel(chart, r, rowLabel(store.obcAt(r).time));
    view.Label5 = "time span: " + store.obcAt(1).time.text() + " -> " + store.obcAt(n).time.text();
    ++chart.revision;
}

}  // namespace

void chooseChart(const Viewer& viewer, int channel) {
    // Only a key pressed for this click counts; one held since an earlier query does not.
    if (!viewer.keys.newlyPressedKeys().any()) {
        drawChannel(viewer, channel);
        return;
    }
    if (groupOf(channel) != ChannelGroup::Obc) return;
    const VectorTriple vector = channelDefinition(channel).vector;
    if (!vector.empty()) drawVectorChart(viewer, vector.x, vector.y, vector.z);
}

void drawChannel(const Viewer& viewer, int channel) {
    MainWindowView& view = viewer.view;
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
    for (int channel : {x, y, z})
        if (groupOf(channel) != ChannelGroup::Obc) return;
    const TelemetryStore& store = viewer.store;
    const int n = store.count(ChannelGroup::Obc);
    if (n == 0) return;
    ChartContent& chart = viewer.view.MSChart1;
    setShape(chart, n, 3);
    chart.labelEvery = labelEvery(n, 40, 40);
    chart.fillColours.assign(VECTOR_FILL_COLOURS.begin(), VECTOR_FILL_COLOURS.end());
    chart.legendTexts = {captionOf(viewer, x), captionOf(viewer, y), captionOf(viewer, z)};
    const std::array<int, 3> channels = {x, y, z};
    for (int r = 1; r <= n; ++r)
        for (int column = 1; column <= 3; ++column) setValue(chart, r, column, store.valueAt(channels[static_cast<std::size_t>(column - 1)], r));
    for (int r = 1; r <= n; ++r) setRowLabel(chart, r, rowLabel(store.obcAt(r).time));
    ++chart.revision;
}

}  // namespace skarna
