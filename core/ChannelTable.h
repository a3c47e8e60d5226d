#pragma once

#include <span>

#include "core/ChannelGroup.h"

namespace skarna {

// Every channel's definition, channel number order: the beacon, power-system
// and on-board-computer tables one after the other. Decoding, the catalogue,
// the panel, the charts, the report and the export all derive from these rows.
std::span<const ChannelDefinition> channelDefinitions();
// The rows of one group's table.
std::span<const ChannelDefinition> channelDefinitions(ChannelGroup group);
// The row of a known channel (0 to CHANNEL_COUNT - 1).
const ChannelDefinition& channelDefinition(int channel);

}  // namespace skarna
