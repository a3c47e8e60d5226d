#pragma once

namespace skarna {

struct Viewer;

// Picks the chart by the key state: Shift or the right mouse button newly
// pressed gives the vector chart of an OBC vector channel, else the channel chart.
void chooseChart(const Viewer& viewer, int channel);
// Charts the channel over all records of its group into MSChart1.
void drawChannel(const Viewer& viewer, int channel);
// Charts the three components of an OBC vector into MSChart1.
void drawVectorChart(const Viewer& viewer, int x, int y, int z);

}  // namespace skarna
