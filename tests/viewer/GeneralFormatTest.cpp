// formatGeneral and appendGeneral write exactly what the plain formatter they
// replaced wrote, for millions of values: random bit patterns, the values the
// channel conversions give, decimal-shaped values, whole numbers, widened
// floats, and the edges of the form (powers of ten and two, exact and near
// halves of the 15th digit, the switches to the exponent form, subnormals).
// Each value is tried with a decimal point and with a decimal comma.

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/ChannelTable.h"
#include "core/DecodeFailure.h"
#include "viewer/NumberFormat.h"

namespace skarna {
namespace {

// ---------------------------------------------------------------------------
// The reference: the formatter as it was before the fast one, slow but
// plainly right. Every value goes through the library's correctly rounded
// 15-digit scientific form.

struct ReferenceDigits {
    bool negative = false;
    std::string digits;
    int exponent = 0;
};

ReferenceDigits referenceDigits(double value) {
    char text[40];
    const auto written = std::to_chars(text, text + sizeof text - 1, value, std::chars_format::scientific, 14);
    *written.ptr = '\0';
    ReferenceDigits result;
    const char* p = text;
    if (*p == '-') {
        result.negative = true;
        ++p;
    }
    for (; *p && *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9') result.digits.push_back(*p);
    }
    if (*p == 'e') result.exponent = std::atoi(p + 1);
    return result;
}

std::string referenceGeneral(double value, char decimalSeparator) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-Inf" : "Inf";
    if (value == 0) return "0";
    const ReferenceDigits decimal = referenceDigits(value);
    std::string digits = decimal.digits;
    digits.erase(digits.find_last_not_of('0') + 1);
    std::string text = decimal.negative ? "-" : "";
    if (decimal.exponent >= 15 || decimal.exponent < -4) {
        text += digits[0];
        if (digits.size() > 1) {
            text += decimalSeparator;
            text += digits.substr(1);
        }
        char exponent[16];
        std::snprintf(exponent, sizeof exponent, "E%c%02d", decimal.exponent < 0 ? '-' : '+', std::abs(decimal.exponent));
        return text + exponent;
    }
    if (decimal.exponent < 0) {
        text += '0';
        text += decimalSeparator;
        text.append(static_cast<std::size_t>(-decimal.exponent - 1), '0');
        return text + digits;
    }
    const auto wholeCount = static_cast<std::size_t>(decimal.exponent + 1);
    if (digits.size() <= wholeCount) return text + digits + std::string(wholeCount - digits.size(), '0');
    return text + digits.substr(0, wholeCount) + decimalSeparator + digits.substr(wholeCount);
}

// ---------------------------------------------------------------------------

// Compares both entry points with the reference; stops reporting after a few
// differences so that a broken formatter does not flood the log.
class Comparison {
public:
    void check(double value, const char* source) {
        const char separator = (count_++ % 2 == 0) ? '.' : ',';
        const std::string expected = referenceGeneral(value, separator);
        const std::string formatted = formatGeneral(value, separator);
        std::string appended = "x;";
        appendGeneral(appended, value, separator);
        if (formatted == expected && appended == "x;" + expected) return;
        if (++differences_ <= 20) {
            ADD_FAILURE() << source << ": " << std::hexfloat << value << std::defaultfloat << " ("
                          << std::bit_cast<std::uint64_t>(value) << ") with '" << separator << "': expected \""
                          << expected << "\", formatGeneral \"" << formatted << "\", appendGeneral \"" << appended
                          << "\"";
        }
    }
    long long count() const { return count_; }

private:
    long long count_ = 0;
    int differences_ = 0;
};

double nextUp(double value, int steps) {
    for (int i = 0; i < steps; ++i) value = std::nextafter(value, std::numeric_limits<double>::infinity());
    return value;
}

double nextDown(double value, int steps) {
    for (int i = 0; i < steps; ++i) value = std::nextafter(value, -std::numeric_limits<double>::infinity());
    return value;
}

// A value and its closest neighbours, with both signs.
void checkAround(Comparison& comparison, double value, const char* source) {
    for (int steps = 0; steps <= 2; ++steps) {
        for (const double v : {nextUp(value, steps), nextDown(value, steps)}) {
            comparison.check(v, source);
            comparison.check(-v, source);
        }
    }
}

double decimalValue(std::uint64_t mantissa, int exponent) {
    const std::string text = std::to_string(mantissa) + "e" + std::to_string(exponent);
    return std::strtod(text.c_str(), nullptr);
}

TEST(GeneralFormat, WritesWhatThePlainFormatterWroteForEdgeValues) {
    Comparison comparison;
    constexpr double inf = std::numeric_limits<double>::infinity();
    for (const double v : {0.0, -0.0, inf, -inf, std::numeric_limits<double>::quiet_NaN(),
                           std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::min(),
                           std::numeric_limits<double>::max(), 1.7e308, 0.1 + 0.2, 0.285, 2.5, 0.5}) {
        comparison.check(v, "named");
        comparison.check(-v, "named");
    }
    // The switches to the exponent form and the roundings up to them.
    for (const double v : {1e-4, 1e-5, 1e15, 1e16, 999999999999999.5, 9.999999999999995e-5, 99999999999999.95}) {
        checkAround(comparison, v, "switch");
    }
    for (int k = -330; k <= 310; ++k) checkAround(comparison, decimalValue(1, k), "power of ten");
    for (int k = -1074; k <= 1023; ++k) checkAround(comparison, std::ldexp(1.0, k), "power of two");
    // Subnormals: the few leading bits of the least, and the largest.
    for (std::uint64_t bits = 1; bits < 5000; ++bits) comparison.check(std::bit_cast<double>(bits), "least subnormals");
    checkAround(comparison, std::bit_cast<double>(0x000FFFFFFFFFFFFFull), "largest subnormal");

    std::mt19937_64 random(15);
    // Exact halves of the 15th digit: whole numbers of 16 digits ending in 5
    // (below 2^53 they are exact), scaled by powers of two, which keeps them exact.
    for (int i = 0; i < 20000; ++i) {
        const std::uint64_t half = (1000000000000000ull + random() % 8000000000000000ull) / 10 * 10 + 5;
        const int scale = static_cast<int>(random() % 200) - 100;
        checkAround(comparison, std::ldexp(static_cast<double>(half), scale), "exact half");
    }
    // Nearest doubles to halves at every exponent, which lie just above or below them.
    for (int i = 0; i < 50000; ++i) {
        const std::uint64_t half = (1000000000000000ull + random() % 9000000000000000ull) / 10 * 10 + 5;
        comparison.check(decimalValue(half, static_cast<int>(random() % 640) - 340), "near half");
    }
    EXPECT_GT(comparison.count(), 100000);
}

TEST(GeneralFormat, WritesWhatThePlainFormatterWroteForMillionsOfRandomValues) {
    Comparison comparison;
    std::mt19937_64 random(20261126);
    // Any bit pattern: every exponent, NaNs, infinities and subnormals.
    for (int i = 0; i < 1000000; ++i) comparison.check(std::bit_cast<double>(random()), "random bits");
    // Floats widened, as the float fields of the OBC block are.
    for (int i = 0; i < 300000; ++i) {
        comparison.check(static_cast<double>(std::bit_cast<float>(static_cast<std::uint32_t>(random()))), "random float");
    }
    // Decimal-shaped values of 1 to 17 digits at exponents around the plain range.
    for (int i = 0; i < 500000; ++i) {
        const int digits = 1 + static_cast<int>(random() % 17);
        std::uint64_t mantissa = random() % 100000000000000000ull;
        for (int d = digits; d < 17; ++d) mantissa /= 10;
        comparison.check(decimalValue(mantissa, static_cast<int>(random() % 44) - 26), "decimal");
    }
    // Whole numbers of every size, and halves.
    for (int i = 0; i < 200000; ++i) {
        const double whole = static_cast<double>(random() >> (random() % 64));
        comparison.check(whole, "whole");
        comparison.check(-whole - 0.5, "whole and a half");
    }
    // Every channel's conversion applied to random raw values of its field's range.
    const auto rows = channelDefinitions();
    for (int i = 0; i < 600000; ++i) {
        const ChannelDefinition& row = rows[random() % rows.size()];
        const double raw = static_cast<double>(static_cast<std::int64_t>(random() % 131072) - 65536);
        try {
            if (const auto value = row.conversion(raw)) comparison.check(*value, "channel conversion");
        } catch (const DecodeFailure&) {
        }
    }
    EXPECT_GT(comparison.count(), 2000000);
}

}  // namespace
}  // namespace skarna
