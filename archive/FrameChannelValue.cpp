#include "archive/FrameChannelValue.h"

#include <algorithm>

#include "core/ChannelTable.h"
#include "core/DecodeFailure.h"
#include "core/FieldReaders.h"

namespace skarna {
namespace {

constexpr int EPS_DATA_TYPE = 254;
constexpr int OBC_DATA_TYPE = 128;
constexpr int FRAME_PART_POSITION = 45;
constexpr int FULL_SIZE_POSITION = 43;
constexpr int DATA_FLAG_POSITION = 46;

std::optional<double> valueOf(const FrameBuffer& buffer, const ChannelDefinition& row) {
    if (row.source.reader == FieldReader::None) return std::nullopt;
    return row.conversion(readField(buffer, row.source));
}

// Whether the OBC block of the frame writes the rows of the section.
bool sectionPresent(const FrameBuffer& buffer, ObcSection section) {
    if (section == ObcSection::Header) return true;
    const auto flags = static_cast<unsigned>(readU16LE(buffer, DATA_FLAG_POSITION));
    for (const ObcSectionLayout& layout : OBC_SECTIONS)
        if (layout.section == section) return (flags & (1u << layout.flagBit)) != 0;
    return false;
}

}  // namespace

std::optional<double> frameChannelValue(std::span<const std::uint8_t> frame, int channel) {
    const auto group = groupOf(channel);
    if (!group) return std::nullopt;
    FrameBuffer buffer;
    std::copy_n(frame.begin(), std::min<std::size_t>(frame.size(), TELEMETRY_FRAME_SIZE), buffer.frameBytes.begin() + 1);
    buffer.frameLength = TELEMETRY_FRAME_SIZE;
    try {
        const ChannelDefinition& row = channelDefinition(channel);
        if (*group == ChannelGroup::Beacon) return valueOf(buffer, row);
        const int dataType = buffer.byteAt(BEACON_CHANNELS[DATA_TYPE_CHANNEL].source.position);
        if (*group == ChannelGroup::Eps) {
            if (dataType != EPS_DATA_TYPE) return std::nullopt;
        } else {
            if (dataType != OBC_DATA_TYPE || buffer.byteAt(FRAME_PART_POSITION) != 0 ||
                readU16LE(buffer, FULL_SIZE_POSITION) == 0 || !sectionPresent(buffer, row.section)) {
                return std::nullopt;
            }
        }
        // The rows of the block decoded before this one: one that fails ends
        // the frame's decoding before the channel is reached.
        for (const ChannelDefinition& earlier : channelDefinitions(*group)) {
            if (earlier.channel == channel) break;
            if (!earlier.conversion.mayEndDecoding()) continue;
            if (*group == ChannelGroup::Obc && !sectionPresent(buffer, earlier.section)) continue;
            valueOf(buffer, earlier);
        }
        return valueOf(buffer, row);
    } catch (const DecodeFailure&) {
        return std::nullopt;
    }
}

}  // namespace skarna
