#include "app/window/ChartRenderer.h"

#include <QEvent>
#include <QHelpEvent>
#include <QToolTip>
#include <algorithm>
#include <cmath>
#include <qcustomplot.h>

#include "app/window/WindowFonts.h"
#include "viewer/NumberFormat.h"

namespace skarna::window {
namespace {

// Series colours when a draw has set none.
const QColor DEFAULT_SERIES_COLOURS[3]{QColor(0, 84, 166), QColor(200, 60, 40), QColor(60, 150, 60)};

// Category labels chosen by the axis: whole-row steps, each tick named by its row's time.
class RowLabelTicker final : public QCPAxisTicker {
public:
    explicit RowLabelTicker(QVector<QString> labels) : labels_(std::move(labels)) { setTickCount(6); }

protected:
    double getTickStep(const QCPRange& range) override {
        return std::max(1.0, std::ceil(QCPAxisTicker::getTickStep(range)));
    }
    int getSubTickCount(double) override { return 0; }
    QString getTickLabel(double tick, const QLocale&, QChar, int) override {
        const long long row = std::llround(tick);
        return row >= 1 && row <= labels_.size() ? labels_[static_cast<int>(row - 1)] : QString();
    }

private:
    QVector<QString> labels_;
};

QColor seriesColour(const ChartContent& content, int series) {
    if (series < static_cast<int>(content.fillColours.size()) && content.fillColours[static_cast<std::size_t>(series)])
        return colourFromBgr(*content.fillColours[static_cast<std::size_t>(series)]);
    return DEFAULT_SERIES_COLOURS[series % 3];
}

QString legendText(const ChartContent& content, int series) {
    return series < static_cast<int>(content.legendTexts.size())
               ? QString::fromLatin1(content.legendTexts[static_cast<std::size_t>(series)])
               : QString();
}

}  // namespace

double linePixels(double chartLineWidth) { return chartLineWidth <= 1 ? 1.0 : std::max(1.0, chartLineWidth / 10.0); }

ChartRenderer::ChartRenderer(QCustomPlot* plot, QString idleToolTip, QObject* parent)
    : QObject(parent), plot_(plot), idleToolTip_(std::move(idleToolTip)) {
    plot_->setPlottingHints(QCP::phFastPolylines | QCP::phCacheLabels);
    plot_->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    plot_->axisRect()->setRangeDrag(Qt::Horizontal);
    plot_->axisRect()->setRangeZoom(Qt::Horizontal);
    plot_->setBackground(QBrush(colourFromBgr(0x00F0F0F0)));
    plot_->axisRect()->setBackground(QBrush(Qt::white));
    const QFont tickFont = windowFont(QStringLiteral("MS Sans Serif"), 7);
    plot_->xAxis->setTickLabelFont(tickFont);
    plot_->yAxis->setTickLabelFont(tickFont);
    plot_->xAxis->grid()->setVisible(false);
    plot_->legend->setFont(tickFont);
    plot_->legend->setRowSpacing(0);
    plot_->legend->setBrush(QBrush(QColor(255, 255, 255, 220)));
    plot_->axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignTop | Qt::AlignRight);
    plot_->installEventFilter(this);
    connect(plot_->xAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this,
            [this](const QCPRange& range) { keepKeyRangeOnRecords(range.lower, range.upper); });
}

bool ChartRenderer::show(const ChartContent& content, char decimalSeparator) {
    content_ = &content;
    decimalSeparator_ = decimalSeparator;
    if (content.revision == shownRevision_) return false;
    shownRevision_ = content.revision;
    draw(content);
    return true;
}

void ChartRenderer::draw(const ChartContent& content) {
    plot_->clearPlottables();
    const int rows = content.rows;
    const int columns = std::max(content.columns, 0);
    const bool complete = rows > 0 && columns > 0 &&
                          content.values.size() >= static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns);
    if (!complete) {
        plot_->legend->setVisible(false);
        plot_->replot(QCustomPlot::rpQueuedReplot);
        return;
    }

    QVector<double> keys(rows);
    for (int r = 0; r < rows; ++r) keys[r] = r + 1;

    QCPBarsGroup* group = nullptr;
    if (content.kind == ChartKind::Bar && columns > 1) {
        group = new QCPBarsGroup(plot_);
        group->setSpacingType(QCPBarsGroup::stAbsolute);
        group->setSpacing(0);
    }
    bool anyLegend = false;
    for (int column = 0; column < columns; ++column) {
        QVector<double> values(rows);
        for (int r = 0; r < rows; ++r) values[r] = content.values[static_cast<std::size_t>(r * columns + column)];
        const QColor colour = seriesColour(content, column);
        const QString name = legendText(content, column);
        anyLegend = anyLegend || !name.isEmpty();
        QCPAbstractPlottable* plottable = nullptr;
        if (content.kind == ChartKind::Bar) {
            auto* bars = new QCPBars(plot_->xAxis, plot_->yAxis);
            bars->setWidth(0.8 / columns);
            bars->setAntialiased(false);
            bars->setAntialiasedFill(false);
            // The outline in the fill colour keeps bars narrower than a pixel visible.
            bars->setPen(QPen(colour, 0));
            bars->setBrush(colour);
            if (group) bars->setBarsGroup(group);
            bars->setData(keys, values, true);
            plottable = bars;
        } else {
            QCPGraph* graph = plot_->addGraph(plot_->xAxis, plot_->yAxis);
            QPen pen(colour);
            pen.setWidthF(column == 0 ? linePixels(content.lineWidth) : 1.0);
            graph->setPen(pen);
            graph->setAntialiased(false);
            graph->setData(keys, values, true);
            plottable = graph;
        }
        plottable->setName(name);
        plottable->setSelectable(QCP::stNone);
    }
    plot_->legend->setVisible(anyLegend);

    QVector<QString> labels(rows);
    for (int r = 0; r < rows; ++r)
        if (r < static_cast<int>(content.rowLabels.size()))
            labels[r] = QString::fromLatin1(content.rowLabels[static_cast<std::size_t>(r)]);
    int labelled = 0;
    if (content.labelEvery > 0) {
        auto ticker = QSharedPointer<QCPAxisTickerText>::create();
        for (int row = 1; row <= rows; row += content.labelEvery) {
            ticker->addTick(row, labels[row - 1]);
            ++labelled;
        }
        plot_->xAxis->setTicker(ticker);
    } else {
        plot_->xAxis->setTicker(QSharedPointer<RowLabelTicker>::create(labels));
        labelled = std::min(rows, 8);
    }
    // Many labels stand upright so that neighbours do not overlap.
    const int room = std::max(1, plot_->axisRect()->width()) / 55;
    plot_->xAxis->setTickLabelRotation(labelled > room ? -90 : 0);

    plot_->xAxis->setRange(0.5, rows + 0.5);
    const ValueAxis& axis = content.valueAxis;
    if (!axis.automatic && QCPRange::validRange(axis.minimum, axis.maximum) && axis.minimum < axis.maximum) {
        plot_->yAxis->setRange(axis.minimum, axis.maximum);
    } else {
        // Automatic, and also a fixed range that cannot be shown (its minimum above its maximum).
        plot_->yAxis->rescale(true);
        const QCPRange range = plot_->yAxis->range();
        const double margin = range.size() > 0 ? range.size() * 0.05 : 0.5;
        plot_->yAxis->setRange(range.lower - (range.lower < 0 ? margin : 0), range.upper + margin);
    }
    plot_->replot(QCustomPlot::rpQueuedReplot);
}

void ChartRenderer::keepKeyRangeOnRecords(double lower, double upper) {
    if (!content_ || content_->rows <= 0) return;
    const double first = 0.5;
    const double last = content_->rows + 0.5;
    const double size = std::min(upper - lower, last - first);
    double newLower = std::max(lower, first);
    if (newLower + size > last) newLower = last - size;
    if (newLower != lower || newLower + size != upper) plot_->xAxis->setRange(newLower, newLower + size);
}

QString ChartRenderer::toolTipAt(const QPoint& position) const {
    if (!content_ || content_->rows <= 0 || content_->columns <= 0 || plot_->plottableCount() == 0) return idleToolTip_;
    int dataIndex = -1;
    QCPAbstractPlottable* hit = plot_->plottableAt(position, false, &dataIndex);
    if (!hit || dataIndex < 0 || dataIndex >= content_->rows) return idleToolTip_;
    const int row = dataIndex + 1;
    QString text = QStringLiteral("#%1").arg(row);
    if (dataIndex < static_cast<int>(content_->rowLabels.size()))
        text += QStringLiteral("  ") + QString::fromLatin1(content_->rowLabels[static_cast<std::size_t>(dataIndex)]);
    for (int column = 1; column <= content_->columns; ++column) {
        const QString name = legendText(*content_, column - 1);
        text += QLatin1Char('\n') + (name.isEmpty() ? QString() : name + QStringLiteral(": ")) +
                QString::fromLatin1(formatGeneral(content_->value(row, column), decimalSeparator_));
    }
    return text;
}

bool ChartRenderer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == plot_ && event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        QToolTip::showText(help->globalPos(), toolTipAt(help->pos()), plot_);
        return true;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace skarna::window
