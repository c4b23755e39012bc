// The input conversion of one numeric text field, as an edit descriptor
// Gw.d reads it: C locale, exact decimal-to-binary rounding.
#pragma once

#include <string_view>

namespace zav {

// The missing-value mark of the engine: a value at or above it is missing.
inline constexpr double MissingDataMark = 1.0E30;

// Converts `field` by the rules of Gw.d input with `decimals` = d and scale
// factor `scale` = k. Leading blanks are ignored; other blanks are ignored,
// or read as zeros when `blanks_as_zeros` (BZ). Accepted: an optional sign,
// digits with an optional decimal point, and an optional exponent (E, D, e
// or d followed by an optionally signed integer, or a sign followed by an
// integer). Without a decimal point the last d digits are the fraction;
// without an exponent the value is multiplied by 10^-k. A field without
// digits reads as 0. False (value unchanged) for any other character, an
// exponent without digits, or a value beyond the range of a double.
bool convert_numeric_field(std::string_view field, int decimals, int scale, bool blanks_as_zeros,
                           double& value);

}  // namespace zav
