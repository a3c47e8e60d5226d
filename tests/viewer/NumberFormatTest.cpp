/*
 * Checks the viewer's number-to-text functions against tables of values and expected texts. Whole
 * numbers round halves to the even neighbour, two decimals round halves away from zero on the
 * value read to fifteen significant digits, floor rounds down, and hex is upper case with a
 * zero-led variant. The general form writes up to fifteen significant digits and switches to an
 * exponent outside the plain range. NaN and infinities come out as text, not digits. The decimal
 * separator comes from LC_ALL, LC_NUMERIC and LANG, which each case sets through a scoped helper
 * that puts the environment back afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

#include "viewer/NumberFormat.h"

namespace skarna {
namespace {

// One row of a table; name is streamed into each failure message so a failing row can be told
// apart from the others.
struct FormatCase {
    const char* name;
    double value;
    const char* expected;
};

// Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4; -0.4 rounds to a negative zero,
// which is written as "0" without a sign.
TEST(NumberFormat, WholeTakesHalvesToTheEvenNeighbour) {
    const FormatCase cases[] = {
        {"half down to even", 2.5, "2"},
        {"half up to even", 3.5, "4"},
        {"negative half to even", -2.5, "-2"},
        {"negative half up", -3.5, "-4"},
        {"zero half", 0.5, "0"},
        {"below half", 7.49, "7"},
        {"above half", 7.51, "8"},
        {"negative rounding to zero has no sign", -0.4, "0"},
        {"half decided on 15 digits", 2.4999999999999999999, "2"},  // the double 2.5
        {"large", 123456789012.0, "123456789012"},
        {"beyond 15 digits", 1e20, "100000000000000000000"},
    };
    for (const auto& c : cases) EXPECT_EQ(formatWhole(c.value), c.expected) << c.name;
}

// At fifteen significant digits 0.285 reads as 0.285000000000000, an exact half, so it rounds away
// from zero to 0.29 even though the stored double lies below it.
TEST(NumberFormat, TwoDecimalsTakeHalvesAwayFromZeroOnTheFifteenDigitValue) {
    const FormatCase cases[] = {
        {"rounds", 3.456, "3.46"},
        {"0.285 is stored below the half", 0.285, "0.29"},
        {"25.125 is exact", 25.125, "25.13"},
        {"negative half away from zero", -1.005, "-1.01"},
        {"whole number gets two zeros", 7, "7.00"},
        {"leading zero", 0.05, "0.05"},
        {"zero", 0, "0.00"},
        {"negative rounding to zero has no sign", -0.004, "0.00"},
        {"small half rounds up", 0.005, "0.01"},
        {"carry into a new digit", 9.999, "10.00"},
        {"no group separators", 1234567.891, "1234567.89"},
    };
    for (const auto& c : cases) EXPECT_EQ(formatTwoDecimals(c.value, '.'), c.expected) << c.name;
    // The separator argument replaces only the point; the sign and digits are unchanged.
    EXPECT_EQ(formatTwoDecimals(-3.456, ','), "-3,46");
}

// Floor goes towards minus infinity, so -1.5 gives -2 and -0.1 gives -1; a negative zero is
// written as "0".
TEST(NumberFormat, FloorRoundsDown) {
    const FormatCase cases[] = {
        {"positive", 1.9, "1"},
        {"negative", -1.5, "-2"},
        {"whole", 42, "42"},
        {"just below zero", -0.1, "-1"},
        {"negative zero", -0.0, "0"},
        {"large", 4294967296.5, "4294967296"},
    };
    for (const auto& c : cases) EXPECT_EQ(formatFloor(c.value), c.expected) << c.name;
}

TEST(NumberFormat, HexFormsUseUpperCaseDigitsWithoutLeadingZeros) {
    struct HexCase {
        const char* name;
        double value;
        const char* hex;
        const char* hex0;
    };
    // The value is rounded half to even before conversion, so 10.5 gives 10 and then 0xA; the
    // zero-led form puts one 0 after "0x", as in 0x53 becoming 0x053.
    const HexCase cases[] = {
        {"83", 83, "0x53", "0x053"},
        {"10", 10, "0xA", "0x0A"},
        {"255", 255, "0xFF", "0x0FF"},
        {"zero", 0, "0x0", "0x00"},
        {"half to even", 10.5, "0xA", "0x0A"},
        {"24 bits", 0xABCDEF, "0xABCDEF", "0x0ABCDEF"},
        {"negative as 32-bit two's complement", -1, "0xFFFFFFFF", "0x0FFFFFFFF"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatHex(c.value), c.hex) << c.name;
        EXPECT_EQ(formatHex0(c.value), c.hex0) << c.name;
    }
    // A value beyond the 32-bit range gives the text "Overflow" instead of digits.
    EXPECT_EQ(formatHex(1e30), "Overflow");
}

// The value is rounded half to even first (2.5 gives 2), then padded to five digits; a longer
// number is not cut, and the sign goes before the zeros.
TEST(NumberFormat, ZeroPaddedKeepsAtLeastTheDigitCount) {
    EXPECT_EQ(formatZeroPadded(42, 5), "00042");
    EXPECT_EQ(formatZeroPadded(2.5, 5), "00002");
    EXPECT_EQ(formatZeroPadded(123456, 5), "123456");
    EXPECT_EQ(formatZeroPadded(-5, 5), "-00005");
}

// 0.1 + 0.2 is 0.30000000000000004, which reads as 0.3 at fifteen digits. Then 1e15 needs sixteen
// digits and so switches to the exponent, and 999999999999999.9 rounds to 1000000000000000, giving
// 1E+15.
TEST(NumberFormat, GeneralWritesUpToFifteenSignificantDigits) {
    const FormatCase cases[] = {
        {"whole", 12, "12"},
        {"fraction", -12.5, "-12.5"},
        {"small fraction", -0.25, "-0.25"},
        {"zero", 0, "0"},
        {"binary noise is cut at 15 digits", 0.1 + 0.2, "0.3"},
        {"fifteen digits stay", 123456789012345, "123456789012345"},
        {"1E15 switches to the exponent", 1e15, "1E+15"},
        {"exponent with fraction", 1.5e15, "1.5E+15"},
        {"largest chart minimum", 1.7e308, "1.7E+308"},
        {"1E-4 stays plain", 0.0001, "0.0001"},
        {"below 1E-4 switches", 0.00001, "1E-05"},
        {"negative small", -2.5e-7, "-2.5E-07"},
        {"rounding up to the next power", 999999999999999.9, "1E+15"},
    };
    for (const auto& c : cases) EXPECT_EQ(formatGeneral(c.value, '.'), c.expected) << c.name;
    EXPECT_EQ(formatGeneral(-12.5, ','), "-12,5");
    EXPECT_EQ(formatGeneral(1.25e-9, ','), "1,25E-09");
}

TEST(NumberFormat, ValuesWithoutDigitsShowAText) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Every formatter, zero padding included, gives "NaN" for a NaN.
    for (const auto& text : {formatWhole(nan), formatTwoDecimals(nan, '.'), formatFloor(nan), formatHex(nan),
                             formatHex0(nan), formatGeneral(nan, '.'), formatZeroPadded(nan, 5)})
        EXPECT_EQ(text, "NaN");
    EXPECT_EQ(formatGeneral(inf, '.'), "Inf");
    // The sign of an infinity is kept.
    EXPECT_EQ(formatTwoDecimals(-inf, '.'), "-Inf");
}

// Sets or removes an environment variable for the life of the object.
class ScopedVariable {
public:
    // The old value is copied into a string, because the pointer getenv returns may no longer hold
    // the value once setenv has run; a null value removes the variable.
    ScopedVariable(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    // Puts back the value found at construction, or removes the variable if there was none.
    ~ScopedVariable() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the test passes string
    // literals.
    const char* name_;
    std::optional<std::string> old_;
};

// LC_ALL wins over LC_NUMERIC, which wins over LANG; an empty LC_ALL counts as unset, and C, POSIX
// and unknown names give a point.
TEST(NumberFormat, DecimalSeparatorFollowsTheFirstLocaleVariableSet) {
    struct LocaleCase {
        const char* name;
        const char* lcAll;
        const char* lcNumeric;
        const char* lang;
        char expected;
    };
    const LocaleCase cases[] = {
        {"nothing set", nullptr, nullptr, nullptr, '.'},
        {"C", "C", nullptr, nullptr, '.'},
        {"POSIX", nullptr, nullptr, "POSIX", '.'},
        {"German from LANG", nullptr, nullptr, "de_DE.UTF-8", ','},
        {"English from LANG", nullptr, nullptr, "en_US.UTF-8", '.'},
        {"LC_NUMERIC before LANG", nullptr, "fr_FR.UTF-8", "en_GB.UTF-8", ','},
        {"LC_ALL before all", "ja_JP.UTF-8", "ru_RU.UTF-8", "de_DE", '.'},
        {"empty LC_ALL is not set", "", "sv_SE", nullptr, ','},
        {"modifier", nullptr, nullptr, "nl_NL@euro", ','},
        {"Swiss German writes a point", nullptr, nullptr, "de_CH.UTF-8", '.'},
        {"Brazilian Portuguese", nullptr, nullptr, "pt_BR.UTF-8", ','},
        {"unknown", nullptr, nullptr, "xx_YY", '.'},
        // As the C library's locales have it, whether installed or not.
        {"English as written in Denmark", nullptr, nullptr, "en_DK.UTF-8", ','},
        {"Spanish as written in Panama", nullptr, nullptr, "es_PA.UTF-8", '.'},
        {"Armenian", nullptr, nullptr, "hy_AM.UTF-8", '.'},
        {"Italian in Switzerland", nullptr, nullptr, "it_CH.UTF-8", '.'},
        {"Italian", nullptr, nullptr, "it_IT.UTF-8", ','},
        {"Frisian", nullptr, nullptr, "fy_NL.UTF-8", ','},
        {"Mongolian", nullptr, nullptr, "mn_MN.UTF-8", ','},
        {"Azerbaijani in Iran", nullptr, nullptr, "az_IR.UTF-8", '.'},
    };
    for (const auto& c : cases) {
        // The three objects are destroyed at the end of each pass, so each case starts from the
        // environment as it was before the test.
        ScopedVariable lcAll("LC_ALL", c.lcAll);
        ScopedVariable lcNumeric("LC_NUMERIC", c.lcNumeric);
        ScopedVariable lang("LANG", c.lang);
        EXPECT_EQ(decimalSeparatorFromEnvironment(), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace skarna
