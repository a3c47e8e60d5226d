#include "viewer/NumberFormat.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace skarna {
namespace {

constexpr int SIGNIFICANT_DIGITS = 15;

// A finite value as it is written with 15 significant digits: sign, the digits
// d1 d2 ... d15 and the decimal exponent of d1 (value = 0.d1d2... * 10^(exponent + 1)).
struct DecimalDigits {
    bool negative = false;
    std::string digits;
    int exponent = 0;
};

DecimalDigits toDecimalDigits(double value) {
    // Scientific form with 14 decimals, d.dddddddddddddde±x: exactly 15
    // significant digits, correctly rounded from the exact binary value.
    char text[40];
    const auto written = std::to_chars(text, text + sizeof text - 1, value, std::chars_format::scientific, SIGNIFICANT_DIGITS - 1);
    *written.ptr = '\0';
    DecimalDigits result;
    result.digits.reserve(SIGNIFICANT_DIGITS);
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

enum class HalfRule { ToEven, AwayFromZero };

// Rounds the 15-digit decimal form of a finite value to `places` decimals.
// Returns the sign and the whole number of units of 10^-places as digits.
struct ScaledWhole {
    bool negative = false;
    std::string units;  // no leading zeros, "0" for zero
};

std::string incremented(std::string digits) {
    for (std::size_t i = digits.size(); i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return digits;
        }
        digits[i] = '0';
    }
    return "1" + digits;
}

ScaledWhole roundDecimal(double value, int places, HalfRule rule) {
    const DecimalDigits decimal = toDecimalDigits(value);
    ScaledWhole result;
    result.negative = decimal.negative;
    // Digits with a weight of at least 10^-places are kept.
    const int keep = decimal.exponent + places + 1;
    std::string kept;
    if (keep >= static_cast<int>(decimal.digits.size())) {
        kept = decimal.digits + std::string(static_cast<std::size_t>(keep) - decimal.digits.size(), '0');
    } else if (keep >= 0) {
        kept = decimal.digits.substr(0, static_cast<std::size_t>(keep));
        const std::string_view dropped = std::string_view(decimal.digits).substr(static_cast<std::size_t>(keep));
        bool roundUp = false;
        if (dropped[0] > '5') {
            roundUp = true;
        } else if (dropped[0] == '5') {
            const bool exactHalf = dropped.find_first_not_of('0', 1) == std::string_view::npos;
            if (!exactHalf || rule == HalfRule::AwayFromZero) {
                roundUp = true;
            } else {
                const int lastKept = kept.empty() ? 0 : kept.back() - '0';
                roundUp = lastKept % 2 == 1;
            }
        }
        if (roundUp) kept = incremented(kept.empty() ? "0" : kept);
    }
    // keep < 0: every digit lies more than one place below the last kept one.
    const auto firstNonZero = kept.find_first_not_of('0');
    result.units = firstNonZero == std::string::npos ? "0" : kept.substr(firstNonZero);
    // A value that rounds to zero shows no sign.
    if (result.units == "0") result.negative = false;
    return result;
}

// The text of a value that has no digits; every display form uses it.
std::string nonFiniteText(double value) {
    if (std::isnan(value)) return "NaN";
    return value < 0 ? "-Inf" : "Inf";
}

std::string wholeDigits(double value) {
    const ScaledWhole whole = roundDecimal(value, 0, HalfRule::ToEven);
    return (whole.negative ? "-" : "") + whole.units;
}

std::string hexDigits(double value, bool& ok) {
    ok = true;
    const ScaledWhole whole = roundDecimal(value, 0, HalfRule::ToEven);
    // Beyond 64 bits there are no hexadecimal digits to show.
    if (whole.units.size() > 20) {
        ok = false;
        return {};
    }
    const unsigned long long magnitude = std::strtoull(whole.units.c_str(), nullptr, 10);
    unsigned long long bits = magnitude;
    if (whole.negative) {
        if (magnitude > (1ULL << 63)) {
            ok = false;
            return {};
        }
        // Negative values show their two's complement, in 32 bits where they fit
        // into a long of the platform.
        bits = 0ULL - magnitude;
        if (magnitude <= (1ULL << 31)) bits &= 0xFFFFFFFFULL;
    } else if (whole.units.size() == 20 && whole.units > "18446744073709551615") {
        ok = false;
        return {};
    }
    char text[24];
    std::snprintf(text, sizeof text, "%llX", bits);
    return text;
}

}  // namespace

std::string formatWhole(double value) {
    if (!std::isfinite(value)) return nonFiniteText(value);
    return wholeDigits(value);
}

std::string formatTwoDecimals(double value, char decimalSeparator) {
    if (!std::isfinite(value)) return nonFiniteText(value);
    const ScaledWhole scaled = roundDecimal(value, 2, HalfRule::AwayFromZero);
    std::string units = scaled.units;
    if (units.size() < 3) units.insert(0, 3 - units.size(), '0');
    std::string text = scaled.negative ? "-" : "";
    text += units.substr(0, units.size() - 2);
    text += decimalSeparator;
    text += units.substr(units.size() - 2);
    return text;
}

std::string formatFloor(double value) {
    if (!std::isfinite(value)) return nonFiniteText(value);
    const double floored = std::floor(value);
    if (floored == 0) return "0";
    char text[400];
    std::snprintf(text, sizeof text, "%.0f", floored);
    return text;
}

std::string formatHex(double value) {
    if (!std::isfinite(value)) return nonFiniteText(value);
    bool ok = false;
    const std::string digits = hexDigits(value, ok);
    return ok ? "0x" + digits : "Overflow";
}

std::string formatHex0(double value) {
    if (!std::isfinite(value)) return nonFiniteText(value);
    bool ok = false;
    const std::string digits = hexDigits(value, ok);
    return ok ? "0x0" + digits : "Overflow";
}

std::string formatZeroPadded(double value, int minimumDigits) {
    if (!std::isfinite(value)) return nonFiniteText(value);
    const ScaledWhole whole = roundDecimal(value, 0, HalfRule::ToEven);
    std::string digits = whole.units;
    if (static_cast<int>(digits.size()) < minimumDigits) digits.insert(0, static_cast<std::size_t>(minimumDigits) - digits.size(), '0');
    return (whole.negative ? "-" : "") + digits;
}

std::string formatGeneral(double value, char decimalSeparator) {
    if (!std::isfinite(value)) return nonFiniteText(value);
    if (value == 0) return "0";
    const DecimalDigits decimal = toDecimalDigits(value);
    std::string digits = decimal.digits;
    digits.erase(digits.find_last_not_of('0') + 1);
    std::string text = decimal.negative ? "-" : "";

    // Plain digits from 1E-4 up to (not including) 1E15, exponent form outside.
    if (decimal.exponent >= SIGNIFICANT_DIGITS || decimal.exponent < -4) {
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

namespace {

// Languages whose numbers are written with a decimal comma.
constexpr std::array<std::string_view, 44> DECIMAL_COMMA_LANGUAGES = {
    "af", "az", "be", "bg", "bs", "ca", "cs", "da", "de", "el", "es", "et", "eu", "fi", "fo",
    "fr", "gl", "hr", "hu", "hy", "id", "is", "it", "ka", "kk", "lt", "lv", "mk", "nb", "nl",
    "nn", "no", "pl", "pt", "ro", "ru", "sk", "sl", "sq", "sr", "sv", "tr", "uk", "vi"};

// Regions that write a decimal point although their language elsewhere uses a comma.
constexpr std::array<std::string_view, 6> DECIMAL_POINT_REGIONS = {
    "de_CH", "de_LI", "it_CH", "es_MX", "es_US", "fr_CH"};

std::string localeName() {
    for (const char* variable : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value) return value;
    }
    return {};
}

}  // namespace

char decimalSeparatorFromEnvironment() {
    const std::string name = localeName();
    // "de_DE.UTF-8@euro": the language before "_", the region up to "." or "@".
    const std::string languageAndRegion = name.substr(0, name.find_first_of(".@"));
    const std::string language = languageAndRegion.substr(0, languageAndRegion.find('_'));
    if (std::find(DECIMAL_POINT_REGIONS.begin(), DECIMAL_POINT_REGIONS.end(), languageAndRegion) != DECIMAL_POINT_REGIONS.end())
        return '.';
    if (std::find(DECIMAL_COMMA_LANGUAGES.begin(), DECIMAL_COMMA_LANGUAGES.end(), language) != DECIMAL_COMMA_LANGUAGES.end())
        return ',';
    return '.';
}

}  // namespace skarna
