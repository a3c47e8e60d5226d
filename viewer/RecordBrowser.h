#pragma once

namespace skarna {

struct DecoderSession;

// Selects channel i: names it above the chart, marks its row, sets the scroll
// range to its group's count, shows the record under the scroll bar and charts it.
void selectChannel(DecoderSession& session, int channel);
// The scroll bar changed: shows the record at its position.
void onScroll(DecoderSession& session);
// Shows record n of the selected channel's group in the panel (n = 0 shows nothing).
void showRecord(DecoderSession& session, int n);

}  // namespace skarna
