#pragma once

#include <array>

namespace skarna {

struct Viewer;

// How the window's panel and chart follow a live pass. The panel shows the
// newest record of the selected channel's group as records arrive, unless
// the user has moved to another record: then it stays there and the window
// offers "Go to newest" with the number of records that arrived since. The
// chart of the selected channel grows with the records.
class LiveBrowsing {
public:
    // A new pass: the user stands at the newest record.
    void start();
    // Called when records have arrived (at most a few times a second) and on
    // the window's regular tick: notes whether the user moved away from or
    // back to the newest record, and when the selected group has new records
    // shows the newest (if the user is there) and draws the chart again.
    // True when the view changed.
    bool showArrived(const Viewer& viewer);
    // Records of the selected group that arrived since the user moved away
    // from the newest; 0 while the user is at the newest.
    int arrivedSinceMoved(const Viewer& viewer) const;
    // "Go to newest": the newest record of the selected group is shown and
    // followed again.
    void goToNewest(const Viewer& viewer);

private:
    static constexpr int AT_NEWEST = -1;
    std::array<int, 3> countsShown_{};  // per group, at the last showArrived
    std::array<int, 3> leftAt_{AT_NEWEST, AT_NEWEST, AT_NEWEST};  // the group's count when the user moved away
};

}  // namespace skarna
