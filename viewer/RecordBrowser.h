#pragma once

namespace skarna {

struct MainWindowView;
struct Viewer;

// The message belongs to a beacon record; once a record of another group is
// shown, or other data are loaded, it no longer describes anything in view.
void forgetMessage(MainWindowView& view);

// Selects channel i: names it above the chart, marks its row, sets the scroll
// range to its group's count, shows the record under the scroll bar and charts it.
void selectChannel(const Viewer& viewer, int channel);
// The scroll bar changed: shows the record at its position.
void onScroll(const Viewer& viewer);
// Shows record n of the selected channel's group in the panel (n = 0 shows nothing).
void showRecord(const Viewer& viewer, int n);
// What the window shows after each capture file: channel 5 selected, its row
// chosen and the record under the scroll bar shown.
void refreshAfterLoad(const Viewer& viewer);
// Empties what describes a shown record beside the values (its time, the text
// message, the OBC record's time lines, channel decision and data flag), for a
// view that holds no record to describe.
void forgetShownRecord(const Viewer& viewer);

}  // namespace skarna
