#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <random>

#include "core/DecodeFailure.h"
#include "core/FieldReaders.h"
#include "core/Platform.h"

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

class RecordingMessages : public MessageBoxes {
public:
    void showInformation(const std::string& text, const std::string&) override { shown.push_back(text); }
    std::vector<std::string> shown;
};

TEST(BytesToNumber, FollowsItsBoundsRules) {
    const std::uint8_t bytes[] = {0x80, 0x01, 0xFF};
    RecordingMessages messages;
    // A one-element range is always unsigned.
    EXPECT_EQ(bytesToNumber(std::span(bytes, 1), 1, 1, false, &messages), 128);
    // A last index of 0 or less means the array's upper bound.
    EXPECT_EQ(bytesToNumber(bytes, 1, 0, true, &messages), 0x80 + 0x01 * 256 + 0xFF * 65536);
    EXPECT_EQ(bytesToNumber(bytes, 2, 3, false, &messages), 1 - 256 * 1.0);
    EXPECT_TRUE(messages.shown.empty());

    EXPECT_EQ(bytesToNumber(bytes, 3, 2, true, &messages), -1);
    EXPECT_EQ(bytesToNumber(bytes, -1, 2, true, &messages), -1);
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[0], "Start record can not be greater then End record...!");

    // An element outside the array fails the conversion, which gives 0.
    EXPECT_EQ(bytesToNumber(bytes, 0, 2, true, &messages), 0);
    EXPECT_EQ(bytesToNumber(bytes, 2, 4, true, &messages), 0);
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

TEST(TextHelpers, ConvertBytesAndBits) {
    EXPECT_EQ(byteToHex2(0), "00");
    EXPECT_EQ(byteToHex2(10), "0A");
    EXPECT_EQ(byteToHex2(255), "FF");
    EXPECT_EQ(byteToBin8(5), "00000101");
    EXPECT_EQ(byteToBin8(0x80), "10000000");
    EXPECT_EQ(BinToDec("101"), 5);
    EXPECT_EQ(BinToDec(""), 0);
    EXPECT_EQ(BinToDec("12"), 0);
    EXPECT_EQ(BinToDec("1111111111111111111111111111111"), 2147483647);  // 31 bits fit
    EXPECT_EQ(BinToDec("10000000000000000000000000000000"), 0);         // 2^31 does not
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

// The field as the bit texts build it: the bits of bytes p+2, p+1, p as text,
// most significant first, cut to the field and converted with BinToDec.
double bitFieldFromBitTexts(const FrameBuffer& buffer, int p, int s, int n) {
    const std::string low = byteToBin8(buffer.frameBytes[p]);
    if (n <= 8) return BinToDec(low.substr(static_cast<std::size_t>(8 - s - n), static_cast<std::size_t>(n)));
    const int lowBits = 8 - s;
    const int rest = n - lowBits;
    const std::string middle = byteToBin8(buffer.frameBytes[p + 1]);
    if (rest <= 8) return BinToDec(middle.substr(static_cast<std::size_t>(8 - rest)) + low.substr(0, lowBits));
    const std::string high = byteToBin8(buffer.frameBytes[p + 2]);
    return BinToDec(high.substr(static_cast<std::size_t>(16 - rest)) + middle + low.substr(0, lowBits));
}

TEST(ReadBitField, EqualsTheBitTextConstructionForEveryFieldInUse) {
    struct Field {
        int p, s, n;
    };
    // Every field of the EPS block, and a three-byte field.
    std::vector<Field> fields = {{41, 0, 2}, {54, 6, 10}, {56, 0, 10}, {10, 4, 18}, {10, 0, 24}, {10, 3, 5}};
    const Field twelveBit[] = {{41, 2, 12}, {42, 6, 12}, {44, 2, 12}, {45, 6, 12}, {47, 2, 12}, {48, 6, 12},
                               {50, 2, 12}, {51, 6, 12}, {53, 2, 12}, {57, 2, 12}, {58, 6, 12}, {60, 2, 12},
                               {61, 6, 12}, {63, 2, 12}, {64, 6, 12}, {66, 2, 12}, {67, 6, 12}, {69, 2, 12},
                               {70, 6, 12}, {72, 2, 12}, {73, 6, 12}, {75, 2, 12}, {76, 6, 12}, {78, 2, 12},
                               {79, 6, 12}, {81, 2, 12}, {82, 6, 12}};
    fields.insert(fields.end(), std::begin(twelveBit), std::end(twelveBit));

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
