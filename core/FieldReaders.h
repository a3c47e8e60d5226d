#pragma once

#include <cstdint>
#include <string>

#include "core/FieldSource.h"
#include "core/FrameBuffer.h"

namespace skarna {

// Little-endian integers; a byte outside positions 0 to 512 is a failing step (DecodeFailure).
double readU16LE(const FrameBuffer& buffer, int position);
double readS16LE(const FrameBuffer& buffer, int position);
double readU32LE(const FrameBuffer& buffer, int position);

// IEEE 754 values passed through bit for bit; a byte that cannot be read counts as 0.
float readFloatLE(const FrameBuffer& buffer, int position);
// A double whose two 4-byte halves are swapped: bytes p+4..p+7 are the low half.
double readDoubleSwapped(const FrameBuffer& buffer, int position);

// The n-bit unsigned field that begins at bit s of byte p, running on into
// bytes p+1 and p+2 (least significant bit first). Only the bytes the field
// covers are read.
double readBitField(const FrameBuffer& buffer, int position, int startBit, int length);

// The raw value of a channel's field, by its reader.
double readField(const FrameBuffer& buffer, const FieldSource& source);


}  // namespace skarna
