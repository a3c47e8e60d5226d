/*
 * Joins the beacon, power-system and on-board-computer channel tables into one array, built while
 * compiling, in channel-number order, and serves whole, per-group and per-channel views of it.
 * Compile-time checks first prove that each table is numbered consecutively from its group's first
 * channel, that only on-board-computer rows carry a section, and that vector rows agree, so any
 * table edit that breaks these fails the build.
 */
#include "core/ChannelTable.h"

#include <array>

namespace skarna {
namespace {

template <std::size_t N>
constexpr bool numberedFrom(const ChannelDefinition (&rows)[N], int first) {
    for (std::size_t i = 0; i < N; ++i)
        if (rows[i].channel != first + static_cast<int>(i)) return false;
    return true;
}
// Each table must run without gaps from its group's first channel number.
static_assert(numberedFrom(BEACON_CHANNELS, channelRange(ChannelGroup::Beacon).first));
static_assert(numberedFrom(EPS_CHANNELS, channelRange(ChannelGroup::Eps).first));
static_assert(numberedFrom(OBC_CHANNELS, channelRange(ChannelGroup::Obc).first));

// Only OBC channels belong to a part of the OBC block.
constexpr bool sectionsOnlyInTheObcTable() {
    for (const auto& row : BEACON_CHANNELS)
        if (row.section != ObcSection::None) return false;
    for (const auto& row : EPS_CHANNELS)
        if (row.section != ObcSection::None) return false;
    for (const auto& row : OBC_CHANNELS)
        if (row.section == ObcSection::None) return false;
    return true;
}
static_assert(sectionsOnlyInTheObcTable());

// The three channels of a vector name the same triple, and it holds each of them.
constexpr bool vectorsAgree() {
    for (const auto& row : OBC_CHANNELS) {
        if (row.vector.empty()) continue;
        const VectorTriple v = row.vector;
        // A row of a vector must itself be one of the triple's three channels.
        if (row.channel != v.x && row.channel != v.y && row.channel != v.z) return false;
        for (const int member : {v.x, v.y, v.z}) {
            // The member's channel number becomes its index into the on-board-computer table; a
            // member outside that table fails the check.
            const int index = member - channelRange(ChannelGroup::Obc).first;
            if (index < 0 || index >= OBC_CHANNEL_COUNT || !(OBC_CHANNELS[index].vector == v)) return false;
        }
    }
    return true;
}
static_assert(vectorsAgree());

constexpr std::array<ChannelDefinition, CHANNEL_COUNT> allChannels() {
    std::array<ChannelDefinition, CHANNEL_COUNT> rows{};
    std::size_t next = 0;
    for (const auto& row : BEACON_CHANNELS) rows[next++] = row;
    for (const auto& row : EPS_CHANNELS) rows[next++] = row;
    for (const auto& row : OBC_CHANNELS) rows[next++] = row;
    return rows;
}

// Built once while compiling; every view below points into this array.
constexpr std::array<ChannelDefinition, CHANNEL_COUNT> ALL_CHANNELS = allChannels();

}  // namespace

std::span<const ChannelDefinition> channelDefinitions() { return ALL_CHANNELS; }

std::span<const ChannelDefinition> channelDefinitions(ChannelGroup group) {
    const ChannelRange range = channelRange(group);
    // The group's first channel number serves directly as an index, which holds only because rows
    // sit in number order.
    return std::span(ALL_CHANNELS).subspan(static_cast<std::size_t>(range.first), static_cast<std::size_t>(range.count()));
}

// No range check; the channel number is the index.
const ChannelDefinition& channelDefinition(int channel) { return ALL_CHANNELS[static_cast<std::size_t>(channel)]; }

}  // namespace skarna
