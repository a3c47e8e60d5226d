#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <random>

#include "core/DecodeFailure.h"
#include "core/FieldReaders.h"
#include "core/ChannelTable.h"

namespace skarna {
namespace {

FrameBuffer bufferWith(int position, std::initializer_list<std::uint8_t> bytes) {
    FrameBuffer buffer;
    for (const std::uint8_t byte : bytes) buffer.frameBytes[static_cast<std::size_t>(position++)] = byte;
    return buffer;
}

TEST(IntegerReaders, ReadLittleEndianWithSignFromTheTopByte) {
    EXPECT_EQ(readU16LE(bufferWith(10, {0x34, 0x12}), 10), 4660);
    EXPECT_EQ(readS16LE(bufferWith(10, {0xFE, 0xFF}), 10), -2);
    EXPECT_EQ(readS16LE(bufferWith(10, {0x00, 0x80}), 10), -32768);
    EXPECT_EQ(readS16LE(bufferWith(10, {0xFF, 0x7F}), 10), 32767);
    EXPECT_EQ(readU16LE(bufferWith(10, {0xFF, 0xFF}), 10), 65535);
    EXPECT_EQ(readU32LE(bufferWith(10, {0xFF, 0xFF, 0xFF, 0xFF}), 10), 4294967295.0);
    EXPECT_EQ(readU32LE(bufferWith(10, {0x01, 0x02, 0x03, 0x04}), 10), 0x04030201);
}

TEST(IntegerReaders, APositionBeyondTheBufferIsAFailingStep) {
    FrameBuffer buffer;
    EXPECT_THROW(readU16LE(buffer, 512), DecodeFailure);
    EXPECT_THROW(readU32LE(buffer, 510), DecodeFailure);
    EXPECT_NO_THROW(readU32LE(buffer, 509));
}

TEST(FloatReaders, PassBitPatternsThroughUnchanged) {
    EXPECT_EQ(readFloatLE(bufferWith(20, {0x00, 0x00, 0x80, 0x3F}), 20), 1.0f);
    EXPECT_EQ(readDoubleSwapped(bufferWith(20, {0x00, 0x00, 0xF0, 0x3F, 0x00, 0x00, 0x00, 0x00}), 20), 1.0);

    // A signalling NaN keeps its payload bit for bit.
    const float nan = readFloatLE(bufferWith(20, {0x01, 0x00, 0x80, 0x7F}), 20);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(nan), 0x7F800001u);
    const double swapped = readDoubleSwapped(bufferWith(20, {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08}), 20);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(swapped), 0x0403020108070605ull);
}

TEST(FloatReaders, BytesBeyondPosition512CountAsZero) {
    // Bytes 510 to 512 are read, the top byte is 0: 0x00FFFFFF.
    const float value = readFloatLE(bufferWith(510, {0xFF, 0xFF, 0xFF}), 510);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(value), 0x00FFFFFFu);
    const double d = readDoubleSwapped(bufferWith(508, {0x11, 0x22, 0x33, 0x44, 0x55}), 508);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(d), 0x4433221100000055ull);
}

TEST(ReadBitField, GivesTheWorkedExamples) {
    const FrameBuffer buffer = bufferWith(41, {0xB7, 0xC5, 0x3A, 0x02});
    EXPECT_EQ(readBitField(buffer, 41, 0, 2), 3);
    EXPECT_EQ(readBitField(buffer, 41, 2, 12), 365);
    EXPECT_EQ(readBitField(buffer, 42, 6, 12), 2283);
}

TEST(ReadBitField, ATwoByteFieldReadsNoThirdByte) {
    FrameBuffer buffer;
    buffer.frameBytes[511] = 0xC1;
    buffer.frameBytes[512] = 0x3F;
    // (511, 6, 10) ends at bit 16: byte 513 does not exist and must not be read.
    EXPECT_EQ(readBitField(buffer, 511, 6, 10), (0xC1 >> 6) + 4 * 0x3F);
    EXPECT_THROW(readBitField(buffer, 511, 6, 12), DecodeFailure);
}

// The bits of a byte as text, most significant first.
std::string bitText(std::uint8_t byte) {
    std::string bits;
    for (int mask = 128; mask > 0; mask /= 2) bits += (byte & mask) == mask ? '1' : '0';
    return bits;
}

// A text of "0" and "1", most significant first, as a number.
double binaryValue(const std::string& bits) {
    double value = 0;
    for (const char c : bits) value = value * 2 + (c == '1' ? 1 : 0);
    return value;
}

// The field as the bit texts build it: the bits of bytes p+2, p+1, p as text,
// most significant first, cut to the field and read as a binary number.
double bitFieldFromBitTexts(const FrameBuffer& buffer, int p, int s, int n) {
    const std::string low = bitText(buffer.frameBytes[p]);
    if (n <= 8) return binaryValue(low.substr(static_cast<std::size_t>(8 - s - n), static_cast<std::size_t>(n)));
    const int lowBits = 8 - s;
    const int rest = n - lowBits;
    const std::string middle = bitText(buffer.frameBytes[p + 1]);
    if (rest <= 8) return binaryValue(middle.substr(static_cast<std::size_t>(8 - rest)) + low.substr(0, lowBits));
    const std::string high = bitText(buffer.frameBytes[p + 2]);
    return binaryValue(high.substr(static_cast<std::size_t>(16 - rest)) + middle + low.substr(0, lowBits));
}

TEST(ReadBitField, EqualsTheBitTextConstructionForEveryFieldInUse) {
    struct Field {
        int p, s, n;
    };
    // Every bit field of the channel tables, and three-byte and short fields.
    std::vector<Field> fields = {{10, 4, 18}, {10, 0, 24}, {10, 3, 5}};
    for (const ChannelDefinition& row : channelDefinitions())
        if (row.source.reader == FieldReader::BitField)
            fields.push_back({row.source.position, row.source.startBit, row.source.length});
    ASSERT_EQ(fields.size(), 3u + 30u);

    std::mt19937 random(20201126);
    FrameBuffer buffer;
    for (int round = 0; round < 2000; ++round) {
        for (auto& byte : buffer.frameBytes) byte = static_cast<std::uint8_t>(random());
        for (const Field& f : fields) {
            ASSERT_EQ(readBitField(buffer, f.p, f.s, f.n), bitFieldFromBitTexts(buffer, f.p, f.s, f.n))
                << "(" << f.p << ", " << f.s << ", " << f.n << ")";
        }
    }
}

}  // namespace
}  // namespace skarna
