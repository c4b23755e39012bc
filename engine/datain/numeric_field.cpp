// Gw.d input conversion of one text field. A plain field (sign, digits,
// point) of at most 15 significant digits is read straight from the text.
// Any other is first cleaned (blanks dropped or made zeros), then parsed
// into a digit string and a decimal exponent, and converted once by
// std::from_chars, which rounds exactly and never consults the process
// locale; a short one by the same exact product by a power of ten.
#include "datain/numeric_field.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

namespace zav {

namespace {

bool exponent_letter(char c) { return c == 'E' || c == 'D' || c == 'e' || c == 'd'; }
bool digit(char c) { return c >= '0' && c <= '9'; }

// A plain field (blanks, an optional sign, digits with at most one point,
// nothing after) read straight from the text; false for any other field,
// which the general reading takes.
bool plain_field(std::string_view field, std::size_t k, int decimals, int scale, double& value) {
  const char* p = field.data() + k;
  const char* const end = field.data() + field.size();
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  std::uint64_t m = 0;
  std::size_t significant = 0;
  long long fraction_digits = 0;
  bool point = false;
  for (; p < end; ++p) {
    const unsigned d = static_cast<unsigned char>(*p) - static_cast<unsigned>('0');
    if (d < 10) {
      // Leading zeros are not significant.
      if (significant > 0 || d != 0) {
        if (++significant <= 15) m = m * 10 + d;
      }
      fraction_digits += point ? 1 : 0;
    } else if (*p == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  long long shift = -fraction_digits - scale;
  if (!point) shift -= decimals;
  double v = 0.0;
  if (!numeric_field_detail::quick_value(static_cast<std::int64_t>(m), significant, shift, v)) return false;
  value = negative ? -v : v;
  return true;
}

}  // namespace

bool convert_numeric_field_general(std::string_view field, int decimals, int scale, bool blanks_as_zeros,
                                   double& value) {
  std::size_t k = 0;
  while (k < field.size() && field[k] == ' ') ++k;
  if (plain_field(field, k, decimals, scale, value)) return true;
  std::string text;
  for (; k < field.size(); ++k) {
    const char c = field[k];
    if (c == ' ') {
      if (blanks_as_zeros) text.push_back('0');
    } else {
      text.push_back(c);
    }
  }

  std::size_t p = 0;
  bool negative = false;
  if (p < text.size() && (text[p] == '+' || text[p] == '-')) negative = text[p++] == '-';
  std::string digits;
  int fraction_digits = 0;
  bool point = false;
  for (; p < text.size(); ++p) {
    const char c = text[p];
    if (digit(c)) {
      digits.push_back(c);
      if (point) ++fraction_digits;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  bool has_exponent = false;
  long long exponent = 0;
  if (p < text.size()) {
    if (exponent_letter(text[p]))
      ++p;
    else if (text[p] != '+' && text[p] != '-')
      return false;
    bool exponent_negative = false;
    if (p < text.size() && (text[p] == '+' || text[p] == '-')) exponent_negative = text[p++] == '-';
    const std::size_t first = p;
    for (; p < text.size() && digit(text[p]); ++p)
      if (exponent < 1000000) exponent = exponent * 10 + (text[p] - '0');
    if (p == first || p != text.size()) return false;
    if (exponent_negative) exponent = -exponent;
    has_exponent = true;
  }

  long long shift = exponent - fraction_digits;
  if (!point) shift -= decimals;
  if (!has_exponent) shift -= scale;
  double v = 0.0;
  std::size_t lead = 0;
  while (lead < digits.size() && digits[lead] == '0') ++lead;
  std::int64_t m = 0;
  if (digits.size() - lead <= 15)
    for (std::size_t d = lead; d < digits.size(); ++d) m = m * 10 + (digits[d] - '0');
  if (!numeric_field_detail::quick_value(m, digits.size() - lead, shift, v) && !digits.empty()) {
    const std::string number = digits + "e" + std::to_string(shift);
    const auto r = std::from_chars(number.data(), number.data() + number.size(), v);
    if (r.ec == std::errc::result_out_of_range) {
      // Underflow reads as zero; overflow cannot be held.
      if (shift > 0) return false;
      v = 0.0;
    } else if (r.ec != std::errc() || !std::isfinite(v)) {
      return false;
    }
  }
  value = negative ? -v : v;
  return true;
}

}  // namespace zav
