#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <limits>

#include "viewer/ChartContent.h"

class QCustomPlot;

namespace skarna::window {

// The one place that turns a ChartContent into QCustomPlot calls: bars or a line,
// one or three series with their colours and legend texts, category labels from
// the rows' times, and an automatic or fixed value axis. Mouse wheel and dragging
// zoom and pan along the records; hovering a bar or point names its record.
class ChartRenderer final : public QObject {
    Q_OBJECT
public:
    // idleToolTip is shown when the pointer is over no bar or point.
    ChartRenderer(QCustomPlot* plot, QString idleToolTip, QObject* parent = nullptr);

    // Draws the content when its revision differs from the one shown last; the
    // content must outlive the renderer (it lives in the session's view).
    // Returns whether it drew.
    bool show(const ChartContent& content, char decimalSeparator);
    // The tool tip for a point of the plot widget: record, time and value(s) of
    // the bar or point there, else the idle text.
    QString toolTipAt(const QPoint& position) const;
    std::uint64_t shownRevision() const { return shownRevision_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void draw(const ChartContent& content);
    void keepKeyRangeOnRecords(double lower, double upper);

    QCustomPlot* plot_;
    QString idleToolTip_;
    const ChartContent* content_ = nullptr;
    char decimalSeparator_ = '.';
    std::uint64_t shownRevision_ = std::numeric_limits<std::uint64_t>::max();
};

// The pen width in pixels of a line of the chart control's width unit: 1 stays
// a thin line, 30 becomes a clearly thicker one.
double linePixels(double chartLineWidth);

}  // namespace skarna::window
