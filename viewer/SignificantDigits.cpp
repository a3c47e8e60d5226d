#include "viewer/SignificantDigits.h"

#include <array>
#include <bit>
#include <charconv>
#include <cstdlib>

namespace skarna {
namespace {

// ---------------------------------------------------------------------------
// Powers of ten as 64-bit binary mantissas, computed while compiling from
// exact big integers: 10^s lies in [mantissa, mantissa + 1) * 2^binaryExponent,
// and equals mantissa * 2^binaryExponent when `exact`.

// Decimal exponents of the first digit run from -324 (the least subnormal) to
// 308, so 10^(14 - exponent) is needed from 10^-294 to 10^338; one more on each
// side for a first estimate that misses by one.
constexpr int LEAST_POWER = -296;
constexpr int GREATEST_POWER = 340;

// An unsigned integer of WORDS 32-bit words, least significant first.
constexpr int WORDS = 40;
using BigInteger = std::array<std::uint32_t, WORDS>;

constexpr void multiplyByTen(BigInteger& n) {
    std::uint64_t carry = 0;
    for (auto& word : n) {
        const std::uint64_t product = std::uint64_t{word} * 10 + carry;
        word = static_cast<std::uint32_t>(product);
        carry = product >> 32;
    }
}

constexpr void divideByTen(BigInteger& n) {
    std::uint64_t remainder = 0;
    for (int i = WORDS - 1; i >= 0; --i) {
        const std::uint64_t part = remainder << 32 | n[static_cast<std::size_t>(i)];
        n[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(part / 10);
        remainder = part % 10;
    }
}

constexpr int bitLength(const BigInteger& n) {
    for (int i = WORDS - 1; i >= 0; --i) {
        const std::uint32_t word = n[static_cast<std::size_t>(i)];
        if (word != 0) return 32 * i + 32 - std::countl_zero(word);
    }
    return 0;
}

// The bits of n from bit `from` (which may lie below bit 0) up, as many as fit.
constexpr std::uint64_t bitsFrom(const BigInteger& n, int from) {
    std::uint64_t bits = 0;
    for (int k = 0; k < 64; ++k) {
        const int bit = from + k;
        if (bit >= 0 && bit < 32 * WORDS && ((n[static_cast<std::size_t>(bit / 32)] >> (bit % 32)) & 1))
            bits |= std::uint64_t{1} << k;
    }
    return bits;
}

// Whether any bit of n below bit `end` is set.
constexpr bool anyBitBelow(const BigInteger& n, int end) {
    for (int i = 0; 32 * i < end; ++i) {
        const int bits = end - 32 * i;
        const std::uint32_t word = n[static_cast<std::size_t>(i)];
        if ((bits >= 32 ? word : word & ((std::uint32_t{1} << bits) - 1)) != 0) return true;
    }
    return false;
}

struct PowerOfTen {
    std::uint64_t mantissa = 0;  // from 2^63 to 2^64 - 1
    int binaryExponent = 0;
    bool exact = false;
};

// The 64 leading bits of n (n > 0), cut off below: n lies in
// [mantissa, mantissa + 1) * 2^(bitLength - 64).
constexpr PowerOfTen leadingBits(const BigInteger& n) {
    const int length = bitLength(n);
    PowerOfTen power;
    power.mantissa = bitsFrom(n, length - 64);
    power.binaryExponent = length - 64;
    power.exact = !anyBitBelow(n, length - 64);
    return power;
}

constexpr std::size_t POWER_COUNT = GREATEST_POWER - LEAST_POWER + 1;

constexpr std::array<PowerOfTen, POWER_COUNT> powersOfTen() {
    std::array<PowerOfTen, POWER_COUNT> powers{};
    BigInteger n{};
    n[0] = 1;
    for (int s = 0; s <= GREATEST_POWER; ++s) {
        powers[static_cast<std::size_t>(s - LEAST_POWER)] = leadingBits(n);
        multiplyByTen(n);
    }
    // 10^-s as floor(2^K / 10^s) / 2^K: dividing the floor again by ten keeps
    // it the floor of the exact quotient, and the cut-off below the 64 leading
    // bits keeps the exact power inside [mantissa, mantissa + 1).
    constexpr int K = 32 * WORDS - 2;
    BigInteger reciprocal{};
    reciprocal[K / 32] = std::uint32_t{1} << (K % 32);
    for (int s = 1; s <= -LEAST_POWER; ++s) {
        divideByTen(reciprocal);
        PowerOfTen power = leadingBits(reciprocal);
        power.binaryExponent -= K;
        power.exact = false;  // a negative power of ten has no finite binary form
        powers[static_cast<std::size_t>(-s - LEAST_POWER)] = power;
    }
    return powers;
}

constexpr std::array<PowerOfTen, POWER_COUNT> POWERS_OF_TEN = powersOfTen();

static_assert(POWERS_OF_TEN[0 - LEAST_POWER].mantissa == 1ull << 63 && POWERS_OF_TEN[0 - LEAST_POWER].exact);
static_assert(POWERS_OF_TEN[27 - LEAST_POWER].exact && !POWERS_OF_TEN[28 - LEAST_POWER].exact);
static_assert(POWERS_OF_TEN[-1 - LEAST_POWER].mantissa == 0xCCCCCCCCCCCCCCCCull &&
              POWERS_OF_TEN[-1 - LEAST_POWER].binaryExponent == -67);

// ---------------------------------------------------------------------------

constexpr std::uint64_t LEAST_DIGITS = 100000000000000ull;    // 10^14
constexpr std::uint64_t DIGITS_LIMIT = 1000000000000000ull;   // 10^15

// floor(e * log10(2)) for binary exponents far beyond those of a double; a
// first estimate of the decimal exponent that the rounding corrects.
constexpr int floorLog10OfPowerOfTwo(int e) { return (e * 78913) >> 18; }

// The digits by the library's correctly rounded conversion: for the values
// whose rounding the 64-bit power of ten cannot decide.
SignificantDigits digitsByLibrary(double value) {
    char text[40];
    const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific,
                                       SIGNIFICANT_DIGIT_COUNT - 1);
    SignificantDigits result;
    const char* p = text;
    if (*p == '-') {
        result.negative = true;
        ++p;
    }
    for (; p < written.ptr && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') result.digits = result.digits * 10 + static_cast<std::uint64_t>(*p - '0');
    int exponent = 0;
    if (p < written.ptr) std::from_chars(*(p + 1) == '+' ? p + 2 : p + 1, written.ptr, exponent);
    result.exponent = exponent;
    return result;
}

enum class Rounding { Decided, Undecided };

__extension__ typedef unsigned __int128 UnsignedWide;

// m * 2^q * 10^(14 - exponent) rounded to a whole number, halves to even.
Rounding roundScaled(std::uint64_t m, int q, int exponent, std::uint64_t& rounded) {
    const int s = SIGNIFICANT_DIGIT_COUNT - 1 - exponent;
    if (s < LEAST_POWER || s > GREATEST_POWER) return Rounding::Undecided;
    const PowerOfTen& power = POWERS_OF_TEN[static_cast<std::size_t>(s - LEAST_POWER)];
    // With m moved up by 3 bits, a scaled value of 10^13 to 10^16 has its
    // whole part in the high word of the product and the first bits of its
    // fraction below it: product * 2^-(64 + r), r from 1 to 12 (exactly, or a
    // little more when the power is not exact: less than `moved` units of the
    // product more).
    const std::uint64_t moved = m << 3;
    const UnsignedWide product = static_cast<UnsignedWide>(moved) * power.mantissa;
    const int r = -(q - 3 + power.binaryExponent) - 64;
    if (r < 1 || r > 12) return Rounding::Undecided;
    const auto high = static_cast<std::uint64_t>(product >> 64);
    const auto low = static_cast<std::uint64_t>(product);
    const std::uint64_t whole = high >> r;
    const std::uint64_t fractionHigh = high & ((std::uint64_t{1} << r) - 1);
    const std::uint64_t halfHigh = std::uint64_t{1} << (r - 1);
    // The fraction against one half (halfHigh in the high word, 0 below),
    // decided without branches: the outcome follows no pattern.
    const bool atHalfHigh = fractionHigh == halfHigh;
    const bool aboveHalf = (fractionHigh > halfHigh) | (atHalfHigh & (low != 0));
    bool up;
    if (power.exact) {
        up = aboveHalf | (atHalfHigh & (low == 0) & ((whole & 1) == 1));
    } else if (aboveHalf) {
        up = true;
    } else if (fractionHigh + 1 < halfHigh || (fractionHigh + 1 == halfHigh && low <= 0 - moved)) {
        // Even `moved` units more stay at or below one half.
        up = false;
    } else {
        return Rounding::Undecided;
    }
    rounded = whole + (up ? 1 : 0);
    return Rounding::Decided;
}

}  // namespace

SignificantDigits fifteenSignificantDigits(double value) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const auto biasedExponent = static_cast<int>((bits >> 52) & 0x7FF);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    // value = m * 2^q with m from 2^52 to 2^53 - 1; a subnormal's m is moved up.
    std::uint64_t m = fraction | (std::uint64_t{1} << 52);
    int q = biasedExponent - 1075;
    if (biasedExponent == 0) {
        const int moved = std::countl_zero(fraction) - 11;
        m = fraction << moved;
        q = -1074 - moved;
    }

    SignificantDigits result;
    result.negative = (bits >> 63) != 0;
    int exponent = floorLog10OfPowerOfTwo(q + 52);
    // The estimate is the exponent or one below it; a rounding to ten times
    // the range moves it on.
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::uint64_t rounded = 0;
        if (roundScaled(m, q, exponent, rounded) == Rounding::Undecided) break;
        if (rounded < LEAST_DIGITS) {
            --exponent;
        } else if (rounded >= DIGITS_LIMIT) {
            ++exponent;
        } else {
            result.digits = rounded;
            result.exponent = exponent;
            return result;
        }
    }
    return digitsByLibrary(value);
}

}  // namespace skarna
