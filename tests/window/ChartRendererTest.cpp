/*
 * Tests ChartRenderer on its own against a bare QCustomPlot of 600x250 pixels. The tests cover how
 * show turns a ChartContent into bar or line series and when it redraws, and how both axes and
 * their labels are laid out. They also cover hover, click and drag, the record marker on the
 * record and time axes, and file export. Content comes from the content helper, whose values
 * encode row and column, so every expected number traces back to its row. show draws only for a
 * new revision, so tests raise revision before each change they need drawn.
 */
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <qcustomplot.h>

#include "app/window/ChartRenderer.h"
#include "gtest/gtest.h"

namespace skarna::test {
namespace {

using window::ChartRenderer;

// Fills rows x columns values row by row, where row r, column k holds r*10+k (row 3, column 2
// holds 32). Row labels read "12:00:SS" with SS being the row number modulo 60, and legend texts
// read "series k".
ChartContent content(int rows, int columns, ChartKind kind) {
    ChartContent c;
    c.rows = rows;
    c.columns = columns;
    c.kind = kind;
    for (int r = 1; r <= rows; ++r) {
        char label[16];
        std::snprintf(label, sizeof label, "12:00:%02d", r % 60);
        c.rowLabels.push_back(label);
        for (int k = 1; k <= columns; ++k) c.values.push_back(r * 10.0 + k);
    }
    for (int k = 1; k <= columns; ++k) c.legendTexts.push_back("series " + std::to_string(k));
    // Revision 1 is the first one drawn; later draws need a higher number.
    c.revision = 1;
    return c;
}

class ChartRendererTest : public ::testing::Test {
protected:
    // The second argument is the tool tip the renderer gives when the pointer is over no bar, as
    // the tool tip test shows.
    ChartRendererTest() : renderer(&plot, "graphical value") { plot.resize(600, 250); }
    QCustomPlot plot;
    ChartRenderer renderer;
};

// For each kind and column count, checks the series count, names, types, colours and the last
// series' data. A line width of 1 gives a 1-pixel pen and 30 gives a 3-pixel pen; bars are drawn
// without antialiasing.
TEST_F(ChartRendererTest, KindSeriesColoursAndLegendTexts) {
    struct Case {
        const char* name;
        ChartKind kind;
        int columns;
        double lineWidth;
        double penPixels;
    };
    const Case cases[] = {
        {"one bar series", ChartKind::Bar, 1, 1, 0},
        {"thin line", ChartKind::Line, 1, 1, 1},
        {"thick line", ChartKind::Line, 1, 30, 3},
        {"three bar series", ChartKind::Bar, 3, 1, 0},
    };
    // Raised before each show, so no case is skipped as unchanged.
    std::uint64_t revision = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChartContent chart = content(7, c.columns, c.kind);
        chart.lineWidth = c.lineWidth;
        // The middle entry has no colour, and only the first and third series' colours are checked
        // below.
        chart.fillColours = {std::uint32_t{0x00B48246}, std::nullopt, std::uint32_t{0x006030B0}};
        chart.revision = ++revision;
        ASSERT_TRUE(renderer.show(chart, '.'));
        ASSERT_EQ(plot.plottableCount(), c.columns);
        for (int k = 0; k < c.columns; ++k) {
            QCPAbstractPlottable* series = plot.plottable(k);
            EXPECT_EQ(series->name(), QString("series %1").arg(k + 1));
            const bool isBars = qobject_cast<QCPBars*>(series) != nullptr;
            EXPECT_EQ(isBars, c.kind == ChartKind::Bar);
            if (isBars) {
                EXPECT_FALSE(series->antialiased());
            }
        }
        const QColor first = c.kind == ChartKind::Bar ? plot.plottable(0)->brush().color() : plot.plottable(0)->pen().color();
        EXPECT_EQ(first, QColor(70, 130, 180));
        if (c.kind == ChartKind::Line) {
            EXPECT_DOUBLE_EQ(plot.plottable(0)->pen().widthF(), c.penPixels);
        }
        if (c.columns == 3) {
            EXPECT_EQ(plot.plottable(2)->brush().color(), QColor(176, 48, 96));
        }
        auto* data = dynamic_cast<QCPPlottableInterface1D*>(plot.plottable(c.columns - 1)->interface1D());
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->dataCount(), 7);
        // Index 3 is row 4, whose last column, k = columns, holds 40 + columns.
        EXPECT_DOUBLE_EQ(data->dataMainValue(3), 40.0 + c.columns);  // row 4, last column
    }
}

// show returns whether it drew. With an equal revision, the earlier bars stay even though the kind
// changed.
TEST_F(ChartRendererTest, DrawsOnlyWhenTheRevisionChanged) {
    ChartContent chart = content(3, 1, ChartKind::Bar);
    EXPECT_TRUE(renderer.show(chart, '.'));
    chart.kind = ChartKind::Line;  // a change without a new revision is not a draw
    EXPECT_FALSE(renderer.show(chart, '.'));
    EXPECT_NE(qobject_cast<QCPBars*>(plot.plottable(0)), nullptr);
    ++chart.revision;
    EXPECT_TRUE(renderer.show(chart, '.'));
    EXPECT_NE(qobject_cast<QCPGraph*>(plot.plottable(0)), nullptr);
}

// With 175 rows, labels stand either on every fourth row (rows 1, 5, 9, ...) or, with labelEvery
// 0, on whole rows the renderer picks. Either way there are at most 10 upright ticks, each on a
// whole row and labelled with that row's time.
TEST_F(ChartRendererTest, RowLabelsStandOnEveryKthRowOrWholeRowsEachNamedByItsTime) {
    for (const int every : {4, 0}) {
        SCOPED_TRACE(every);
        ChartContent chart = content(175, 1, ChartKind::Bar);
        chart.labelEvery = every;
        chart.revision = 10 + every;
        renderer.show(chart, '.');
        plot.replot();
        const QVector<double> ticks = plot.xAxis->tickVector();
        const QVector<QString> labels = plot.xAxis->tickVectorLabels();
        ASSERT_GE(ticks.size(), 3);
        // Few enough to stand upright side by side.
        EXPECT_LE(ticks.size(), 10);
        EXPECT_EQ(plot.xAxis->tickLabelRotation(), 0);
        for (int i = 0; i < ticks.size(); ++i) {
            const int row = static_cast<int>(ticks[i]);
            EXPECT_EQ(ticks[i], row);  // whole rows only
            if (every > 0) {
                EXPECT_EQ((row - 1) % every, 0) << row;
            }
            // Ticks can fall beyond the rows, and only a tick on an existing row has a label to
            // compare.
            if (row >= 1 && row <= 175) {
                EXPECT_EQ(labels[i], QString::fromStdString(chart.rowLabels[row - 1]));
            }
        }
    }
}

// Bars with values 11 to 41 get a range from at most zero up to between 41 and 50. A valueAxis of
// {false, 4, 13} sets the range to exactly 4..13. With a lower bound near the largest double, the
// range still reaches 41.
TEST_F(ChartRendererTest, BarsStandOnZeroOrAFixedRangeAndLinesFitTheirValues) {
    ChartContent chart = content(4, 1, ChartKind::Bar);  // values 11 to 41
    renderer.show(chart, '.');
    EXPECT_LE(plot.yAxis->range().lower, 0.0);
    EXPECT_GE(plot.yAxis->range().upper, 41.0);
    EXPECT_LT(plot.yAxis->range().upper, 50.0);

    chart.valueAxis = {false, 4, 13};
    ++chart.revision;
    renderer.show(chart, '.');
    EXPECT_DOUBLE_EQ(plot.yAxis->range().lower, 4);
    EXPECT_DOUBLE_EQ(plot.yAxis->range().upper, 13);

    chart.valueAxis = {false, 1.7e308 - 1, 13};
    ++chart.revision;
    renderer.show(chart, '.');
    EXPECT_GE(plot.yAxis->range().upper, 41.0);

    // Bars of nothing but zeros stand on the axis, not in the middle of it.
    chart.values.assign(4, 0.0);
    chart.valueAxis = {};
    ++chart.revision;
    renderer.show(chart, '.');
    EXPECT_EQ(plot.yAxis->range().lower, 0.0);
    EXPECT_GT(plot.yAxis->range().upper, 0.0);
    // Restored for the line case, which expects a range fitted to 11..41.
    chart.values = {11, 21, 31, 41};

    // A line leaves neither zero nor a fixed range in view, only its values.
    chart.kind = ChartKind::Line;
    chart.valueAxis = {false, 4, 13};
    ++chart.revision;
    renderer.show(chart, '.');
    // The line's range pads 11..41 a little (lower between 5 and 11, upper between 41 and 45),
    // ignoring both zero and the fixed 4..13.
    EXPECT_GT(plot.yAxis->range().lower, 5.0);
    EXPECT_LT(plot.yAxis->range().lower, 11.0);
    EXPECT_GT(plot.yAxis->range().upper, 41.0);
    EXPECT_LT(plot.yAxis->range().upper, 45.0);
}

// For each data set and each plot height from 90 to 600 pixels, at least three tick labels must
// fall inside the shown range. Neighbouring labels must stand at least one digit's height apart,
// so they cannot overlap.
TEST_F(ChartRendererTest, TheValueAxisLabelsThreeValuesInsideItsRangeWithoutOverlap) {
    struct Case {
        const char* name;
        ChartKind kind;
        std::vector<double> values;
        ValueAxis axis;
    };
    const Case cases[] = {
        {"a magnetometer around zero", ChartKind::Line, {-45, 12, 45, -20}, {}},
        {"the same as bars", ChartKind::Bar, {-45, 12, 45, -20}, {}},
        {"a voltage up to 3.5 on zero", ChartKind::Bar, {3.5, 3.0, 3.25, 3.4}, {}},
        {"small values", ChartKind::Line, {0.012, 0.015, 0.0131, 0.014}, {}},
        {"a counter on its fixed range", ChartKind::Bar, {1000040, 1000050, 1000060, 1000070}, {false, 1000000, 1000100}},
    };
    // The plot is shown and exposed so that each resize lays out a real axis rect.
    plot.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&plot));
    const int labelHeight = QFontMetrics(plot.yAxis->tickLabelFont()).ascent();  // of digits
    int revision = 1;
    for (const Case& c : cases) {
        ChartContent chart = content(4, 1, c.kind);
        chart.values = c.values;
        chart.valueAxis = c.axis;
        chart.revision = ++revision;
        renderer.show(chart, '.');
        // From the chart of a window on a screen of 800x600 to a tall one.
        for (const int height : {90, 135, 250, 600}) {
            plot.resize(600, height);
            // Lets the resize take effect before the replots.
            QApplication::processEvents();
            plot.replot();
            plot.replot();  // the ticks of the laid-out axis
            const QCPRange shown = plot.yAxis->range();
            QStringList inside;
            std::vector<double> pixels;
            for (int i = 0; i < plot.yAxis->tickVector().size(); ++i) {
                const double tick = plot.yAxis->tickVector()[i];
                // Ticks outside the shown range are not drawn, so they neither count nor can
                // overlap.
                if (!shown.contains(tick)) continue;
                inside << plot.yAxis->tickVectorLabels()[i];
                pixels.push_back(plot.yAxis->coordToPixel(tick));
            }
            SCOPED_TRACE(std::string(c.name) + " on " + std::to_string(plot.axisRect()->height()) + " px: " +
                         inside.join(QStringLiteral(" ")).toStdString());
            EXPECT_GE(inside.size(), 3);
            for (std::size_t k = 1; k < pixels.size(); ++k) EXPECT_GE(std::abs(pixels[k] - pixels[k - 1]), labelHeight);
        }
    }
}

// The value axis once wrote "7,7" beside a panel showing "7.72": its labels
// followed the toolkit's locale (en_DK writes a comma), the panel the
// separator the program chose.
TEST(ChartValueAxis, WritesTheSeparatorOfThePanel) {
    // For each separator, values around 7.7 are drawn and the tick labels must contain that
    // separator and not the other. The last '.' checks that a ',' used before does not stay.
    QCustomPlot plot;
    plot.resize(600, 250);
    plot.setLocale(QLocale(QLocale::Danish));  // as the toolkit found the user's locale
    ChartRenderer renderer(&plot, "graphical value");
    ChartContent chart = content(4, 1, ChartKind::Line);
    chart.values = {7.675, 7.7, 7.725, 7.71};
    for (const char separator : {'.', ',', '.'}) {
        SCOPED_TRACE(separator);
        ++chart.revision;
        renderer.show(chart, separator);
        plot.replot();
        const QString labels = plot.yAxis->tickVectorLabels().join(QStringLiteral(" "));
        const QChar other = separator == '.' ? QLatin1Char(',') : QLatin1Char('.');
        EXPECT_TRUE(labels.contains(QLatin1Char(separator))) << labels.toStdString();
        EXPECT_FALSE(labels.contains(other)) << labels.toStdString();
    }
}

// Before any show, the tip is the fallback text. Over row 3 at height 5, the tip gives the record
// number, the row label and the value written with the ',' passed to show. Half way between rows 3
// and 4, it falls back again.
TEST_F(ChartRendererTest, ToolTipNamesTheRecordTimeAndValueUnderThePointer) {
    ChartContent chart = content(5, 1, ChartKind::Bar);
    EXPECT_EQ(renderer.toolTipAt(QPoint(10, 10)), "graphical value");
    renderer.show(chart, ',');
    chart.values[2] = 12.5;
    plot.replot();
    const QPoint onBar(static_cast<int>(plot.xAxis->coordToPixel(3)), static_cast<int>(plot.yAxis->coordToPixel(5)));
    EXPECT_EQ(renderer.toolTipAt(onBar), "#3  12:00:03\nseries 1: 12,5");
    const QPoint betweenBars(static_cast<int>(plot.xAxis->coordToPixel(3.5)), static_cast<int>(plot.yAxis->coordToPixel(5)));
    EXPECT_EQ(renderer.toolTipAt(betweenBars), "graphical value");
}

// Dragging and wheel zoom act only along the key axis. A range set past the last row is shifted
// back to end at 100.5, half a row past row 100, and keeps its width of 30.
TEST_F(ChartRendererTest, DraggingAndWheelStayAlongTheRecords) {
    const ChartContent chart = content(100, 1, ChartKind::Bar);
    renderer.show(chart, '.');
    EXPECT_TRUE(plot.interactions().testFlag(QCP::iRangeDrag));
    EXPECT_TRUE(plot.interactions().testFlag(QCP::iRangeZoom));
    EXPECT_EQ(plot.axisRect()->rangeDrag(), Qt::Horizontal);
    EXPECT_EQ(plot.axisRect()->rangeZoom(), Qt::Horizontal);
    // Panned past the last record, the view stops at it.
    plot.xAxis->setRange(90, 120);
    EXPECT_DOUBLE_EQ(plot.xAxis->range().upper, 100.5);
    EXPECT_DOUBLE_EQ(plot.xAxis->range().size(), 30);
}

// Rows with their records' times: two passes an hour apart, ten seconds between frames.
ChartContent twoPasses(ChartKind kind) {
    ChartContent chart = content(6, 1, kind);
    const double start = 1'764'000'000;
    // Rows 3 and 4 lie 3580 apart, far more than the 10 between frames within a pass.
    chart.rowTimes = {start, start + 10, start + 20, start + 3600, start + 3610, start + 3620};
    // Here row i holds record i; the marker test reorders them.
    chart.rowRecords = {1, 2, 3, 4, 5, 6};
    return chart;
}

// On the time axis each point's key is its row time, and an extra NaN point between the passes
// breaks the line, so 6 rows give 7 points; the range pads both ends. Switching back to records
// redraws without a new show, giving 6 points keyed 1 to 6.
TEST_F(ChartRendererTest, OnTheTimeAxisRowsStandAtTheirTimesAndALineBreaksBetweenPasses) {
    renderer.setKeyAxis(ChartRenderer::KeyAxis::Time);
    ChartContent chart = twoPasses(ChartKind::Line);
    renderer.show(chart, '.');
    auto* line = qobject_cast<QCPGraph*>(plot.plottable(0));
    ASSERT_NE(line, nullptr);
    EXPECT_FALSE(plot.xAxis->ticker().dynamicCast<QCPAxisTickerDateTime>().isNull());
    // The six points and one gap between the passes.
    ASSERT_EQ(line->dataCount(), 7);
    EXPECT_DOUBLE_EQ(line->data()->at(0)->key, chart.rowTimes[0]);
    // Index 3 is the inserted gap, after the three rows of the first pass.
    EXPECT_TRUE(std::isnan(line->data()->at(3)->value));
    EXPECT_DOUBLE_EQ(line->data()->at(6)->key, chart.rowTimes[5]);
    EXPECT_LT(plot.xAxis->range().lower, chart.rowTimes[0]);
    EXPECT_GT(plot.xAxis->range().upper, chart.rowTimes[5]);

    // Back to record numbers: the same rows, one after the other.
    renderer.setKeyAxis(ChartRenderer::KeyAxis::Records);
    line = qobject_cast<QCPGraph*>(plot.plottable(0));
    ASSERT_EQ(line->dataCount(), 6);
    EXPECT_DOUBLE_EQ(line->data()->at(5)->key, 6);
}

// rowRecords maps row to record, so record 4 sits in row 5, and markRecord puts the marker at that
// row's key. An unknown record such as 99 hides the marker. A click over row 2 names that row's
// record, 1, while a press moved 60 pixels before release is a drag and names none.
TEST_F(ChartRendererTest, TheMarkerStandsAtTheShownRecordAndAClickNamesTheRecordUnderThePointer) {
    ChartContent chart = twoPasses(ChartKind::Bar);
    chart.rowRecords = {3, 1, 2, 6, 4, 5};  // rows in another order than the records, as OBC charts have them
    plot.show();
    renderer.show(chart, '.');
    plot.replot();
    EXPECT_FALSE(renderer.markerShown());
    // To a pixel of the key axis.
    const double pixel = plot.xAxis->pixelToCoord(1) - plot.xAxis->pixelToCoord(0);

    renderer.markRecord(4);
    EXPECT_TRUE(renderer.markerShown());
    EXPECT_NEAR(renderer.markerKey(), 5, pixel);  // record 4 is charted in row 5
    renderer.markRecord(99);
    EXPECT_FALSE(renderer.markerShown());

    int clicked = 0;
    QObject::connect(&renderer, &ChartRenderer::recordClicked, [&clicked](int record) { clicked = record; });
    const QPoint overRow2(static_cast<int>(plot.xAxis->coordToPixel(2.2)), static_cast<int>(plot.yAxis->coordToPixel(1)));
    QTest::mouseClick(&plot, Qt::LeftButton, Qt::NoModifier, overRow2);
    EXPECT_EQ(clicked, 1);
    // A drag pans the chart and asks for no record.
    clicked = 0;
    QTest::mousePress(&plot, Qt::LeftButton, Qt::NoModifier, overRow2);
    QTest::mouseMove(&plot, overRow2 + QPoint(60, 0));
    QTest::mouseRelease(&plot, Qt::LeftButton, Qt::NoModifier, overRow2 + QPoint(60, 0));
    EXPECT_EQ(clicked, 0);

    renderer.setKeyAxis(ChartRenderer::KeyAxis::Time);
    renderer.markRecord(4);
    plot.replot();
    // On the time axis the marker stands at the time of row 5, which holds record 4, within one
    // pixel.
    EXPECT_NEAR(renderer.markerKey(), chart.rowTimes[4], plot.xAxis->pixelToCoord(1) - plot.xAxis->pixelToCoord(0));
    // A point 2 seconds after row 6's time lies in row 6, which holds record 5.
    EXPECT_EQ(renderer.recordAt(QPoint(static_cast<int>(plot.xAxis->coordToPixel(chart.rowTimes[5] + 2)), 40)), 5);
}

// seriesForms gives the series a unit and a form. TwoDecimals with ',' turns 3.456 into "3,46 V",
// and Hex turns 0x53 into "0x53" with no unit. Height 1 lies inside every bar, since the smallest
// value is 1.
TEST_F(ChartRendererTest, HoverTextGivesTheValueInTheChannelsFormWithItsUnit) {
    ChartContent chart = content(3, 1, ChartKind::Bar);
    chart.values = {3.456, 0x53, 1};
    chart.seriesForms = {{"V", DisplayForm::TwoDecimals}};
    renderer.show(chart, ',');
    plot.replot();
    const auto tipAt = [&](int row, double value) {
        return renderer.toolTipAt(QPoint(static_cast<int>(plot.xAxis->coordToPixel(row)), static_cast<int>(plot.yAxis->coordToPixel(value))));
    };
    EXPECT_EQ(tipAt(1, 1), "#1  12:00:01\nseries 1: 3,46 V");
    chart.seriesForms = {{"", DisplayForm::Hex}};
    ++chart.revision;
    renderer.show(chart, ',');
    plot.replot();
    EXPECT_EQ(tipAt(2, 1), "#2  12:00:02\nseries 1: 0x53");
}

// With 3000 rows on a plot a few hundred pixels wide, the bars become a graph of 1-pixel impulse
// lines from zero, one point per row. Zoomed in, the pen widens.
TEST_F(ChartRendererTest, MoreBarsThanPixelsAreDrawnAsLinesUpFromZeroThatWidenWhenZoomedIn) {
    plot.show();
    ChartContent chart = content(3000, 1, ChartKind::Bar);
    renderer.show(chart, '.');
    plot.replot();
    auto* bars = qobject_cast<QCPGraph*>(plot.plottable(0));
    ASSERT_NE(bars, nullptr);
    EXPECT_EQ(bars->lineStyle(), QCPGraph::lsImpulse);
    EXPECT_EQ(bars->dataCount(), 3000);
    EXPECT_EQ(bars->pen().color(), QColor(0, 84, 166));
    EXPECT_EQ(bars->pen().widthF(), 1.0);
    const QPoint onRow(static_cast<int>(plot.xAxis->coordToPixel(1500)), static_cast<int>(plot.yAxis->coordToPixel(100)));
    // The record under the pointer, to the few rows that one pixel column holds.
    const QString tip = renderer.toolTipAt(onRow);
    const double rowsPerPixel = 3000.0 / plot.axisRect()->width();
    // The tip starts with "#N", so the first word without '#' is the record number, which must lie
    // within one pixel column's rows of 1500.
    EXPECT_NEAR(tip.section(' ', 0, 0).mid(1).toInt(), 1500, rowsPerPixel + 1) << tip.toStdString();

    // Zoomed in to a few rows, each is as wide as a bar of its row.
    plot.xAxis->setRange(100.5, 110.5);
    // Each of the 10 rows spans width/10 pixels, and the pen must cover at least 0.8 of that, less
    // one pixel.
    EXPECT_GE(bars->pen().widthF(), 0.8 * plot.axisRect()->width() / 10 - 1);
}

// chartFile returns the bytes of the chart in the format named by the extension, and "PNG" is
// taken like "png". Each result is checked by its leading bytes, the signature of a PNG file, an
// XML (SVG) file or a PDF file.
TEST_F(ChartRendererTest, DrawsTheChartAsPngSvgAndPdf) {
    renderer.show(content(20, 1, ChartKind::Bar), '.');
    struct Case {
        const char* extension;
        QByteArray start;
    };
    for (const Case& c : {Case{"png", "\x89PNG"}, Case{"PNG", "\x89PNG"}, Case{"svg", "<?xml"}, Case{"pdf", "%PDF"}}) {
        SCOPED_TRACE(c.extension);
        const QByteArray bytes = renderer.chartFile(c.extension);
        EXPECT_TRUE(bytes.startsWith(c.start)) << bytes.left(16).toStdString();
    }
}

}  // namespace
}  // namespace skarna::test
