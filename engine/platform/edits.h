// Number edits of the report, as a Fortran run time writes them: integer in
// w columns (Iw), fixed point (Fw.d), exponent form (Ew.d, Dw.d: mantissa
// 0.ddd, a two-digit signed exponent, or three digits without the letter
// beyond 99). A value that does not fit fills the field with asterisks. A
// leading "0" before the point is written when the field has room for it.
// A negative value that rounds to zero keeps its sign ("-0.000"); an exact
// zero is written unsigned. Rounding is to nearest on the exact binary
// value, as the C library's conversions do, and always in the C locale.
#pragma once

#include <string>

namespace zav {

std::string edit_I(long long value, int w);
std::string edit_F(double value, int w, int d);
std::string edit_E(double value, int w, int d, char letter = 'E');
inline std::string edit_D(double value, int w, int d) { return edit_E(value, w, d, 'D'); }

// Reads a whole text as one real in the C locale (leading and trailing
// blanks allowed); false when the text is not exactly one number.
bool parse_real(const std::string& text, double& value);

}  // namespace zav
