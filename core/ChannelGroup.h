#pragma once

#include <optional>

namespace skarna {

inline constexpr int CHANNEL_COUNT = 129;  // channels 0 to 128

// The division of the channels over the three record tables.
enum class ChannelGroup { Beacon, Eps, Obc };

struct ChannelRange {
    int first;
    int last;
};

constexpr ChannelRange channelRange(ChannelGroup group) {
    switch (group) {
    case ChannelGroup::Beacon: return {0, 15};
    case ChannelGroup::Eps: return {16, 70};
    case ChannelGroup::Obc: return {71, 128};
    }
    return {0, -1};
}

// The group whose range holds the channel; none outside 0 to 128.
constexpr std::optional<ChannelGroup> groupOf(int channel) {
    if (channel < 0 || channel > 128) return std::nullopt;
    if (channel <= 15) return ChannelGroup::Beacon;
    if (channel <= 70) return ChannelGroup::Eps;
    return ChannelGroup::Obc;
}

}  // namespace skarna
