#pragma once

#include <string>

namespace skarna {

// Numbers become text here and nowhere else, one function per display form.
// The decimal separator is passed in (the session reads the user's once at start).
// Rounding of whole and two decimals is decided on the value written with 15
// significant digits, so 0.285 (stored as 0.28499999999999998) shows 0.29.

// Nearest whole number, halves to the even neighbour: 2.5 gives 2, -2.5 gives -2.
std::string formatWhole(double value);
// Two decimals, halves away from zero, at least one digit before the separator: 3.456 gives 3.46.
std::string formatTwoDecimals(double value, char decimalSeparator);
// The largest whole number not greater than the value: -1.5 gives -2.
std::string formatFloor(double value);
// "0x" and the upper-case hex digits of the value rounded halves to even: 83 gives 0x53.
std::string formatHex(double value);
// "0x0" and the same digits: 10 gives 0x0A, 0 gives 0x00.
std::string formatHex0(double value);
// Up to 15 significant digits, no trailing zeros, exponent form for very large
// or very small magnitudes (1.7E+308).
std::string formatGeneral(double value, char decimalSeparator);

// The user's decimal separator from LC_ALL, else LC_NUMERIC, else LANG; "." under
// C, POSIX or a locale that is not known.
char decimalSeparatorFromEnvironment();

}  // namespace skarna
