#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "core/FrameBuffer.h"

namespace skarna {

class MessageBoxes;

// Integer from the elements first to last of a 1-based array (element i is
// a[i - 1]), least significant first; with isUnsigned false the sign comes from
// element last alone. Bounds that run backwards or a negative first index show
// "Start record can not be greater then End record...!" and give -1; any other
// failure gives 0.
double bytesToNumber(std::span<const std::uint8_t> a, std::int32_t first, std::int32_t last,
                     bool isUnsigned, MessageBoxes* messages = nullptr);

// Little-endian integers; a byte above position 512 is a failing step (DecodeFailure).
double readU16LE(const FrameBuffer& buffer, int position);
double readS16LE(const FrameBuffer& buffer, int position);
double readU32LE(const FrameBuffer& buffer, int position);

// IEEE 754 values passed through bit for bit; a byte that cannot be read counts as 0.
float readFloatLE(const FrameBuffer& buffer, int position);
// A double whose two 4-byte halves are swapped: bytes p+4..p+7 are the low half.
double readDoubleSwapped(const FrameBuffer& buffer, int position);

// The n-bit unsigned field that begins at bit s of byte p, running on into
// bytes p+1 and p+2 (least significant bit first).
double readBitField(const FrameBuffer& buffer, int position, int startBit, int length);

std::string byteToHex2(std::uint8_t byte);
std::string byteToBin8(std::uint8_t byte);
// A text of "0" and "1" read as bits, most significant first; anything else,
// or a total beyond 32 bits signed, gives 0.
double BinToDec(const std::string& bits);

// Appends the two upper-case hex digits of the byte and one blank.
void appendHexDumpByte(std::string& dump, std::uint8_t byte);

}  // namespace skarna
