#pragma once

#include <cstddef>
#include <string>

#include "core/DisplayForm.h"

namespace skarna {

// Numbers become text here and nowhere else, one function per display form.
// The decimal separator is passed in (the session reads the user's once at start).
// Rounding of whole and two decimals is decided on the value written with 15
// significant digits, so 0.285 (stored as 0.28499999999999998) shows 0.29.
// A value without digits shows "NaN", "Inf" or "-Inf" in every form.

// Nearest whole number, halves to the even neighbour: 2.5 gives 2, -2.5 gives -2.
std::string formatWhole(double value);
// Two decimals, halves away from zero, at least one digit before the separator: 3.456 gives 3.46.
std::string formatTwoDecimals(double value, char decimalSeparator);
// The largest whole number not greater than the value: -1.5 gives -2.
std::string formatFloor(double value);
// "0x" and the upper-case hex digits of the value rounded halves to even: 83 gives 0x53.
// A negative value shows its two's complement (in 32 bits down to -2^31);
// a value beyond 64 bits shows "Overflow".
std::string formatHex(double value);
// "0x0" and the same digits: 10 gives 0x0A, 0 gives 0x00.
std::string formatHex0(double value);
// The whole number (halves to even) with leading zeros up to the digit count,
// the sign in front: 42 with 5 digits gives 00042, -5 gives -00005.
std::string formatZeroPadded(double value, int minimumDigits);
// Up to 15 significant digits, no trailing zeros, no group separators. Plain
// digits for magnitudes from 1E-4 up to below 1E15, else the exponent form with
// a signed exponent of at least two digits: 1.7E+308, 1E-05, 1.5E+15.
std::string formatGeneral(double value, char decimalSeparator);
// formatGeneral's text appended to a text being built.
void appendGeneral(std::string& text, double value, char decimalSeparator);
// formatGeneral's text written at `out`, which has GENERAL_TEXT_ROOM characters
// of room (more than the text takes); returns the end of the text.
inline constexpr std::size_t GENERAL_TEXT_ROOM = 48;
char* writeGeneral(char* out, double value, char decimalSeparator);


// The user's decimal separator from LC_ALL, else LC_NUMERIC, else LANG; "," for a
// language that writes a decimal comma (de, fr, ru, ...; de_CH and a few other
// regions excepted), "." under C, POSIX, English and any locale not listed.
char decimalSeparatorFromEnvironment();

}  // namespace skarna
