/*
 * Extracts one channel's value from raw frames without a full decode. The constructor finds the
 * channel's group and row, and collects the earlier rows of that group whose conversions may end
 * decoding. Each call copies the frame into the object's own buffer and checks the data type; for
 * OBC it also checks the frame part, the full size and the section flags. It then runs the
 * collected earlier rows and converts the channel's field. The buffer is a member reused by every
 * call, so one object serves one caller at a time.
 */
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
    // A row without a reader has nothing to read, so it gives no value.
    if (row.source.reader == FieldReader::None) return std::nullopt;
    return row.conversion(readField(buffer, row.source));
}

// Whether the OBC block of the frame writes the rows of the section.
bool sectionPresent(const FrameBuffer& buffer, ObcSection section) {
    if (section == ObcSection::Header) return true;
    // The section flags are a 16-bit little-endian word; each section's layout names its bit.
    const auto flags = static_cast<unsigned>(readU16LE(buffer, DATA_FLAG_POSITION));
    for (const ObcSectionLayout& layout : OBC_SECTIONS)
        if (layout.section == section) return (flags & (1u << layout.flagBit)) != 0;
    // A section without a layout counts as absent.
    return false;
}

}  // namespace

FrameChannelValue::FrameChannelValue(int channel) : group_(groupOf(channel)) {
    // A channel in no group leaves row_ null, and operator() then returns no value for every
    // frame.
    if (!group_) return;
    row_ = &channelDefinition(channel);
    for (const ChannelDefinition& earlier : channelDefinitions(*group_)) {
        // Walking stops at the channel itself, so only rows listed before it are collected.
        if (earlier.channel == channel) break;
        if (earlier.conversion.mayEndDecoding()) mayFailBefore_.push_back(&earlier);
    }
    buffer_.frameLength = TELEMETRY_FRAME_SIZE;
}

std::optional<double> FrameChannelValue::operator()(std::span<const std::uint8_t> frame) {
    if (!group_) return std::nullopt;
    std::copy_n(frame.begin(), std::min<std::size_t>(frame.size(), TELEMETRY_FRAME_SIZE), buffer_.frameBytes.begin() + 1);
    try {
        if (*group_ == ChannelGroup::Beacon) return valueOf(buffer_, *row_);
        const int dataType = buffer_.byteAt(BEACON_CHANNELS[DATA_TYPE_CHANNEL].source.position);
        if (*group_ == ChannelGroup::Eps) {
            if (dataType != EPS_DATA_TYPE) return std::nullopt;
        } else if (dataType != OBC_DATA_TYPE || buffer_.byteAt(FRAME_PART_POSITION) != 0 ||
                   readU16LE(buffer_, FULL_SIZE_POSITION) == 0 || !sectionPresent(buffer_, row_->section)) {
            return std::nullopt;
        }
        // A row decoded before this one that fails ends the frame's decoding
        // before the channel is reached.
        for (const ChannelDefinition* earlier : mayFailBefore_) {
            // An earlier OBC row whose section is absent is not decoded, so it cannot end the
            // decoding.
            if (*group_ == ChannelGroup::Obc && !sectionPresent(buffer_, earlier->section)) continue;
            // The value is discarded; only a thrown DecodeFailure matters here.
            valueOf(buffer_, *earlier);
        }
        return valueOf(buffer_, *row_);
    } catch (const DecodeFailure&) {
        return std::nullopt;
    }
}

// Builds the object anew for each call, repeating the constructor's walk over the group.
std::optional<double> frameChannelValue(std::span<const std::uint8_t> frame, int channel) {
    return FrameChannelValue(channel)(frame);
}

}  // namespace skarna
