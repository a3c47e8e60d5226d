/*
 * Computes the archive's 32-bit frame key. The length seeds the state, then each full 8-byte word
 * and finally the leftover bytes are mixed in. A final mix spreads the bits before the top half is
 * kept.
 */
#include "archive/FrameHash.h"

#include <bit>
#include <cstring>

namespace skarna {
namespace {

constexpr std::uint64_t WORD_FACTOR = 0x87C37B91114253D5ULL;
constexpr std::uint64_t STEP_FACTOR = 0x4CF5AD432745937FULL;
constexpr std::uint64_t SEED = 0x9E3779B97F4A7C15ULL;

std::uint64_t finalMix(std::uint64_t h) {
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDULL;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ULL;
    h ^= h >> 33;
    return h;
}

std::uint64_t littleEndianWord(const std::uint8_t* bytes, std::size_t count) {
    std::uint64_t word = 0;
    for (std::size_t i = 0; i < count; ++i) word |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
    return word;
}

}  // namespace

std::int32_t frameHash(std::span<const std::uint8_t> bytes) {
    std::uint64_t h = SEED ^ bytes.size();
    std::size_t at = 0;
    for (; at + 8 <= bytes.size(); at += 8) {
        std::uint64_t word;
        // Both branches read the word as little-endian, so the key is the same on any host byte
        // order.
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(&word, bytes.data() + at, 8);
        } else {
            word = littleEndianWord(bytes.data() + at, 8);
        }
        h = std::rotl(h ^ (word * WORD_FACTOR), 31) * STEP_FACTOR;
    }
    // Leftover bytes are packed low byte first into one word and mixed the same way; 272 bytes are
    // 34 whole words and leave none, while 10 bytes would leave 2.
    if (at < bytes.size()) h = std::rotl(h ^ (littleEndianWord(bytes.data() + at, bytes.size() - at) * WORD_FACTOR), 31) * STEP_FACTOR;
    // bit_cast keeps the bit pattern, so a top half of 0x80000000 or more becomes a negative key.
    return std::bit_cast<std::int32_t>(static_cast<std::uint32_t>(finalMix(h) >> 32));
}

}  // namespace skarna
