// Number edits of the report, as a Fortran run time writes them: integer in
// w columns (Iw), fixed point (Fw.d), exponent form (Ew.d, Dw.d: mantissa
// 0.ddd, a two-digit signed exponent, or three digits without the letter
// beyond 99). A value that does not fit fills the field with asterisks. A
// leading "0" before the point is written when the field has room for it.
// A negative value that rounds to zero keeps its sign ("-0.000"); an exact
// zero is written unsigned. Rounding is to nearest on the exact binary
// value, ties to even, as the C library's conversions do; the digits come
// from an exact integer digit generator (fixed point up to 19 decimals of
// a value below 2**64 after scaling) or std::to_chars, never from the C
// library's formatter, so no edit depends on the locale.
#pragma once

#include <cstdint>
#include <string>

namespace zav {

std::string edit_I(long long value, int w);
// A count of memory words in the form Iw, widened to the digits it needs:
// a message that names the words a run needs must never show asterisks.
std::string edit_words(long long value, int w);
// A count (of cases, patterns, samples) in the form Iw where it fits with
// a blank before it; a larger count widens the field by the digits it
// needs and keeps one blank before them, so that a heading never runs the
// number into its words nor shows asterisks.
std::string edit_count(long long value, int w);
std::string edit_F(double value, int w, int d);
// The digits of |value| that Fw.d writes, as one integer: |value| 10**d
// rounded to the nearest, ties to even, from the exact binary value. False
// when d is not in 0..19 or the integer needs more than 64 bits.
bool fixed_point_digits(double value, int d, std::uint64_t& digits);
std::string edit_E(double value, int w, int d, char letter = 'E');
inline std::string edit_D(double value, int w, int d) { return edit_E(value, w, d, 'D'); }

// Gw.d as gfortran writes it: a value whose magnitude, rounded to d
// significant digits, is 0.1 or more and below 10**d (and zero) in the fixed
// form F(w-4).(d-k) followed by 4 blanks, k the digits before the point
// (zero takes d-1 decimals); any other value in the form Ew.d. Non-finite
// values as "NaN", "Infinity", "-Infinity" right-aligned.
std::string edit_G(double value, int w, int d);

// DP2CHR: the report's number field for w integer positions and d decimals:
// L = w + d + 2 positions with `decimals` (integer part right-aligned in
// 1..w, the point at w + 1, d decimals, the mark position L), L = w + 1
// without. The value is rounded half up (0.5 * 10**-d added, then cut); a
// value below 1 shows no digit before the point (".400"). A value too wide
// for the field is written in the 9-character form "-1.5D+10" right-aligned
// in positions L-9..L-1, cut of its leading blanks when L < 10, or as
// asterisks in 1..L-1 when it does not fit; a value that is not finite is
// asterisks in 1..L-1. `mark` puts "*" at position L.
std::string DP2CHR(double value, int w, bool mark, bool decimals, int d);

// kPEw.d with k = 1 (1PEw.d), as gfortran writes it: one digit before the
// point, d after it, the exponent as in Ew.d ("9.50E+01", "1.00+100").
std::string edit_1PE(double value, int w, int d);

// One item of a list-directed record as gfortran writes it: an integer in
// 11 columns, an 8-byte real as G25.17E3 (F20.(16-k) and 5 blanks, k + 1
// digits before the point, for 0.1 <= |x| < 1E17 and zero; else one digit,
// 16 decimals and a three-digit exponent). Each item is preceded by one
// blank in the record (a text item only when it follows a number).
std::string edit_list_I(long long value);
std::string edit_list_R(double value);

// Reads a whole text as one real in the C locale (leading and trailing
// blanks allowed); false when the text is not exactly one number.
bool parse_real(const std::string& text, double& value);

}  // namespace zav
