/*
 * Tests drawChannel, drawVectorChart, selectChannel and chooseChart through a ViewerSession's
 * view: what MSChart1 holds after a draw (rows, columns, labels, legend, kind, axis, revision) and
 * what the span and max/min labels, List1 and the fake platform's event and key counters show.
 * Each test fills a session with beacon, EPS or OBC records, draws, and reads the chart back one
 * column at a time through column.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "viewer/ChannelChart.h"
#include "viewer/RecordBrowser.h"
#include "ViewerSession.h"

namespace skarna {
namespace {

using test::timeOfRecord;
using test::ViewerSession;

// Rows and columns are one-based, as chart.value takes them; a chart with no rows gives an empty
// vector.
std::vector<double> column(const ChartContent& chart, int columnNumber) {
    std::vector<double> values;
    for (int row = 1; row <= chart.rows; ++row) values.push_back(chart.value(row, columnNumber));
    return values;
}

TEST(ChannelChart, BeaconChartHoldsEveryRecordWithItsClockTime) {
    ViewerSession s;
    s.addBeacon("01.02.2020 12:00:01", {{7, 3.9}});
    s.addBeacon("01.02.2020 1", {{7, -4.25}});  // a time with only one clock character
    s.addBeacon("short", {{7, 4.0}});

    drawChannel(*s, 7);

    const ChartContent& chart = s.view().MSChart1;
    EXPECT_EQ(chart.rows, 3);
    EXPECT_EQ(chart.columns, 1);
    EXPECT_EQ(column(chart, 1), (std::vector<double>{3.9, -4.25, 4.0}));
    // As the three cases show, the label is what follows the eleven-character date and its space,
    // and empty when the time is no longer than that.
    EXPECT_EQ(chart.rowLabels, (std::vector<std::string>{"12:00:01", "1", ""}));
    EXPECT_EQ(chart.legendTexts, (std::vector<std::string>{"Battery Volt"}));
    EXPECT_EQ(chart.kind, ChartKind::Bar);
    EXPECT_EQ(chart.lineWidth, 1);
    EXPECT_EQ(chart.labelEvery, 0);
    EXPECT_TRUE(chart.valueAxis.automatic);
    // The span runs from the first record's time to the last's as they were added, whatever their
    // text.
    EXPECT_EQ(s.view().Label5, "time span: 01.02.2020 12:00:01 -> short");
    EXPECT_TRUE(s.view().List1.empty());

    // Clearing Check1 switches the next draw to a line chart of width 30, and each draw raises the
    // revision.
    s.view().Check1 = false;
    const auto revision = chart.revision;
    drawChannel(*s, 7);
    EXPECT_EQ(chart.kind, ChartKind::Line);
    EXPECT_EQ(chart.lineWidth, 30);
    EXPECT_GT(chart.revision, revision);
}

TEST(ChannelChart, RowLabellingEveryKthRowRoundsHalvesToEven) {
    struct LabelCase {
        int records;
        int channelChartEvery;  // 100 rows automatic, then rows / 50
        int vectorChartEvery;   // 40 rows automatic, then rows / 40
    };
    const LabelCase cases[] = {
        {40, 0, 0}, {41, 0, 1}, {100, 0, 2}, {101, 2, 3}, {125, 2, 3}, {175, 4, 4}, {180, 4, 4},
    };
    for (const auto& c : cases) {
        ViewerSession s;
        for (int n = 1; n <= c.records; ++n) {
            // Each record number gets both an EPS and an OBC record, so channel 20 and channel 80
            // see the same number of rows.
            s.addEps(timeOfRecord(n));
            s.addObc(timeOfRecord(n));
        }
        drawChannel(*s, 20);
        EXPECT_EQ(s.view().MSChart1.labelEvery, c.channelChartEvery) << c.records << " EPS records";
        drawChannel(*s, 80);
        EXPECT_EQ(s.view().MSChart1.labelEvery, c.channelChartEvery) << c.records << " OBC records";
        drawVectorChart(*s, 85, 86, 87);
        EXPECT_EQ(s.view().MSChart1.labelEvery, c.vectorChartEvery) << c.records << " OBC records, vector";
    }
}

TEST(ChannelChart, ObcValuesAreChartedInMessageIdOrderEachRowWithItsOwnRecord) {
    ViewerSession s;
    s.addObc("01.02.2020 10:00:07", {{71, 7}, {80, 70}});
    s.addObc("01.02.2020 10:00:03", {{71, 3}, {80, 30}});
    s.addObc("01.02.2020 10:00:05", {{71, 5}, {80, 50}});

    drawChannel(*s, 80);

    const ChartContent& chart = s.view().MSChart1;
    // Each List1 entry pairs the channel 71 message ID, zero-padded to five digits, with the
    // value, sorted by ID although the records were added with IDs 7, 3, 5.
    EXPECT_EQ(s.view().List1.entries(), (std::vector<std::string>{"00003|30", "00005|50", "00007|70"}));
    EXPECT_EQ(column(chart, 1), (std::vector<double>{30, 50, 70}));
    // Label, record and value of a row belong to one record.
    EXPECT_EQ(chart.rowLabels, (std::vector<std::string>{"10:00:03", "10:00:05", "10:00:07"}));
    // rowRecords gives the one-based record behind each row: row 1 is the second record added (ID
    // 3), and record 1 (ID 7) lands on row 3.
    EXPECT_EQ(chart.rowRecords, (std::vector<int>{2, 3, 1}));
    EXPECT_EQ(chart.rowOfRecord(1), 3);
    EXPECT_EQ(chart.legendTexts, (std::vector<std::string>{"Camera OC Cnt"}));
    // The span still follows insertion order, first to last added, not the ID order of the rows.
    EXPECT_EQ(s.view().Label5, "time span: 01.02.2020 10:00:07 -> 01.02.2020 10:00:05");
    // Channel 80 is not of the first set: no max, min or fixed axis, no pause for events.
    EXPECT_EQ(s.view().Label10, "Label10");
    EXPECT_EQ(s.view().Label11, "Label11");
    EXPECT_TRUE(chart.valueAxis.automatic);
    EXPECT_EQ(s.fake.pendingEventRuns, 0);
}

TEST(ChannelChart, FirstObcSetReportsMaximumAndLeastPositiveAndFixesTheAxis) {
    ViewerSession s;
    const double values[] = {5, -3, 0, 12};
    // Channel 71 gets the record number as its message ID, so sorting by ID keeps insertion order.
    for (int n = 1; n <= 4; ++n) s.addObc(timeOfRecord(n), {{71, n}, {110, values[n - 1]}});

    drawChannel(*s, 110);

    EXPECT_EQ(s.view().Label10, "max:12");
    // The min label shows the least positive value: 5, since -3 and 0 are skipped; the fixed axis
    // then spans 4 to 13, one below that value and one above the maximum.
    EXPECT_EQ(s.view().Label11, "min:5");
    const ValueAxis& axis = s.view().MSChart1.valueAxis;
    EXPECT_FALSE(axis.automatic);
    EXPECT_EQ(axis.minimum, 4);
    EXPECT_EQ(axis.maximum, 13);
    EXPECT_EQ(s.fake.pendingEventRuns, 1);
    EXPECT_EQ(column(s.view().MSChart1, 1), (std::vector<double>{5, -3, 0, 12}));

    // The next draw starts with an automatic axis again.
    drawChannel(*s, 80);
    EXPECT_TRUE(s.view().MSChart1.valueAxis.automatic);
    // A draw of a channel outside the first set leaves Label10 as the previous first-set draw
    // wrote it.
    EXPECT_EQ(s.view().Label10, "max:12");
}

TEST(ChannelChart, FirstObcSetWithoutPositiveValuesKeepsTheStartMinimum) {
    ViewerSession s;
    s.addObc("t", {{121, -2}});
    s.addObc("t", {{121, 0}});
    drawChannel(*s, 121);
    EXPECT_EQ(s.view().Label10, "max:0");
    // With no positive value the minimum keeps its start value, shown as 1.7E+308, while the axis
    // maximum is still the maximum 0 plus 1.
    EXPECT_EQ(s.view().Label11, "min:1.7E+308");
    EXPECT_EQ(s.view().MSChart1.valueAxis.maximum, 1);
}

TEST(ChannelChart, ObcValuesReachTheChartUnchangedUnderADecimalComma) {
    ViewerSession s;
    // The decimal comma reaches only the max and min labels; List1 keeps a point and the chart
    // gets the exact doubles.
    s.settings.decimalSeparator = ',';
    s.addObc("t", {{71, 42}, {111, 12.5}});
    s.addObc("t", {{71, 43}, {111, -0.25}});

    drawChannel(*s, 111);

    EXPECT_EQ(s.view().List1.entries(), (std::vector<std::string>{"00042|12.5", "00043|-0.25"}));
    EXPECT_EQ(column(s.view().MSChart1, 1), (std::vector<double>{12.5, -0.25}));
    EXPECT_EQ(s.view().Label10, "max:12,5");
    // The min label shows 12,5 because -0.25 is not positive.
    EXPECT_EQ(s.view().Label11, "min:12,5");
}

TEST(ChannelChart, AnEventThatDrawsAnotherChartDuringTheDrawLeavesThatChartWhole) {
    ViewerSession s;
    s.addObc("t1", {{71, 1}, {76, 10}, {80, 400}});
    s.addObc("t2", {{71, 2}, {76, 20}, {80, 300}});
    // The user clicks channel 80 while the chart of channel 76 lets events run.
    s.fake.pendingEventHooks.push_back([&] { selectChannel(*s, 80); });

    selectChannel(*s, 76);

    // The hook runs inside the draw of channel 76 and selects 80; the chart afterwards holds
    // channel 80's values, legend and automatic axis, with nothing left over from 76.
    EXPECT_EQ(s.fake.pendingEventRuns, 1);
    EXPECT_EQ(s.view().selectedChannel, 80);
    EXPECT_EQ(column(s.view().MSChart1, 1), (std::vector<double>{400, 300}));
    EXPECT_EQ(s.view().MSChart1.legendTexts, (std::vector<std::string>{"Camera OC Cnt"}));
    EXPECT_TRUE(s.view().MSChart1.valueAxis.automatic);
}

TEST(ChannelChart, ANewlyPressedKeyChartsTheVectorOfTheChannel) {
    struct KeyCase {
        const char* name;
        ModifierKeys keys;
        int channel;
        int columns;  // 3 for the vector chart, 1 for the channel chart
    };
    // A key held since the last click, or pressed and let go, is no newly pressed key.
    const KeyCase cases[] = {
        {"Shift newly pressed", {true, false}, 94, 3},
        {"right button newly pressed", {false, true}, 94, 3},
        {"both", {true, true}, 94, 3},
        {"no key newly pressed", {}, 94, 1},
    };
    for (const auto& c : cases) {
        ViewerSession s;
        for (int n = 1; n <= 2; ++n) s.addObc(timeOfRecord(n), {{71, n}, {93, n}, {94, 10.0 * n}, {95, 100.0 * n}});
        // Only one key answer is queued, and keyQueries must end at 1: selecting a channel asks
        // for the keys exactly once.
        s.fake.keyAnswers = {c.keys};
        selectChannel(*s, c.channel);
        EXPECT_EQ(s.fake.keyQueries, 1) << c.name;
        EXPECT_EQ(s.view().MSChart1.columns, c.columns) << c.name;
    }
}

TEST(ChannelChart, VectorChartShowsTheTripleFittedToItsValuesUnderItsOwnTitleAndSpan) {
    ViewerSession s;
    for (int n = 1; n <= 2; ++n)
        s.addObc(timeOfRecord(n), {{71, 3 - n}, {84, n}, {93, n}, {94, 10.0 * n}, {95, 100.0 * n}});
    s.view().Check1 = false;
    drawChannel(*s, 84);  // a first-set chart: fixed axis, List1 filled, line chart
    const ChartContent before = s.view().MSChart1;
    const std::string span = s.view().Label5;

    s.fake.keyAnswers = {ModifierKeys{.shift = true}};
    chooseChart(*s, 94);

    const ChartContent& chart = s.view().MSChart1;
    EXPECT_EQ(chart.rows, 2);
    EXPECT_EQ(chart.columns, 3);
    EXPECT_EQ(chart.legendTexts, (std::vector<std::string>{"DS1 Mag X", "DS1 Mag Y", "DS1 Mag Z"}));
    EXPECT_EQ(column(chart, 1), (std::vector<double>{1, 2}));
    EXPECT_EQ(column(chart, 2), (std::vector<double>{10, 20}));
    EXPECT_EQ(column(chart, 3), (std::vector<double>{100, 200}));
    ASSERT_EQ(chart.fillColours.size(), 3u);
    // The colours are packed with red in the lowest byte, as the RGB notes beside them show.
    EXPECT_EQ(chart.fillColours[0], 0x00B48246u);  // RGB 70, 130, 180
    EXPECT_EQ(chart.fillColours[1], 0x00228B22u);  // RGB 34, 139, 34
    EXPECT_EQ(chart.fillColours[2], 0x006030B0u);  // RGB 176, 48, 96
    EXPECT_EQ(chart.rowLabels, (std::vector<std::string>{"12:00:01", "12:00:02"}));
    // The vector chart keeps the kind and line width of the previous draw, yet leaves the axis
    // automatic and List1 empty after that first-set draw.
    EXPECT_EQ(chart.kind, before.kind);
    EXPECT_EQ(chart.lineWidth, before.lineWidth);
    EXPECT_TRUE(chart.valueAxis.automatic);
    EXPECT_TRUE(s.view().List1.empty());
    // Label5 keeps the span written by the previous channel draw.
    EXPECT_EQ(s.view().Label5, span);
    EXPECT_EQ(s.view().Frame1, "DS1 Mag X, DS1 Mag Y, DS1 Mag Z (\xB5T)");
    EXPECT_GT(chart.revision, before.revision);

    // A Check1 click redraws the selected channel without asking the keys.
    s.view().selectedChannel = 94;
    s.view().Check1 = true;
    const auto queries = s.fake.keyQueries;
    drawChannel(*s, s.view().selectedChannel);
    // drawChannel is called directly, as a Check1 click does, so no key is queried and channel 94
    // is charted alone as a bar chart.
    EXPECT_EQ(s.fake.keyQueries, queries);
    EXPECT_EQ(chart.columns, 1);
    EXPECT_EQ(chart.kind, ChartKind::Bar);
    EXPECT_EQ(column(chart, 1), (std::vector<double>{20, 10}));
}

TEST(ChannelChart, AKeyOnANonVectorChannelChartsThatChannelAlone) {
    ViewerSession s;
    s.addBeacon("01.02.2020 09:00:00", {{5, 7.5}});
    s.addObc("01.02.2020 09:00:01", {{71, 1}, {110, 3}});
    drawChannel(*s, 110);

    s.fake.keyAnswers = {ModifierKeys{.shift = true}};
    selectChannel(*s, 5);

    // Channel 5 has no vector, so the pressed Shift still charts it alone, with its own legend,
    // title and one beacon value.
    EXPECT_EQ(s.view().MSChart1.legendTexts, (std::vector<std::string>{"TX PA Volt"}));
    EXPECT_EQ(column(s.view().MSChart1, 1), (std::vector<double>{7.5}));
    EXPECT_TRUE(s.view().List1.empty());
    EXPECT_EQ(s.view().Label5, "time span: 01.02.2020 09:00:00 -> 01.02.2020 09:00:00");
    EXPECT_EQ(s.view().Frame1, "TX PA Volt (V)");
    EXPECT_EQ(s.view().panel.rows[5].backColour, COLOUR_LIGHT_YELLOW);
    EXPECT_EQ(s.valueText(5), "7.50");
}

TEST(ChannelChart, AGroupWithoutRecordsEmptiesTheChartAndItsSpan) {
    ViewerSession s;
    s.addObc("01.02.2020 09:00:01", {{71, 1}, {110, 3}});
    drawChannel(*s, 110);
    const ChartContent before = s.view().MSChart1;

    drawChannel(*s, 20);  // no EPS records

    const ChartContent& chart = s.view().MSChart1;
    EXPECT_TRUE(s.view().List1.empty());
    EXPECT_TRUE(chart.valueAxis.automatic);
    EXPECT_EQ(chart.rows, 0);
    EXPECT_TRUE(chart.values.empty());
    EXPECT_GT(chart.revision, before.revision);
    EXPECT_EQ(s.view().Label5, "");
    // An empty group clears the rows, values, List1 and span, but the max label of the earlier
    // first-set draw stays.
    EXPECT_EQ(s.view().Label10, "max:3");
}

TEST(ChannelChart, Check1BeforeAnyLoadDrawsNothing) {
    ViewerSession s(false);
    drawChannel(*s, s.view().selectedChannel);
    const ChartContent& chart = s.view().MSChart1;
    EXPECT_EQ(chart.rows, 0);
    // Per the test's name, nothing is loaded in this session, so drawing leaves the revision at 0
    // and the labels at their initial text.
    EXPECT_EQ(chart.revision, 0u);
    EXPECT_EQ(s.view().Label5, "");
    EXPECT_EQ(s.view().Label10, "Label10");
}

}  // namespace
}  // namespace skarna
