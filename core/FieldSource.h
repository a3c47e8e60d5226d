#pragma once

#include <cstdint>

namespace skarna {

// How a channel's raw value is read from the frame buffer.
enum class FieldReader : std::uint8_t {
    None,           // the channel is never written
    Byte,           // the unsigned byte at the position
    U16,            // readU16LE
    S16,            // readS16LE
    U32,            // readU32LE
    Float,          // readFloatLE, widened
    DoubleSwapped,  // readDoubleSwapped
    BitField,       // readBitField(position, startBit, length)
    Flag,           // bit startBit of the byte, as 0 or 1
    SampleHigh,     // 12-bit sample: all of byte p, then the top half of byte p+1
    SampleLow,      // 12-bit sample: the bottom half of byte p, then all of byte p+1
    Word24,         // 24-bit unsigned, least significant byte first
};

// Where a channel's raw value sits in the frame buffer (positions as the
// decoders count them: frame byte k at position k + 1).
struct FieldSource {
    FieldReader reader = FieldReader::None;
    std::int16_t position = 0;
    std::int8_t startBit = 0;
    std::int8_t length = 0;
};

constexpr FieldSource noField() { return {}; }
constexpr FieldSource byteAt(int p) { return {FieldReader::Byte, static_cast<std::int16_t>(p)}; }
constexpr FieldSource u16(int p) { return {FieldReader::U16, static_cast<std::int16_t>(p)}; }
constexpr FieldSource s16(int p) { return {FieldReader::S16, static_cast<std::int16_t>(p)}; }
constexpr FieldSource u32(int p) { return {FieldReader::U32, static_cast<std::int16_t>(p)}; }
constexpr FieldSource float32(int p) { return {FieldReader::Float, static_cast<std::int16_t>(p)}; }
constexpr FieldSource doubleSwapped(int p) { return {FieldReader::DoubleSwapped, static_cast<std::int16_t>(p)}; }
constexpr FieldSource bits(int p, int startBit, int length) {
    return {FieldReader::BitField, static_cast<std::int16_t>(p), static_cast<std::int8_t>(startBit),
            static_cast<std::int8_t>(length)};
}
constexpr FieldSource flag(int p, int bit) {
    return {FieldReader::Flag, static_cast<std::int16_t>(p), static_cast<std::int8_t>(bit)};
}
constexpr FieldSource sampleHigh(int p) { return {FieldReader::SampleHigh, static_cast<std::int16_t>(p)}; }
constexpr FieldSource sampleLow(int p) { return {FieldReader::SampleLow, static_cast<std::int16_t>(p)}; }
constexpr FieldSource word24(int p) { return {FieldReader::Word24, static_cast<std::int16_t>(p)}; }

}  // namespace skarna
