#pragma once

#include <QColor>
#include <QObject>
#include <QPixmap>
#include <QPoint>
#include <QString>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "viewer/ChartContent.h"

class QCustomPlot;
class QCPGraph;

namespace skarna::window {

class MarkerLine;

// The one place that turns a ChartContent into QCustomPlot calls: bars or a line,
// one or three series with their colours and a legend above the plot, the rows
// placed by record number or by their UTC time (with the gaps between passes
// left open), and an automatic or fixed value axis. The mouse wheel and dragging
// zoom and pan along the records; hovering a bar or point names its record, time
// and value in its channel's form and unit; a marker stands at the record shown
// in the panel, and a click asks for the record under the pointer.
class ChartRenderer final : public QObject {
    Q_OBJECT
public:
    enum class KeyAxis { Records, Time };

    // idleToolTip is shown when the pointer is over no bar or point.
    ChartRenderer(QCustomPlot* plot, QString idleToolTip, QObject* parent = nullptr);

    // Draws the content when its revision differs from the one shown last; the
    // content must outlive the renderer (it lives in the session's view).
    // Returns whether it drew.
    bool show(const ChartContent& content, char decimalSeparator);
    // Places the rows by record number or by time; redraws what is shown.
    void setKeyAxis(KeyAxis axis);
    KeyAxis keyAxis() const { return keyAxis_; }
    // How much higher the key axis stands on the time axis than on records: its
    // tick labels have a second line (the date) and the axis its title, "UTC".
    // 0 on records.
    int keyAxisExtraHeight() const;
    // The marker at the record's bar or point; 0 (or a record the chart does not hold) hides it.
    void markRecord(int record);
    int markedRecord() const { return markedRecord_; }
    // Whether the marker stands in the plot, and where along the key axis (the
    // record number or the time of its row), to a pixel.
    bool markerShown() const;
    double markerKey() const;

    // The tool tip for a point of the plot widget: record, time and value(s) of
    // the bar or point there, else the idle text.
    QString toolTipAt(const QPoint& position) const;
    // The record whose bar or point lies nearest the pointer along the key axis;
    // 0 outside the plot or when nothing is charted.
    int recordAt(const QPoint& position) const;
    // The whole chart in view again, after zooming and panning.
    void resetZoom();
    // The chart as the bytes of a PNG, SVG or PDF file, by the extension
    // ("png", "svg", "pdf"; any other gives PNG); empty when it cannot be drawn.
    QByteArray chartFile(const QString& extension) const;
    QPixmap image() const;
    bool hasData() const { return rows_ > 0; }
    // Rows to be placed by their time, none of which has one: nothing is drawn.
    bool lacksTimes() const { return drawnByTime_ && rows_ > 0 && timeRows_.empty(); }
    std::uint64_t shownRevision() const { return shownRevision_; }

signals:
    // The user clicked the plot (a click, not a drag) near the record's bar or point.
    void recordClicked(int record);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setNumberLocale(char decimalSeparator);
    void draw(const ChartContent& content);
    void fitValueAxis();
    void keepKeyRangeOnRecords(double lower, double upper);
    void widenThinBars();
    void placeLegend(bool shown);
    void setTickCount();
    double keyOfRow(int row) const;
    int rowOfKey(double key) const;
    void placeMarker();
    void queueReplot();

    QCustomPlot* plot_;
    QString idleToolTip_;
    const ChartContent* content_ = nullptr;
    char decimalSeparator_ = '.';
    std::uint64_t shownRevision_ = std::numeric_limits<std::uint64_t>::max();
    KeyAxis keyAxis_ = KeyAxis::Records;
    int rows_ = 0;
    // Time axis: the rows that have a time, ordered by it.
    std::vector<std::pair<double, int>> timeRows_;
    bool drawnByTime_ = false;
    // Bars drawn as lines up from zero, where there are more of them than pixels.
    bool thinBars_ = false;
    std::vector<std::pair<QCPGraph*, QColor>> impulses_;
    MarkerLine* marker_ = nullptr;
    int markedRecord_ = 0;
    QPoint pressedAt_;
    bool pressed_ = false;
};

// The pen width in pixels of a line of the chart control's width unit: 1 stays
// a thin line, 30 becomes a clearly thicker one.
double linePixels(double chartLineWidth);

}  // namespace skarna::window
