#include "viewer/NumberFormat.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>
#include <locale.h>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "viewer/SignificantDigits.h"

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

namespace {

constexpr char DIGIT_PAIRS[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

void writePair(char* out, std::uint32_t n) { std::memcpy(out, DIGIT_PAIRS + 2 * n, 2); }

// Digit characters are put together in registers, the first in the lowest
// byte, and cut and placed by shifts: a read of freshly written memory that
// spans two stores waits until both have landed, which would cost more than
// making the digits.
__extension__ typedef unsigned __int128 DigitChars;

#if defined(__SSE2__)
// n (below 10^8) as eight digits, one in each 16-bit lane, the first in the
// lowest: the two halves of four digits split by a multiplication, then each
// half divided by 1000, 100, 10 and 1 at once, and each quotient less ten
// times the one before it.
__m128i eightDigitLanes(std::uint32_t n) {
    const __m128i whole = _mm_cvtsi32_si128(static_cast<int>(n));
    const __m128i high = _mm_srli_epi64(_mm_mul_epu32(whole, _mm_set1_epi32(static_cast<int>(0xD1B71759u))), 45);
    const __m128i low = _mm_sub_epi32(whole, _mm_mul_epu32(high, _mm_set1_epi32(10000)));
    // Each half times 4, in four lanes each: the two multiplications below then
    // leave the quotient in the high 16 bits of each product.
    const __m128i halves = _mm_slli_epi64(_mm_unpacklo_epi16(high, low), 2);
    const __m128i spread = _mm_unpacklo_epi32(_mm_unpacklo_epi16(halves, halves), _mm_unpacklo_epi16(halves, halves));
    // The quotients by 1000, 100, 10 and 1 of each half: [a, ab, abc, abcd, e, ef, efg, efgh].
    const __m128i reciprocals = _mm_setr_epi16(8389, 5243, 13108, -32768, 8389, 5243, 13108, -32768);
    const __m128i shifts = _mm_setr_epi16(1 << 7, 1 << 11, 1 << 13, -32768, 1 << 7, 1 << 11, 1 << 13, -32768);
    const __m128i quotients = _mm_mulhi_epu16(_mm_mulhi_epu16(spread, reciprocals), shifts);
    const __m128i tens = _mm_slli_epi64(_mm_mullo_epi16(quotients, _mm_set1_epi16(10)), 16);
    return _mm_sub_epi16(quotients, tens);
}

// n (below 10^8) as exactly eight digit characters.
std::uint64_t eightDigitChars(std::uint32_t n) {
    const __m128i digits = _mm_add_epi8(_mm_packus_epi16(eightDigitLanes(n), _mm_setzero_si128()), _mm_set1_epi8('0'));
    return static_cast<std::uint64_t>(_mm_cvtsi128_si64(digits));
}

// n (below 10^16) as exactly sixteen digit characters.
DigitChars sixteenDigitChars(std::uint64_t n) {
    const __m128i digits = _mm_add_epi8(_mm_packus_epi16(eightDigitLanes(static_cast<std::uint32_t>(n / 100000000)),
                                                         eightDigitLanes(static_cast<std::uint32_t>(n % 100000000))),
                                        _mm_set1_epi8('0'));
    const auto first = static_cast<std::uint64_t>(_mm_cvtsi128_si64(digits));
    const auto second = static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(digits, digits)));
    return static_cast<DigitChars>(second) << 64 | first;
}
#else
// n (below 10^8) as exactly eight digit characters.
[[gnu::always_inline]] inline std::uint64_t eightDigitChars(std::uint32_t n) {
    // All eight at once in the bytes of one word: the two halves of four
    // digits, each split into two pairs and each pair into two digits, by
    // multiplications that stand for divisions by 100 and 10.
    const std::uint64_t halves = (n / 10000) | (std::uint64_t{n % 10000} << 32);
    const std::uint64_t hundreds = ((halves * 10486) >> 20) & ((0x7Full << 32) | 0x7Full);
    const std::uint64_t pairs = ((halves - 100 * hundreds) << 16) + hundreds;
    std::uint64_t digits = ((pairs * 103) >> 10) & ((0xFull << 48) | (0xFull << 32) | (0xFull << 16) | 0xFull);
    digits += (pairs - 10 * digits) << 8;
    return digits | 0x3030303030303030ull;
}

// n (below 10^16) as exactly sixteen digit characters.
DigitChars sixteenDigitChars(std::uint64_t n) {
    return static_cast<DigitChars>(eightDigitChars(static_cast<std::uint32_t>(n % 100000000))) << 64 |
           eightDigitChars(static_cast<std::uint32_t>(n / 100000000));
}
#endif

// Stores the characters, the first at `out`.
template <typename Chars>
void store(char* out, Chars chars) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(out, &chars, sizeof chars);
    } else {
        for (std::size_t i = 0; i < sizeof chars; ++i) out[i] = static_cast<char>(chars >> (8 * i));
    }
}

// The count of decimal digits of n (n above 0).
int decimalDigitCount(std::uint64_t n) {
    static constexpr std::uint64_t POWERS[] = {1ull, 10ull, 100ull, 1000ull, 10000ull, 100000ull, 1000000ull,
                                               10000000ull, 100000000ull, 1000000000ull, 10000000000ull,
                                               100000000000ull, 1000000000000ull, 10000000000000ull,
                                               100000000000000ull, 1000000000000000ull, 10000000000000000ull,
                                               100000000000000000ull, 1000000000000000000ull,
                                               10000000000000000000ull};
    // The bit count times log10(2) is the count or one below it.
    const int estimate = (std::bit_width(n) * 1233) >> 12;
    return estimate + (n >= POWERS[estimate] ? 1 : 0);
}

// The `count` digit characters of n (below 10^count, count 1 to 16). Sixteen
// are always made: values of every length follow each other in an export, and
// a choice by length would be guessed wrong as often as right.
DigitChars digitCharsOf(std::uint64_t n, int count) { return sixteenDigitChars(n) >> (8 * (16 - count)); }

// Writes the decimal digits of n (below 10^16, without leading zeros) and
// returns the end; up to 16 characters beyond the end may be overwritten.
char* writeWholeNumber(char* out, std::uint64_t n) {
    const int count = decimalDigitCount(n | 1);
    if (n < 100000000) {
        // Most whole values are counters and readings of up to eight digits.
        store(out, eightDigitChars(static_cast<std::uint32_t>(n)) >> (8 * (8 - count)));
    } else {
        store(out, digitCharsOf(n, count));
    }
    return out + count;
}

// The count of characters up to the last that is not "0", of 15 digit
// characters (the first is not "0").
int countWithoutTrailingZeros(DigitChars chars) {
    constexpr std::uint64_t ZEROS = 0x3030303030303030ull;
    constexpr std::uint64_t SEVEN_ZEROS = 0x0030303030303030ull;
    const DigitChars marks = chars ^ (static_cast<DigitChars>(SEVEN_ZEROS) << 64 | ZEROS);
    const auto high = static_cast<std::uint64_t>(marks >> 64);
    const auto low = static_cast<std::uint64_t>(marks);
    const int bits = high != 0 ? 64 + std::bit_width(high) : std::bit_width(low);
    return (bits + 7) / 8;
}

}  // namespace

// Its digits are kept in registers and written at `out`: no buffer of its own
// that a stack guard would watch, which every one of the export's half a
// million calls would otherwise pay for.
[[gnu::no_stack_protector]] char* writeGeneral(char* out, double value, char decimalSeparator) {
    constexpr std::uint64_t SIGN = std::uint64_t{1} << 63;
    constexpr std::uint64_t INFINITE = 0x7FF0000000000000ull;
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const std::uint64_t magnitudeBits = bits & ~SIGN;
    if (magnitudeBits >= INFINITE) {
        const std::string text = nonFiniteText(value);
        std::memcpy(out, text.data(), text.size());
        return out + text.size();
    }
    if (magnitudeBits == 0) {
        *out = '0';
        return out + 1;
    }
    // Whole numbers below 10^15 have at most 15 digits: they show as they are.
    const double magnitude = std::bit_cast<double>(magnitudeBits);
    if (magnitude < 1e15) {
        const auto whole = static_cast<std::int64_t>(magnitude);
        if (static_cast<double>(whole) == magnitude) {
            // The sign is written always and kept only for negative values: signs
            // follow no pattern a guess could learn.
            *out = '-';
            out += bits >> 63;
            return writeWholeNumber(out, static_cast<std::uint64_t>(whole));
        }
    }

    const SignificantDigits decimal = fifteenSignificantDigits(value);
    // The 15 digits, of which those up to the last that is not 0 are shown.
    const DigitChars digits = digitCharsOf(decimal.digits, SIGNIFICANT_DIGIT_COUNT);
    const int count = countWithoutTrailingZeros(digits);
    *out = '-';
    out += decimal.negative ? 1 : 0;

    const int exponent = decimal.exponent;
    // Plain digits from 1E-4 up to (not including) 1E15, exponent form outside.
    if (exponent >= SIGNIFICANT_DIGIT_COUNT || exponent < -4) {
        // The first digit, the separator and the others (the separator only when there are others).
        store(out, digits);
        store(out + 2, digits >> 8);
        out[1] = decimalSeparator;
        out += count + (count > 1 ? 1 : 0);
        *out++ = 'E';
        *out++ = exponent < 0 ? '-' : '+';
        auto shown = static_cast<std::uint32_t>(std::abs(exponent));
        if (shown >= 100) {
            *out++ = static_cast<char>('0' + shown / 100);
            shown %= 100;
        }
        writePair(out, shown);
        return out + 2;
    }
    if (exponent < 0) {
        std::memcpy(out, "0.000", 5);
        out[1] = decimalSeparator;
        out += 1 - exponent;  // "0", the separator and -exponent - 1 zeros
        store(out, digits);
        return out + count;
    }
    const int wholeCount = exponent + 1;
    store(out, digits);
    if (count <= wholeCount) {
        // The digits beyond the 15th of the whole part show as zeros.
        std::memset(out + count, '0', 16);
        return out + wholeCount;
    }
    store(out + wholeCount + 1, digits >> (8 * wholeCount));
    out[wholeCount] = decimalSeparator;
    return out + count + 1;
}

void appendGeneral(std::string& text, double value, char decimalSeparator) {
    char buffer[GENERAL_TEXT_ROOM];
    text.append(buffer, writeGeneral(buffer, value, decimalSeparator));
}

std::string formatGeneral(double value, char decimalSeparator) {
    std::string text;
    appendGeneral(text, value, decimalSeparator);
    return text;
}

namespace {

// Where the locale is not installed, its separator as the C library's
// definitions of the locales give it: the languages whose numbers are
// written with a decimal comma, and the regions that write otherwise than
// their language does elsewhere.
constexpr std::array<std::string_view, 84> DECIMAL_COMMA_LANGUAGES = {
    "ab", "agr", "an", "ast", "ayc", "az", "be", "bg", "br", "bs", "ca", "ce", "crh", "cs",
    "csb", "cv", "da", "de", "dsb", "el", "es", "et", "eu", "ff", "fi", "fo", "fr", "fur",
    "fy", "gl", "hr", "hsb", "ht", "hu", "ia", "id", "is", "it", "ka", "kab", "kk", "kl",
    "ku", "ky", "lb", "li", "lij", "ln", "lt", "lv", "mg", "mhr", "mk", "mn", "nb", "nds",
    "nl", "nn", "oc", "os", "pap", "pl", "pt", "quz", "ro", "ru", "rw", "sah", "sc", "se",
    "sgs", "sk", "sl", "sq", "sr", "sv", "szl", "tg", "tr", "tt", "uk", "vi", "wa", "wo"};
constexpr std::array<std::string_view, 14> DECIMAL_POINT_REGIONS = {
    "az_IR", "de_CH", "de_LI", "es_DO", "es_GT", "es_HN", "es_MX", "es_NI",
    "es_PA", "es_PR", "es_SV", "es_US", "fr_CH", "it_CH"};
constexpr std::array<std::string_view, 1> DECIMAL_COMMA_REGIONS = {"en_DK"};

std::string localeName() {
    for (const char* variable : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value) return value;
    }
    return {};
}

// The separator of an installed locale, as the C library defines it; 0 when
// the locale is not installed or its separator is no "." or ",".
char installedLocaleSeparator(const std::string& name) {
    const locale_t locale = ::newlocale(LC_NUMERIC_MASK, name.c_str(), locale_t{});
    if (!locale) return 0;
    const std::string_view radix = ::nl_langinfo_l(RADIXCHAR, locale);
    const char separator = radix == "." || radix == "," ? radix[0] : 0;
    ::freelocale(locale);
    return separator;
}

}  // namespace

char decimalSeparatorFromEnvironment() {
    const std::string name = localeName();
    if (name.empty()) return '.';
    if (const char separator = installedLocaleSeparator(name)) return separator;
    // "de_DE.UTF-8@euro": the language before "_", the region up to "." or "@".
    const std::string languageAndRegion = name.substr(0, name.find_first_of(".@"));
    const std::string language = languageAndRegion.substr(0, languageAndRegion.find('_'));
    const auto listed = [](const auto& list, const std::string& entry) {
        return std::find(list.begin(), list.end(), entry) != list.end();
    };
    if (listed(DECIMAL_POINT_REGIONS, languageAndRegion)) return '.';
    if (listed(DECIMAL_COMMA_REGIONS, languageAndRegion) || listed(DECIMAL_COMMA_LANGUAGES, language)) return ',';
    return '.';
}

}  // namespace skarna
