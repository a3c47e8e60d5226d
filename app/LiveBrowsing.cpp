/*
 * Keeps, per channel group, the count shown at the last showArrived and the count at which the
 * user left the newest record, AT_NEWEST while following. The scrollbar's position equals the
 * group's count exactly when the newest record is shown, and every decision compares the position
 * with these counts. Groups index both arrays through their ChannelGroup value.
 */
#include "app/LiveBrowsing.h"

#include "core/ChannelTable.h"
#include "viewer/ChannelChart.h"
#include "viewer/RecordBrowser.h"
#include "viewer/Viewer.h"

namespace skarna {
namespace {

// The chart shown is drawn again with the new records: the vector chart when
// three components are shown, else the selected channel's chart.
void drawSelectedChart(const Viewer& viewer) {
    const int channel = viewer.view.selectedChannel;
    const VectorTriple vector = channelDefinition(channel).vector;
    // The vector chart needs both three chart columns and a channel that defines a vector.
    if (viewer.view.MSChart1.columns == 3 && !vector.empty()) {
        drawVectorChart(viewer, vector.x, vector.y, vector.z);
    } else {
        drawChannel(viewer, channel);
    }
}

}  // namespace

void LiveBrowsing::start() {
    countsShown_ = {};
    leftAt_ = {AT_NEWEST, AT_NEWEST, AT_NEWEST};
}

bool LiveBrowsing::showArrived(const Viewer& viewer) {
    const auto group = groupOf(viewer.view.selectedChannel);
    if (!group) return false;
    const auto g = static_cast<std::size_t>(*group);
    const int count = viewer.store.count(*group);
    const int position = viewer.view.HScroll1.position;
    // Following, with 10 records shown and the position now 7, the user moved: the group is marked
    // left at 10.
    if (leftAt_[g] == AT_NEWEST && countsShown_[g] > 0 && position != countsShown_[g]) leftAt_[g] = countsShown_[g];
    // Scrolling back to the current count counts as returning to the newest.
    if (leftAt_[g] != AT_NEWEST && position == count) leftAt_[g] = AT_NEWEST;

    const bool arrived = count != countsShown_[g];
    // Every group's count is taken, so a group selected later does not see records that arrived
    // meanwhile as new.
    for (const ChannelGroup each : CHANNEL_GROUPS) countsShown_[static_cast<std::size_t>(each)] = viewer.store.count(each);
    if (!arrived) return false;
    // A user who moved away keeps the position; only the panel and chart are redrawn.
    if (leftAt_[g] == AT_NEWEST) viewer.view.HScroll1.position = count;
    onScroll(viewer);
    drawSelectedChart(viewer);
    return true;
}

int LiveBrowsing::arrivedSinceMoved(const Viewer& viewer) const {
    const auto group = groupOf(viewer.view.selectedChannel);
    if (!group) return 0;
    const int leftAt = leftAt_[static_cast<std::size_t>(*group)];
    // Left at 10 with 25 records now gives 15.
    return leftAt == AT_NEWEST ? 0 : viewer.store.count(*group) - leftAt;
}

void LiveBrowsing::goToNewest(const Viewer& viewer) {
    const auto group = groupOf(viewer.view.selectedChannel);
    if (!group) return;
    leftAt_[static_cast<std::size_t>(*group)] = AT_NEWEST;
    viewer.view.HScroll1.position = viewer.store.count(*group);
    onScroll(viewer);
}

}  // namespace skarna
