#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/ChannelDefinition.h"
#include "core/ChannelGroup.h"
#include "core/FrameBuffer.h"

namespace skarna {

// The value decodeTelemetryFrame would store for one channel from a frame's
// 272 bytes, without decoding the rest: the beacon channels of every frame;
// the EPS channels of a Data Type 254 frame; the OBC channels of the first
// part of a Data Type 128 message, for the sections its data flag announces.
// None where the frame writes no value for the channel (another block, a
// section not present, a conversion that gives none, a decoding that fails
// before the channel). Positions past the frame read as 0. One object serves
// any number of frames: a chart over a million frames asks it a million times.
class FrameChannelValue {
public:
    explicit FrameChannelValue(int channel);
    std::optional<double> operator()(std::span<const std::uint8_t> frame);

private:
    const ChannelDefinition* row_ = nullptr;
    std::optional<ChannelGroup> group_;
    // The rows decoded before this one whose conversion may end the decoding.
    std::vector<const ChannelDefinition*> mayFailBefore_;
    FrameBuffer buffer_;
};

// The same for a single frame.
std::optional<double> frameChannelValue(std::span<const std::uint8_t> frame, int channel);

}  // namespace skarna
