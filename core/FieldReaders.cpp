#include "core/FieldReaders.h"

#include <cstring>
#include <limits>

#include "core/DecodeFailure.h"
#include "core/Platform.h"

namespace skarna {

double bytesToNumber(std::span<const std::uint8_t> a, std::int32_t first, std::int32_t last, bool isUnsigned,
                     MessageBoxes* messages) {
    const auto upperBound = static_cast<std::int32_t>(a.size());
    if (last <= 0) last = upperBound;
    if (last < first || first < 0) {
        if (messages) messages->showInformation("Start record can not be greater then End record...!", "");
        return -1;
    }
    // An element outside the array is a failure of the conversion, which gives 0.
    if (first < 1 || last > upperBound) return 0;
    double result = a[static_cast<std::size_t>(first - 1)];
    double weight = 1;
    for (std::int32_t i = first + 1; i <= last; ++i) {
        weight = weight * 256;
        const std::uint8_t element = a[static_cast<std::size_t>(i - 1)];
        if (i == last && element > 127 && !isUnsigned) {
            result = result + (element - 256) * weight;
        } else {
            result = result + element * weight;
        }
    }
    return result;
}

namespace {

template <std::size_t N>
std::array<std::uint8_t, N> copyBytes(const FrameBuffer& buffer, int position) {
    std::array<std::uint8_t, N> bytes{};
    for (std::size_t k = 0; k < N; ++k) bytes[k] = buffer.byteAt(position + static_cast<int>(k));
    return bytes;
}

// A byte that cannot be read stays 0 in the temporary; the value is still built.
std::uint8_t byteOrZero(const FrameBuffer& buffer, int position) {
    if (position < 0 || position > FRAME_BUFFER_LAST) return 0;
    return buffer.frameBytes[static_cast<std::size_t>(position)];
}

// Whether bytes p to p + count - 1 all lie within the buffer; when they do not,
// the readers go through byteAt, whose failure names the first missing position.
bool fitsInBuffer(int position, int count) { return position >= 0 && position <= FRAME_BUFFER_LAST - (count - 1); }

}  // namespace

// The integer readers compute in integers what bytesToNumber sums in doubles:
// every partial sum is a whole number below 2^53, so the results are the same.
double readU16LE(const FrameBuffer& buffer, int position) {
    if (!fitsInBuffer(position, 2)) return bytesToNumber(copyBytes<2>(buffer, position), 1, 2, true);
    const auto* b = buffer.frameBytes.data() + position;
    return static_cast<double>(b[0] | b[1] << 8);
}

double readS16LE(const FrameBuffer& buffer, int position) {
    if (!fitsInBuffer(position, 2)) return bytesToNumber(copyBytes<2>(buffer, position), 1, 2, false);
    const auto* b = buffer.frameBytes.data() + position;
    return static_cast<double>(static_cast<std::int16_t>(b[0] | b[1] << 8));
}

double readU32LE(const FrameBuffer& buffer, int position) {
    if (!fitsInBuffer(position, 4)) return bytesToNumber(copyBytes<4>(buffer, position), 1, 4, true);
    const auto* b = buffer.frameBytes.data() + position;
    return static_cast<double>(std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 |
                               std::uint32_t{b[3]} << 24);
}

float readFloatLE(const FrameBuffer& buffer, int position) {
    std::uint32_t bits = 0;
    for (int k = 0; k < 4; ++k) bits |= std::uint32_t{byteOrZero(buffer, position + k)} << (8 * k);
    float value;
    static_assert(sizeof value == sizeof bits);
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

double readDoubleSwapped(const FrameBuffer& buffer, int position) {
    std::uint64_t bits = 0;
    for (int k = 0; k < 4; ++k) {
        bits |= std::uint64_t{byteOrZero(buffer, position + 4 + k)} << (8 * k);
        bits |= std::uint64_t{byteOrZero(buffer, position + k)} << (32 + 8 * k);
    }
    double value;
    static_assert(sizeof value == sizeof bits);
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

double readBitField(const FrameBuffer& buffer, int position, int startBit, int length) {
    // Only the bytes that the field covers are read: byte p for fields of up to
    // 8 bits, p and p+1 up to bit 16, p to p+2 beyond.
    std::uint32_t word = buffer.byteAt(position);
    if (length > 8) {
        word |= std::uint32_t{buffer.byteAt(position + 1)} << 8;
        if (startBit + length > 16) word |= std::uint32_t{buffer.byteAt(position + 2)} << 16;
    }
    return static_cast<double>((word >> startBit) & ((std::uint32_t{1} << length) - 1));
}

std::string byteToHex2(std::uint8_t byte) {
    static constexpr char digits[] = "0123456789ABCDEF";
    return {digits[byte >> 4], digits[byte & 0x0F]};
}

std::string byteToBin8(std::uint8_t byte) {
    std::string bits;
    for (int mask = 128; mask > 0; mask /= 2) bits += (byte & mask) == mask ? '1' : '0';
    return bits;
}

double BinToDec(const std::string& bits) {
    const auto length = bits.size();
    std::int64_t total = 0;
    for (std::size_t i = length; i-- > 0;) {
        const char c = bits[i];
        if (c != '0' && c != '1') return 0;
        if (c == '1') {
            const std::size_t power = length - 1 - i;
            if (power >= 31) return 0;
            total += std::int64_t{1} << power;
            if (total > std::numeric_limits<std::int32_t>::max()) return 0;
        }
    }
    return static_cast<double>(total);
}

void appendHexDumpByte(std::string& dump, std::uint8_t byte) {
    static constexpr char digits[] = "0123456789ABCDEF";
    const char text[3] = {digits[byte >> 4], digits[byte & 0x0F], ' '};
    dump.append(text, 3);
}

}  // namespace skarna
