/*
 * Turns cell text into doubles and doubles into text, using from_chars and to_chars because they
 * ignore the locale. parse_cell_number lets is_c_number settle the grammar before from_chars
 * converts; leading_number_value cuts off the longest numeric prefix and passes it to that same
 * parser. In the other direction, shortest_number_text keeps the exact value, while
 * display_number_text rounds.
 */
#include "datasheet/cell_number_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// True when `t` is exactly [sign] digits [. digits] [(e|E) [sign] digits],
// with at least one digit in the mantissa.
bool is_c_number(std::string_view t) {
  // Digits on either side of the point are enough: "5." and ".5" pass, while "." and "1e" fail.
  std::size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < t.size() && is_digit(t[i])) ++i, ++digits;
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && is_digit(t[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    std::size_t exp_digits = 0;
    while (i < t.size() && is_digit(t[i])) ++i, ++exp_digits;
    if (exp_digits == 0) return false;
  }
  return i == t.size();
}

}  // namespace

bool parse_cell_number(std::string_view text, double* value) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  if (text.empty()) {
    *value = 1.0e35;
    return true;
  }
  // from_chars alone would accept "inf" and "nan" and would stop at the x of "12xy", so the
  // grammar is checked first. When the result is false, *value is left untouched.
  if (!is_c_number(text)) return false;
  std::string_view digits = text;
  // from_chars takes a leading minus but no plus. "+-5" does not get this far, as is_c_number
  // allows one sign.
  if (digits.front() == '+') digits.remove_prefix(1);
  double v = 0.0;
  const auto res = std::from_chars(digits.data(), digits.data() + digits.size(), v);
  if (res.ptr != digits.data() + digits.size()) return false;
  if (res.ec == std::errc::result_out_of_range) {
    // Overflow is a very large number (an empty cell); underflow is 0.
    const bool negative = digits.front() == '-';
    const std::size_t e = digits.find_first_of("eE");
    const bool big = e != std::string_view::npos && digits.substr(e + 1).find('-') == std::string_view::npos;
    v = big ? (negative ? -HUGE_VAL : HUGE_VAL) : (negative ? -0.0 : 0.0);
  } else if (res.ec != std::errc()) {
    return false;
  }
  *value = v;
  return true;
}

std::string shortest_number_text(double value) {
  if (!std::isfinite(value)) {
    char buf[32];
    const int n = std::snprintf(buf, sizeof buf, "%g", value);
    return std::string(buf, static_cast<std::size_t>(n));
  }
  char sci[64];
  auto r = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific);
  const std::string_view s(sci, static_cast<std::size_t>(r.ptr - sci));
  const std::size_t e = s.find('e');
  // The exponent picks the notation: 0.0001 gives -4 and prints fixed, 1e16 prints as 17 digits,
  // and 1e17 stays "1e+17".
  const int exponent = std::atoi(std::string(s.substr(e + 1)).c_str());
  if (value == 0.0 || (exponent >= -4 && exponent < 17)) {
    char fixed[400];
    auto f = std::to_chars(fixed, fixed + sizeof fixed, value, std::chars_format::fixed);
    return std::string(fixed, static_cast<std::size_t>(f.ptr - fixed));
  }
  // to_chars writes "1.5e-07" already (at least two exponent digits).
  return std::string(s);
}

std::string display_number_text(double value) {
  // The longest finite result has 315 characters: a sign, 309 digits, the point and 4 decimals.
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 4);
  if (r.ec != std::errc()) return std::string();
  return std::string(buf, static_cast<std::size_t>(r.ptr - buf));
}

double leading_number_value(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  auto digit = [&](std::size_t i) { return i < text.size() && is_digit(text[i]); };
  std::size_t i = 0, digits = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  while (digit(i)) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (digit(i)) ++i, ++digits;
  }
  // Without this return a blank text would reach the parser and come back as 1.0e35 instead of 0.
  if (digits == 0) return 0.0;
  std::size_t end = i;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t k = i + 1;
    if (k < text.size() && (text[k] == '+' || text[k] == '-')) ++k;
    // The exponent counts only when a digit follows: "3e+x" yields 3, "3e2x" yields 300.
    if (digit(k)) {
      while (digit(k)) ++k;
      end = k;
    }
  }
  double v = 0.0;
  return parse_cell_number(text.substr(0, end), &v) ? v : 0.0;
}
