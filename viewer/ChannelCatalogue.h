#pragma once

#include <array>

#include "core/ChannelGroup.h"

namespace skarna {

struct ChannelPanel;

// One channel of the fixed catalogue. A channel without a caption has nullptr;
// a channel without a unit has the empty text.
struct CatalogueEntry {
    int channel;
    const char* caption;
    const char* unit;  // single-byte text: the micro sign is 0xB5
    ChannelGroup group;
};

using ChannelCatalogue = std::array<CatalogueEntry, CHANNEL_COUNT>;

const ChannelCatalogue& channelCatalogue();

// Writes the captions and units of the catalogue into the panel rows; rows of
// channels without a caption or unit are not touched.
void applyCatalogue(ChannelPanel& panel);

}  // namespace skarna
