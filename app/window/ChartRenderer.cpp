#include "app/window/ChartRenderer.h"

#include <QBuffer>
#include <QEvent>
#include <QFile>
#include <QFontMetrics>
#include <QFileInfo>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSvgGenerator>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QToolTip>
#include <algorithm>
#include <cmath>
#include <qcustomplot.h>

#include "app/window/WindowFonts.h"
#include "viewer/DisplayText.h"

namespace skarna::window {
namespace {

// Series colours when a draw has set none.
const QColor DEFAULT_SERIES_COLOURS[3]{QColor(0, 84, 166), QColor(200, 60, 40), QColor(60, 150, 60)};
const QColor MARKER_COLOUR(200, 30, 30);

// Between two records further apart than this (and than ten times the usual
// spacing) a line chart on the time axis leaves a gap: the satellite was out of view.
constexpr double LEAST_GAP_SECONDS = 120;

// Category labels chosen by the axis: whole-row steps (a multiple of the
// labelling step, where the chart sets one), each tick named by its row's time.
class RowLabelTicker final : public QCPAxisTicker {
public:
    RowLabelTicker(QVector<QString> labels, int every) : labels_(std::move(labels)), every_(std::max(1, every)) {
        setTickOrigin(1);
    }

protected:
    double getTickStep(const QCPRange& range) override {
        const double step = std::max(1.0, std::ceil(QCPAxisTicker::getTickStep(range)));
        return std::ceil(step / every_) * every_;
    }
    int getSubTickCount(double) override { return 0; }
    QString getTickLabel(double tick, const QLocale&, QChar, int) override {
        const long long row = std::llround(tick);
        return row >= 1 && row <= labels_.size() ? labels_[static_cast<int>(row - 1)] : QString();
    }

private:
    QVector<QString> labels_;
    int every_;
};

// Value labels at readable steps (1, 2, 2.5 or 5 times a power of ten): the
// step the tick count asks for where it labels three values inside the range;
// else the largest step that does, or two where three would overlap. An axis
// labelled "0" alone tells nothing of the size of the values around it.
class ValueTicker final : public QCPAxisTicker {
public:
    explicit ValueTicker(QCPAxis* axis) : axis_(axis) {}

protected:
    double getTickStep(const QCPRange& range) override {
        const double readable = QCPAxisTicker::getTickStep(range);
        if (!(range.size() > 0) || !std::isfinite(range.size())) return readable;
        const auto labels = [&range](double step) {
            return static_cast<int>(std::floor(range.upper / step) - std::ceil(range.lower / step)) + 1;
        };
        // Labels of digits, which reach no lower than the base line, overlap when closer than their ascent.
        const int room = axis_->axisRect()->height();
        const double leastStep = room > 0 ? range.size() * QFontMetrics(axis_->tickLabelFont()).ascent() / room : 0;
        if (labels(readable) >= LEAST_VALUE_LABELS && readable >= leastStep) return readable;
        double magnitude = 1;
        getMantissa(range.size(), &magnitude);
        for (const int wanted : {LEAST_VALUE_LABELS, 2}) {
            for (double power = magnitude * 10; power >= magnitude / 1000; power /= 10) {
                for (const double factor : {5.0, 2.5, 2.0, 1.0}) {
                    const double step = factor * power;
                    if (labels(step) >= wanted && step >= leastStep) return step;
                }
            }
        }
        return readable;
    }

private:
    static constexpr int LEAST_VALUE_LABELS = 3;
    QCPAxis* axis_;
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

int recordOfRow(const ChartContent& content, int row) {
    return row <= static_cast<int>(content.rowRecords.size()) ? content.rowRecords[static_cast<std::size_t>(row - 1)] : row;
}

// A value as the panel shows it, with its unit: "3.00 V".
QString valueText(const ChartContent& content, int column, double value, char decimalSeparator) {
    const SeriesForm form = column < static_cast<int>(content.seriesForms.size())
                                ? content.seriesForms[static_cast<std::size_t>(column)]
                                : SeriesForm{};
    QString text = QString::fromLatin1(formatInDisplayForm(form.form, value, decimalSeparator));
    if (!form.unit.empty()) text += QLatin1Char(' ') + QString::fromLatin1(form.unit);
    return text;
}

double medianStep(const std::vector<std::pair<double, int>>& timeRows) {
    std::vector<double> steps;
    for (std::size_t k = 1; k < timeRows.size(); ++k) steps.push_back(timeRows[k].first - timeRows[k - 1].first);
    if (steps.empty()) return 0;
    std::nth_element(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(steps.size() / 2), steps.end());
    return steps[steps.size() / 2];
}

}  // namespace

// The marker: a dashed vertical line over the plot, a widget of its own, so
// that moving it repaints two narrow strips and never the bars.
class MarkerLine final : public QWidget {
public:
    explicit MarkerLine(QWidget* plot) : QWidget(plot) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(QPen(MARKER_COLOUR, 1.5, Qt::DashLine));
        painter.drawLine(QPointF(width() / 2.0, 0), QPointF(width() / 2.0, height()));
    }
};

double linePixels(double chartLineWidth) { return chartLineWidth <= 1 ? 1.0 : std::max(1.0, chartLineWidth / 10.0); }

ChartRenderer::ChartRenderer(QCustomPlot* plot, QString idleToolTip, QObject* parent)
    : QObject(parent), plot_(plot), idleToolTip_(std::move(idleToolTip)) {
    setNumberLocale(decimalSeparator_);
    plot_->setPlottingHints(QCP::phFastPolylines | QCP::phCacheLabels);
    plot_->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    plot_->axisRect()->setRangeDrag(Qt::Horizontal);
    plot_->axisRect()->setRangeZoom(Qt::Horizontal);
    plot_->setBackground(QBrush(colourFromBgr(0x00F0F0F0)));
    plot_->axisRect()->setBackground(QBrush(Qt::white));
    const QFont tickFont = defaultControlFont();
    plot_->xAxis->setTickLabelFont(tickFont);
    plot_->yAxis->setTickLabelFont(tickFont);
    plot_->yAxis->setTicker(QSharedPointer<ValueTicker>::create(plot_->yAxis));
    plot_->xAxis->setLabelFont(tickFont);
    plot_->xAxis->grid()->setVisible(false);
    plot_->legend->setFont(tickFont);
    plot_->legend->setBorderPen(Qt::NoPen);
    plot_->legend->setBrush(Qt::NoBrush);
    plot_->legend->setFillOrder(QCPLegend::foColumnsFirst);
    plot_->legend->setMargins(QMargins(4, 1, 4, 0));
    plot_->legend->setIconSize(14, 8);
    plot_->legend->setColumnSpacing(12);
    // The legend stands above the plot, where it hides no bar or point.
    plot_->axisRect()->insetLayout()->take(plot_->legend);
    plot_->legend->setVisible(false);

    marker_ = new MarkerLine(plot_);

    plot_->installEventFilter(this);
    // The marker follows the axes wherever a replot, a zoom or a pan moves them.
    connect(plot_, &QCustomPlot::afterReplot, this, &ChartRenderer::placeMarker);
    connect(plot_->xAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this,
            [this](const QCPRange& range) { keepKeyRangeOnRecords(range.lower, range.upper); });
}

bool ChartRenderer::show(const ChartContent& content, char decimalSeparator) {
    content_ = &content;
    if (decimalSeparator != decimalSeparator_) {
        setNumberLocale(decimalSeparator);
        shownRevision_ = std::numeric_limits<std::uint64_t>::max();  // drawn again with the new labels
    }
    if (content.revision == shownRevision_) return false;
    shownRevision_ = content.revision;
    draw(content);
    return true;
}

void ChartRenderer::setNumberLocale(char decimalSeparator) {
    decimalSeparator_ = decimalSeparator;
    // The value axis writes its numbers with the separator of the panel, not
    // with the one the toolkit finds for the user's locale.
    QLocale numbers = decimalSeparator == ',' ? QLocale(QLocale::German) : QLocale::c();
    numbers.setNumberOptions(QLocale::OmitGroupSeparator);
    plot_->setLocale(numbers);
}

void ChartRenderer::setKeyAxis(KeyAxis axis) {
    if (axis == keyAxis_) return;
    keyAxis_ = axis;
    if (content_) draw(*content_);
}

int ChartRenderer::keyAxisExtraHeight() const {
    if (keyAxis_ == KeyAxis::Records) return 0;
    // Measured as the axis measures its labels.
    const auto height = [](const QFont& font, const QString& text) {
        return QFontMetrics(font).boundingRect(0, 0, 0, 0, Qt::TextDontClip | Qt::AlignCenter, text).height();
    };
    const QCPAxis* axis = plot_->xAxis;
    const QFont& ticks = axis->tickLabelFont();
    return height(ticks, QStringLiteral("00:00:00\n2000-01-01")) - height(ticks, QStringLiteral("00:00:00")) +
           height(axis->labelFont(), QStringLiteral("UTC")) + axis->labelPadding();
}

void ChartRenderer::placeLegend(bool shown) {
    QCPLayoutGrid* layout = plot_->plotLayout();
    const bool placed = layout->hasElement(0, 0) && layout->element(0, 0) == plot_->legend;
    if (shown && !placed) {
        layout->insertRow(0);
        layout->addElement(0, 0, plot_->legend);
        layout->setRowStretchFactor(0, 0.001);
        layout->setRowSpacing(0);
    } else if (!shown && placed) {
        layout->take(plot_->legend);
        layout->simplify();
    }
    plot_->legend->setVisible(shown);
}

// As many ticks as their labels have room for, side by side and one above the other.
void ChartRenderer::setTickCount() {
    plot_->xAxis->ticker()->setTickCount(std::clamp(plot_->width() / 110, 3, 10));
    plot_->yAxis->ticker()->setTickCount(std::clamp(plot_->height() / 45, 2, 6));
}

double ChartRenderer::keyOfRow(int row) const {
    if (keyAxis_ == KeyAxis::Records || !content_ || row > static_cast<int>(content_->rowTimes.size())) return row;
    return content_->rowTimes[static_cast<std::size_t>(row - 1)];
}

int ChartRenderer::rowOfKey(double key) const {
    if (rows_ <= 0) return 0;
    if (keyAxis_ == KeyAxis::Records) return static_cast<int>(std::clamp<long long>(std::llround(key), 1, rows_));
    if (timeRows_.empty()) return 0;
    auto after = std::lower_bound(timeRows_.begin(), timeRows_.end(), std::pair{key, 0});
    if (after == timeRows_.end()) return timeRows_.back().second;
    if (after != timeRows_.begin() && key - (after - 1)->first < after->first - key) --after;
    return after->second;
}

void ChartRenderer::draw(const ChartContent& content) {
    plot_->clearPlottables();
    impulses_.clear();
    rows_ = 0;
    timeRows_.clear();
    drawnByTime_ = false;
    const int rows = content.rows;
    const int columns = std::max(content.columns, 0);
    const bool complete = rows > 0 && columns > 0 &&
                          content.values.size() >= static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns);
    if (!complete) {
        placeLegend(false);
        marker_->hide();
        queueReplot();
        return;
    }
    rows_ = rows;
    const bool byTime = keyAxis_ == KeyAxis::Time && content.rowTimes.size() >= static_cast<std::size_t>(rows);
    drawnByTime_ = byTime;

    // The rows in the order of their keys: record order, or time order without the rows that have no time.
    std::vector<int> order;
    if (byTime) {
        timeRows_.reserve(static_cast<std::size_t>(rows));
        for (int r = 1; r <= rows; ++r)
            if (const double t = content.rowTimes[static_cast<std::size_t>(r - 1)]; std::isfinite(t)) timeRows_.push_back({t, r});
        std::stable_sort(timeRows_.begin(), timeRows_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        order.reserve(timeRows_.size());
        for (const auto& [time, row] : timeRows_) order.push_back(row);
    } else {
        order.resize(static_cast<std::size_t>(rows));
        for (int r = 1; r <= rows; ++r) order[static_cast<std::size_t>(r - 1)] = r;
    }
    const double gap = byTime ? std::max(LEAST_GAP_SECONDS, 10 * medianStep(timeRows_)) : 0;

    QCPBarsGroup* group = nullptr;
    if (content.kind == ChartKind::Bar && columns > 1) {
        group = new QCPBarsGroup(plot_);
        group->setSpacingType(QCPBarsGroup::stAbsolute);
        group->setSpacing(0);
    }
    // Before the first replot the plot's area is not laid out yet: then most of the widget's width.
    const int plotWidth = std::max({1, plot_->axisRect()->width(), plot_->width() * 4 / 5});
    // More bars than pixels: each bar is drawn as a line up from zero, which the
    // chart thins to what a pixel column can show; drawn as bars, ten thousand
    // of them overpaint each other for most of the load's time.
    thinBars_ = content.kind == ChartKind::Bar && static_cast<int>(order.size()) * columns > plotWidth;
    bool anyLegend = false;
    for (int column = 0; column < columns; ++column) {
        QVector<double> keys, values;
        keys.reserve(static_cast<qsizetype>(order.size()));
        values.reserve(static_cast<qsizetype>(order.size()));
        double lastKey = std::nan("");
        for (const int row : order) {
            const double key = byTime ? content.rowTimes[static_cast<std::size_t>(row - 1)] : row;
            // A line is broken where the records are far apart in time.
            if (byTime && content.kind == ChartKind::Line && key - lastKey > gap) {
                keys.push_back((key + lastKey) / 2);
                values.push_back(std::nan(""));
            }
            // Thin bars of several series stand side by side within their row, as grouped bars do.
            const double offset = thinBars_ && !byTime ? (column - (columns - 1) / 2.0) * 0.8 / columns : 0.0;
            keys.push_back(key + offset);
            values.push_back(content.values[static_cast<std::size_t>((row - 1) * columns + column)]);
            lastKey = key;
        }
        const QColor colour = seriesColour(content, column);
        const QString name = legendText(content, column);
        anyLegend = anyLegend || !name.isEmpty();
        QCPAbstractPlottable* plottable = nullptr;
        if (thinBars_) {
            QCPGraph* graph = plot_->addGraph(plot_->xAxis, plot_->yAxis);
            graph->setLineStyle(QCPGraph::lsImpulse);
            graph->setAdaptiveSampling(true);
            graph->setAntialiased(false);
            graph->setData(keys, values, true);
            impulses_.push_back({graph, colour});
            plottable = graph;
        } else if (content.kind == ChartKind::Bar) {
            auto* bars = new QCPBars(plot_->xAxis, plot_->yAxis);
            if (byTime) {
                bars->setWidthType(QCPBars::wtAbsolute);
                bars->setWidth(std::clamp(plotWidth / std::max<double>(1, static_cast<double>(order.size()) * columns), 1.0, 6.0));
            } else {
                bars->setWidth(0.8 / columns);
            }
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
    placeLegend(anyLegend);

    if (byTime) {
        auto ticker = QSharedPointer<QCPAxisTickerDateTime>::create();
        ticker->setTimeZone(QTimeZone::utc());
        ticker->setDateTimeFormat(QStringLiteral("hh:mm:ss\nyyyy-MM-dd"));
        plot_->xAxis->setTicker(ticker);
        plot_->xAxis->setLabel(QStringLiteral("UTC"));
    } else {
        QVector<QString> labels(rows);
        for (int r = 0; r < rows && r < static_cast<int>(content.rowLabels.size()); ++r)
            labels[r] = QString::fromLatin1(content.rowLabels[static_cast<std::size_t>(r)]);
        plot_->xAxis->setTicker(QSharedPointer<RowLabelTicker>::create(labels, content.labelEvery));
        plot_->xAxis->setLabel(QString());
    }
    setTickCount();
    resetZoom();
}

void ChartRenderer::fitValueAxis() {
    if (!content_ || rows_ <= 0) return;
    const ValueAxis& axis = content_->valueAxis;
    const bool bars = content_->kind == ChartKind::Bar;
    // Bars keep a fixed range that shows the differences of large values; a
    // line is always fitted to its values, which it would otherwise leave.
    if (bars && !axis.automatic && QCPRange::validRange(axis.minimum, axis.maximum) && axis.minimum < axis.maximum) {
        plot_->yAxis->setRange(axis.minimum, axis.maximum);
        return;
    }
    double lowest = std::numeric_limits<double>::max(), highest = std::numeric_limits<double>::lowest();
    for (const double value : content_->values) {
        if (!std::isfinite(value)) continue;
        lowest = std::min(lowest, value);
        highest = std::max(highest, value);
    }
    QCPRange range = lowest <= highest ? QCPRange(lowest, highest) : QCPRange(0, 0);
    // Bars stand on zero: their heights are only worth comparing with zero in view.
    if (bars) range.expand(0.0);
    const double margin = range.size() > 0 ? range.size() * 0.05 : std::max(0.5, std::abs(range.upper) * 0.05);
    const bool lowerOnZero = bars && range.lower == 0;
    const bool upperOnZero = bars && range.upper == 0 && range.lower < 0;
    plot_->yAxis->setRange(lowerOnZero ? 0 : range.lower - margin, upperOnZero ? 0 : range.upper + margin);
}

void ChartRenderer::resetZoom() {
    if (rows_ > 0) {
        if (keyAxis_ == KeyAxis::Time && !timeRows_.empty()) {
            const double first = timeRows_.front().first, last = timeRows_.back().first;
            const double pad = last > first ? (last - first) * 0.02 : 30;
            plot_->xAxis->setRange(first - pad, last + pad);
        } else {
            plot_->xAxis->setRange(0.5, rows_ + 0.5);
        }
        fitValueAxis();
    }
    queueReplot();
}

void ChartRenderer::queueReplot() { plot_->replot(QCustomPlot::rpQueuedReplot); }

// A thin bar is as wide as a bar of its row would be, at least a pixel.
void ChartRenderer::widenThinBars() {
    if (impulses_.empty()) return;
    const int columns = std::max(1, static_cast<int>(impulses_.size()));
    const double pixelsPerRow = keyAxis_ == KeyAxis::Records ? plot_->axisRect()->width() / plot_->xAxis->range().size() : 0;
    const double width = std::max(1.0, std::floor(0.8 * pixelsPerRow / columns));
    for (const auto& [graph, colour] : impulses_) {
        QPen pen(colour, width);
        pen.setCapStyle(Qt::FlatCap);
        graph->setPen(pen);
    }
}

void ChartRenderer::keepKeyRangeOnRecords(double lower, double upper) {
    widenThinBars();
    if (rows_ <= 0) return;
    double first = 0.5, last = rows_ + 0.5;
    if (keyAxis_ == KeyAxis::Time) {
        if (timeRows_.empty()) return;
        const double span = timeRows_.back().first - timeRows_.front().first;
        const double pad = span > 0 ? span * 0.02 : 30;
        first = timeRows_.front().first - pad;
        last = timeRows_.back().first + pad;
    }
    const double size = std::min(upper - lower, last - first);
    double newLower = std::max(lower, first);
    if (newLower + size > last) newLower = last - size;
    if (newLower != lower || newLower + size != upper) plot_->xAxis->setRange(newLower, newLower + size);
}

void ChartRenderer::markRecord(int record) {
    markedRecord_ = record;
    placeMarker();
}

void ChartRenderer::placeMarker() {
    const int row = content_ && rows_ > 0 ? content_->rowOfRecord(markedRecord_) : 0;
    const double key = row > 0 ? keyOfRow(row) : std::nan("");
    const QRect area = plot_->axisRect()->rect();
    const double x = std::isfinite(key) ? plot_->xAxis->coordToPixel(key) : -1;
    if (row <= 0 || !std::isfinite(x) || x < area.left() || x > area.right()) {
        marker_->hide();
        return;
    }
    constexpr int WIDTH = 4;
    marker_->setGeometry(static_cast<int>(std::lround(x)) - WIDTH / 2, area.top(), WIDTH, area.height());
    marker_->show();
}

bool ChartRenderer::markerShown() const { return marker_->isVisible(); }

double ChartRenderer::markerKey() const {
    return plot_->xAxis->pixelToCoord(marker_->geometry().left() + marker_->width() / 2);
}

QString ChartRenderer::toolTipAt(const QPoint& position) const {
    if (!content_ || rows_ <= 0 || content_->columns <= 0 || plot_->plottableCount() == 0) return idleToolTip_;
    int dataIndex = -1;
    QCPAbstractPlottable* hit = plot_->plottableAt(position, false, &dataIndex);
    if (!hit || dataIndex < 0 || !hit->interface1D() || dataIndex >= hit->interface1D()->dataCount()) return idleToolTip_;
    // A thin bar is found by the pointer's place along the key axis: the hit's
    // own index points into the thinned lines, a few rows off.
    const double key = thinBars_ ? plot_->xAxis->pixelToCoord(position.x()) : hit->interface1D()->dataMainKey(dataIndex);
    const int row = rowOfKey(key);
    if (row < 1 || row > content_->rows) return idleToolTip_;
    QString text = QStringLiteral("#%1").arg(recordOfRow(*content_, row));
    if (row <= static_cast<int>(content_->rowLabels.size()))
        text += QStringLiteral("  ") + QString::fromLatin1(content_->rowLabels[static_cast<std::size_t>(row - 1)]);
    for (int column = 1; column <= content_->columns; ++column) {
        const QString name = legendText(*content_, column - 1);
        text += QLatin1Char('\n') + (name.isEmpty() ? QString() : name + QStringLiteral(": ")) +
                valueText(*content_, column - 1, content_->value(row, column), decimalSeparator_);
    }
    return text;
}

int ChartRenderer::recordAt(const QPoint& position) const {
    if (!content_ || rows_ <= 0 || !plot_->axisRect()->rect().contains(position)) return 0;
    const int row = rowOfKey(plot_->xAxis->pixelToCoord(position.x()));
    return row > 0 ? recordOfRow(*content_, row) : 0;
}

QByteArray ChartRenderer::chartFile(const QString& extension) const {
    const QString kind = extension.toLower();
    QByteArray bytes;
    if (kind == QLatin1String("pdf")) {
        // The chart's own PDF writer takes a file's name: it writes a file of
        // its own, which is read back.
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("chart.pdf"));
        QFile file(path);
        if (!folder.isValid() || !plot_->savePdf(path) || !file.open(QIODevice::ReadOnly)) return {};
        return file.readAll();
    }
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (kind == QLatin1String("svg")) {
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setSize(plot_->size());
        svg.setViewBox(QRect(QPoint(0, 0), plot_->size()));
        svg.setTitle(plot_->window()->windowTitle());
        QCPPainter painter;
        if (!painter.begin(&svg)) return {};
        plot_->toPainter(&painter, plot_->width(), plot_->height());
        if (!painter.end()) return {};
        return bytes;
    }
    if (!plot_->toPixmap(0, 0, 2.0).save(&buffer, "PNG")) return {};
    return bytes;
}

QPixmap ChartRenderer::image() const { return plot_->toPixmap(); }

bool ChartRenderer::eventFilter(QObject* watched, QEvent* event) {
    if (watched != plot_) return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::ToolTip: {
        auto* help = static_cast<QHelpEvent*>(event);
        QToolTip::showText(help->globalPos(), toolTipAt(help->pos()), plot_);
        return true;
    }
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        pressed_ = mouse->button() == Qt::LeftButton;
        pressedAt_ = mouse->position().toPoint();
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // A click, not the end of a drag that panned the chart.
        if (pressed_ && mouse->button() == Qt::LeftButton && (mouse->position().toPoint() - pressedAt_).manhattanLength() < 5)
            if (const int record = recordAt(pressedAt_)) emit recordClicked(record);
        pressed_ = false;
        break;
    }
    case QEvent::Resize:
        setTickCount();
        widenThinBars();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace skarna::window
