#pragma once

#include <cstdint>
#include <cstring>

#include "core/FieldSource.h"
#include "core/FrameBuffer.h"

namespace skarna {

// The readers are defined here so that a decoder applying a channel table row
// whose field is a constant folds the choice of reader and the position
// checks away.

namespace field_reading {

// A byte that cannot be read counts as 0 in the floating-point readers.
[[gnu::always_inline]] inline std::uint8_t byteOrZero(const FrameBuffer& buffer, int position) {
    if (position < 0 || position > FRAME_BUFFER_LAST) return 0;
    return buffer.frameBytes[static_cast<std::size_t>(position)];
}

// The bytes p to p + count - 1, least significant first; a byte outside the
// buffer is a failing step, named by byteAt.
[[gnu::always_inline]] inline std::uint32_t littleEndian(const FrameBuffer& buffer, int position, int count) {
    if (position < 0 || position > FRAME_BUFFER_LAST - (count - 1)) {
        for (int k = 0; k < count; ++k) buffer.byteAt(position + k);
    }
    const auto* b = buffer.frameBytes.data() + position;
    std::uint32_t word = 0;
    for (int k = count - 1; k >= 0; --k) word = word << 8 | b[k];
    return word;
}

}  // namespace field_reading

// Little-endian integers; a byte outside positions 0 to 512 is a failing step (DecodeFailure).
[[gnu::always_inline]] inline double readU16LE(const FrameBuffer& buffer, int position) {
    return field_reading::littleEndian(buffer, position, 2);
}
[[gnu::always_inline]] inline double readS16LE(const FrameBuffer& buffer, int position) {
    return static_cast<std::int16_t>(field_reading::littleEndian(buffer, position, 2));
}
[[gnu::always_inline]] inline double readU32LE(const FrameBuffer& buffer, int position) {
    return field_reading::littleEndian(buffer, position, 4);
}

// IEEE 754 values passed through bit for bit; a byte that cannot be read counts as 0.
[[gnu::always_inline]] inline float readFloatLE(const FrameBuffer& buffer, int position) {
    std::uint32_t bits = 0;
    for (int k = 0; k < 4; ++k) bits |= std::uint32_t{field_reading::byteOrZero(buffer, position + k)} << (8 * k);
    float value;
    static_assert(sizeof value == sizeof bits);
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// A double whose two 4-byte halves are swapped: bytes p+4..p+7 are the low half.
[[gnu::always_inline]] inline double readDoubleSwapped(const FrameBuffer& buffer, int position) {
    std::uint64_t bits = 0;
    for (int k = 0; k < 4; ++k) {
        bits |= std::uint64_t{field_reading::byteOrZero(buffer, position + 4 + k)} << (8 * k);
        bits |= std::uint64_t{field_reading::byteOrZero(buffer, position + k)} << (32 + 8 * k);
    }
    double value;
    static_assert(sizeof value == sizeof bits);
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The n-bit unsigned field that begins at bit s of byte p, running on into
// bytes p+1 and p+2 (least significant bit first). Only the bytes the field
// covers are read.
[[gnu::always_inline]] inline double readBitField(const FrameBuffer& buffer, int position, int startBit, int length) {
    // Byte p for fields of up to 8 bits, p and p+1 up to bit 16, p to p+2 beyond.
    std::uint32_t word = buffer.byteAt(position);
    if (length > 8) {
        word |= std::uint32_t{buffer.byteAt(position + 1)} << 8;
        if (startBit + length > 16) word |= std::uint32_t{buffer.byteAt(position + 2)} << 16;
    }
    return static_cast<double>((word >> startBit) & ((std::uint32_t{1} << length) - 1));
}

// The raw value of a channel's field, by its reader.
[[gnu::always_inline]] inline double readField(const FrameBuffer& buffer, const FieldSource& source) {
    const int p = source.position;
    switch (source.reader) {
    case FieldReader::None: return 0;
    case FieldReader::Byte: return buffer.byteAt(p);
    case FieldReader::U16: return readU16LE(buffer, p);
    case FieldReader::S16: return readS16LE(buffer, p);
    case FieldReader::U32: return readU32LE(buffer, p);
    case FieldReader::Float: return readFloatLE(buffer, p);
    case FieldReader::DoubleSwapped: return readDoubleSwapped(buffer, p);
    case FieldReader::BitField: return readBitField(buffer, p, source.startBit, source.length);
    case FieldReader::Flag: {
        const int weight = 1 << source.startBit;
        return static_cast<double>(buffer.byteAt(p) & weight) / weight;
    }
    case FieldReader::SampleHigh: return buffer.byteAt(p) * 16 + (buffer.byteAt(p + 1) >> 4);
    case FieldReader::SampleLow: return (buffer.byteAt(p) & 0x0F) * 256 + buffer.byteAt(p + 1);
    case FieldReader::Word24: return buffer.byteAt(p + 2) * 65536.0 + buffer.byteAt(p + 1) * 256.0 + buffer.byteAt(p);
    }
    return 0;
}

}  // namespace skarna
