// The input conversion of one numeric text field, as an edit descriptor
// Gw.d reads it: C locale, exact decimal-to-binary rounding.
#pragma once

#include <cstddef>
#include <cstdint>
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
// (Defined below: the commonest fields in line, then the general reading.)
inline bool convert_numeric_field(std::string_view field, int decimals, int scale, bool blanks_as_zeros,
                                  double& value);

// The reading of any field.
bool convert_numeric_field_general(std::string_view field, int decimals, int scale, bool blanks_as_zeros,
                                   double& value);

namespace numeric_field_detail {

// m 10^shift when m has at most 15 significant digits and |shift| <= 22:
// both are exact in a double, so the one rounded product or quotient is
// the correctly rounded value, the one from_chars gives too. False
// otherwise.
inline bool quick_value(std::int64_t m, std::size_t significant, long long shift, double& v) {
  if (significant > 15 || shift < -22 || shift > 22) return false;
  static constexpr double kTens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                     1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  const double mant = static_cast<double>(m);
  v = shift >= 0 ? mant * kTens[shift] : mant / kTens[-shift];
  return true;
}

// The commonest field, [sign] digits [. digits] with at most 15 digits in
// all, from p to end; false (value unchanged) for any other.
inline bool short_plain_field(const char* p, const char* end, int decimals, int scale, double& value) {
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  const char* const first = p;
  std::uint64_t m = 0;
  unsigned d = 0;
  while (p < end && (d = static_cast<unsigned char>(*p) - static_cast<unsigned>('0')) < 10) {
    m = m * 10 + d;
    ++p;
  }
  long long shift = 0;
  bool point = false;
  if (p < end && *p == '.') {
    point = true;
    const char* const fraction = ++p;
    while (p < end && (d = static_cast<unsigned char>(*p) - static_cast<unsigned>('0')) < 10) {
      m = m * 10 + d;
      ++p;
    }
    shift = fraction - p;
  }
  // Any other character, or more digits than are surely exact.
  if (p != end || (p - first) - (point ? 1 : 0) > 15) return false;
  shift -= scale;
  if (!point) shift -= decimals;
  double v = 0.0;
  if (!quick_value(static_cast<std::int64_t>(m), 0, shift, v)) return false;
  value = negative ? -v : v;
  return true;
}

}  // namespace numeric_field_detail

inline bool convert_numeric_field(std::string_view field, int decimals, int scale, bool blanks_as_zeros,
                                  double& value) {
  const char* p = field.data();
  const char* const end = p + field.size();
  while (p < end && *p == ' ') ++p;
  if (numeric_field_detail::short_plain_field(p, end, decimals, scale, value)) return true;
  return convert_numeric_field_general(field, decimals, scale, blanks_as_zeros, value);
}

}  // namespace zav
