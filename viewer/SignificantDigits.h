#pragma once

#include <cstdint>

namespace skarna {

// A finite, nonzero value rounded to 15 significant decimal digits, as its
// exact binary value rounds (an exact half to the even neighbour):
// |value| is about digits * 10^(exponent - 14), digits from 10^14 to 10^15 - 1.
struct SignificantDigits {
    bool negative = false;
    std::uint64_t digits = 0;
    int exponent = 0;  // the decimal exponent of the first digit
};

inline constexpr int SIGNIFICANT_DIGIT_COUNT = 15;

// The 15-digit form of a finite, nonzero value. Subnormal values are rounded
// exactly as well.
SignificantDigits fifteenSignificantDigits(double value);

}  // namespace skarna
