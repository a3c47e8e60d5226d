#pragma once

namespace skarna {

struct ChannelPanel;

// Writes the captions and units of the channel tables into the panel rows;
// rows of channels without a caption or unit are not touched, so they keep
// the window's initial "Option1" and an empty unit.
void applyCatalogue(ChannelPanel& panel);

}  // namespace skarna
