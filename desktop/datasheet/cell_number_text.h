// Number texts of data-sheet cells, independent of the process locale.
#pragma once

#include <string>
#include <string_view>

// Reads a typed cell text: one number in C form (optional sign, digits with
// an optional '.', optional exponent), blanks around it allowed; an empty or
// blank text is the empty cell 1.0e35. False for anything else ("abc",
// "12xy", "2,5", "inf", "nan").
bool parse_cell_number(std::string_view text, double* value);

// The number written at the start of a text, read as far as it goes (C
// form, leading blanks skipped, an 'e' exponent taken when complete); 0 when
// the text does not start with one.
double leading_number_value(std::string_view text);

// The shortest text that reads back to the same double: fixed notation for
// decimal exponents -4 to 16 ("0.1", "2.5", "100000"), else scientific with a
// two-digit exponent at least ("1.5e-07").
std::string shortest_number_text(double value);

// The grid's display form: fixed with 4 decimals ("3.1416").
std::string display_number_text(double value);

// |v| >= 1.0e35 reads as 1.0e35 (the empty cell).
inline double normalize_missing(double v) { return (v >= 1.0e35 || v <= -1.0e35) ? 1.0e35 : v; }
