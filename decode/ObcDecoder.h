#pragma once

#include <cstdint>

#include "core/TelemetryStore.h"

namespace skarna {

struct TelemetryCore;

// Decodes the first part of an on-board-computer message (Data Type 128): a new
// OBC record with the header channels and the channels of every section that
// the data flag announces, and the block's lines in the section listing. Any
// other part, or a message that announces no size, is left alone entirely.
void decodeObcBlock(TelemetryCore& core);

// The GNSS time word (four bytes, most significant bit of the first byte first)
// as "dd_mm_yy hh_mm_ss (UTC)".
GnssTimeText gnssTimeText(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3);

}  // namespace skarna
