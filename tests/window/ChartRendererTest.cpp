#include <QApplication>
#include <qcustomplot.h>

#include "app/window/ChartRenderer.h"
#include "gtest/gtest.h"

namespace skarna::test {
namespace {

using window::ChartRenderer;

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
    c.revision = 1;
    return c;
}

class ChartRendererTest : public ::testing::Test {
protected:
    ChartRendererTest() : renderer(&plot, "graphical value") { plot.resize(600, 250); }
    QCustomPlot plot;
    ChartRenderer renderer;
};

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
    std::uint64_t revision = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChartContent chart = content(7, c.columns, c.kind);
        chart.lineWidth = c.lineWidth;
        chart.fillColours = {std::uint32_t{0x00B48246}, std::nullopt, std::uint32_t{0x006030B0}};
        chart.revision = ++revision;
        ASSERT_TRUE(renderer.show(chart, '.'));
        ASSERT_EQ(plot.plottableCount(), c.columns);
        for (int k = 0; k < c.columns; ++k) {
            QCPAbstractPlottable* series = plot.plottable(k);
            EXPECT_EQ(series->name(), QString("series %1").arg(k + 1));
            const bool isBars = qobject_cast<QCPBars*>(series) != nullptr;
            EXPECT_EQ(isBars, c.kind == ChartKind::Bar);
            if (isBars) EXPECT_FALSE(series->antialiased());
        }
        const QColor first = c.kind == ChartKind::Bar ? plot.plottable(0)->brush().color() : plot.plottable(0)->pen().color();
        EXPECT_EQ(first, QColor(70, 130, 180));
        if (c.kind == ChartKind::Line) EXPECT_DOUBLE_EQ(plot.plottable(0)->pen().widthF(), c.penPixels);
        if (c.columns == 3) EXPECT_EQ(plot.plottable(2)->brush().color(), QColor(176, 48, 96));
        auto* data = dynamic_cast<QCPPlottableInterface1D*>(plot.plottable(c.columns - 1)->interface1D());
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->dataCount(), 7);
        EXPECT_DOUBLE_EQ(data->dataMainValue(3), 40.0 + c.columns);  // row 4, last column
    }
}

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
            if (every > 0) EXPECT_EQ((row - 1) % every, 0) << row;
            if (row >= 1 && row <= 175) EXPECT_EQ(labels[i], QString::fromStdString(chart.rowLabels[row - 1]));
        }
    }
}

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

    // A line leaves neither zero nor a fixed range in view, only its values.
    chart.kind = ChartKind::Line;
    chart.valueAxis = {false, 4, 13};
    ++chart.revision;
    renderer.show(chart, '.');
    EXPECT_GT(plot.yAxis->range().lower, 5.0);
    EXPECT_LT(plot.yAxis->range().lower, 11.0);
    EXPECT_GT(plot.yAxis->range().upper, 41.0);
    EXPECT_LT(plot.yAxis->range().upper, 45.0);
}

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

}  // namespace
}  // namespace skarna::test
