#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace skarna {

// The value decodeTelemetryFrame would store for one channel from a frame's
// 272 bytes, without decoding the rest: the beacon channels of every frame;
// the EPS channels of a Data Type 254 frame; the OBC channels of the first
// part of a Data Type 128 message, for the sections its data flag announces.
// None where the frame writes no value for the channel (another block, a
// section not present, a conversion that gives none, a decoding that fails
// before the channel). Positions past the frame read as 0.
std::optional<double> frameChannelValue(std::span<const std::uint8_t> frame, int channel);

}  // namespace skarna
