#pragma once

#include <iterator>
#include <optional>

#include "core/BeaconChannels.h"
#include "core/EpsChannels.h"
#include "core/ObcChannels.h"

namespace skarna {

// The division of the channels over the three record tables: each block's
// channel table is one group, and the channels are numbered on from block to block.
enum class ChannelGroup { Beacon, Eps, Obc };

inline constexpr int BEACON_CHANNEL_COUNT = static_cast<int>(std::size(BEACON_CHANNELS));
inline constexpr int EPS_CHANNEL_COUNT = static_cast<int>(std::size(EPS_CHANNELS));
inline constexpr int OBC_CHANNEL_COUNT = static_cast<int>(std::size(OBC_CHANNELS));
inline constexpr int CHANNEL_COUNT = BEACON_CHANNEL_COUNT + EPS_CHANNEL_COUNT + OBC_CHANNEL_COUNT;

struct ChannelRange {
    int first;
    int last;
    constexpr int count() const { return last - first + 1; }
    constexpr bool holds(int channel) const { return channel >= first && channel <= last; }
};

constexpr ChannelRange channelRange(ChannelGroup group) {
    switch (group) {
    case ChannelGroup::Beacon: return {0, BEACON_CHANNEL_COUNT - 1};
    case ChannelGroup::Eps: return {BEACON_CHANNEL_COUNT, BEACON_CHANNEL_COUNT + EPS_CHANNEL_COUNT - 1};
    case ChannelGroup::Obc: return {BEACON_CHANNEL_COUNT + EPS_CHANNEL_COUNT, CHANNEL_COUNT - 1};
    }
    return {0, -1};
}

inline constexpr ChannelGroup CHANNEL_GROUPS[] = {ChannelGroup::Beacon, ChannelGroup::Eps, ChannelGroup::Obc};

// The group whose range holds the channel; none outside the known channels.
constexpr std::optional<ChannelGroup> groupOf(int channel) {
    for (const ChannelGroup group : CHANNEL_GROUPS)
        if (channelRange(group).holds(channel)) return group;
    return std::nullopt;
}

}  // namespace skarna
