#include "platform/edits.h"

#include <locale.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace zav {

namespace {

std::string stars(int w) { return std::string(w > 0 ? w : 0, '*'); }

// `s` right-aligned in w columns, or w asterisks when it is wider.
std::string right(std::string_view s, int w) {
  if (static_cast<int>(s.size()) > w) return stars(w);
  char field[64];
  if (w <= static_cast<int>(sizeof field)) {
    const std::size_t blanks = static_cast<std::size_t>(w) - s.size();
    std::memset(field, ' ', blanks);
    std::memcpy(field + blanks, s.data(), s.size());
    return std::string(field, static_cast<std::size_t>(w));
  }
  std::string out(static_cast<std::size_t>(w) - s.size(), ' ');
  out.append(s);
  return out;
}

// The C locale for the one conversion that still goes through the C
// library (parse_real's strtod), whatever the process locale is.
locale_t c_locale() {
  static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return loc;
}

struct LocaleScope {
  locale_t old;
  LocaleScope() : old(uselocale(c_locale())) {}
  ~LocaleScope() { uselocale(old); }
};

constexpr std::uint64_t kPowersOfTen[] = {1ULL,
                                          10ULL,
                                          100ULL,
                                          1000ULL,
                                          10000ULL,
                                          100000ULL,
                                          1000000ULL,
                                          10000000ULL,
                                          100000000ULL,
                                          1000000000ULL,
                                          10000000000ULL,
                                          100000000000ULL,
                                          1000000000000ULL,
                                          10000000000000ULL,
                                          100000000000000ULL,
                                          1000000000000000ULL,
                                          10000000000000000ULL,
                                          100000000000000000ULL,
                                          1000000000000000000ULL,
                                          10000000000000000000ULL};

// |x| 10^d rounded to the nearest integer, ties to even, computed exactly
// from the binary value (x = m 2^e, m below 2^53, so m 10^d is below
// 2^117); false when d > 19 or the result does not fit 64 bits.
bool scaled_integer(double ax, int d, std::uint64_t& n) {
  if (d < 0 || d > 19) return false;
  // Below 2^40 the rounded product p = ax 10^d is within 2^-14 of the
  // exact one, so where p is farther than that from a half its nearest
  // whole number (found by the 2^52 shift, ties to even) is the exact
  // value's; only the rest is worked out in whole numbers.
  const double product = ax * static_cast<double>(kPowersOfTen[d]);
  if (product < 0x1p40) {
    const double whole = (product + 0x1p52) - 0x1p52;
    if (std::fabs(product - whole) < 0.5 - 0x1p-12) {
      n = static_cast<std::uint64_t>(whole);
      return true;
    }
  }
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(ax);
  const int biased = static_cast<int>((bits >> 52) & 0x7ff);
  std::uint64_t m = bits & ((1ULL << 52) - 1);
  int e = -1074;
  if (biased != 0) {
    m |= 1ULL << 52;
    e = biased - 1075;
  }
  using u128 = unsigned __int128;
  const u128 p = static_cast<u128>(m) * kPowersOfTen[d];
  if (e >= 0) {
    if (e >= 64 || (p >> (64 - e)) != 0) return false;
    n = static_cast<std::uint64_t>(p << e);
    return true;
  }
  const int s = -e;
  if (s > 118) {
    n = 0;  // below 2^-1, rounds to zero
    return true;
  }
  const u128 q = p >> s;
  const u128 r = p - (q << s);
  const u128 half = static_cast<u128>(1) << (s - 1);
  const u128 rounded = q + ((r > half || (r == half && (q & 1) != 0)) ? 1 : 0);
  if ((rounded >> 64) != 0) return false;
  n = static_cast<std::uint64_t>(rounded);
  return true;
}

// The text of |x| with d decimals, as printf's "%.*f" writes it (exact
// decimal rounding of the binary value, ties to even), into `out`; its
// length. `out` holds at least 400 characters.
int fixed_text(double ax, int d, char* out) {
  std::uint64_t n = 0;
  if (scaled_integer(ax, d, n)) {
    // The digits of n, zeros in front up to one digit before the point.
    char digits[24];
    const int length = static_cast<int>(std::to_chars(digits, digits + sizeof digits, n).ptr - digits);
    const int lead = std::max(length, d + 1);
    char all[24];
    std::memset(all, '0', static_cast<std::size_t>(lead - length));
    std::memcpy(all + (lead - length), digits, static_cast<std::size_t>(length));
    const int whole = lead - d;
    std::memcpy(out, all, static_cast<std::size_t>(whole));
    if (d == 0) return whole;
    out[whole] = '.';
    std::memcpy(out + whole + 1, all + whole, static_cast<std::size_t>(d));
    return lead + 1;
  }
  return static_cast<int>(std::to_chars(out, out + 400, ax, std::chars_format::fixed, d).ptr - out);
}

// |x| as printf's "%.*e" with `precision` digits after the point writes
// it, split into its significant digits (precision + 1 of them, no point)
// and its decimal exponent. `digits` holds at least 400 characters.
int scientific_digits(double ax, int precision, char* digits, int& exponent) {
  char text[420];
  const char* end = std::to_chars(text, text + sizeof text, ax, std::chars_format::scientific, precision).ptr;
  const char* epos = static_cast<const char*>(std::memchr(text, 'e', static_cast<std::size_t>(end - text)));
  int k = 0;
  digits[k++] = text[0];
  for (const char* p = text + 2; p < epos; ++p) digits[k++] = *p;
  int ex = 0;
  const bool minus = epos[1] == '-';
  for (const char* p = epos + 2; p < end; ++p) ex = ex * 10 + (*p - '0');
  exponent = minus ? -ex : ex;
  return k;
}

// The exponent part of an E edit: the letter, the sign and two digits, or
// the sign and three digits beyond 99.
int exponent_text(int exponent, char letter, char* out) {
  const int ae = exponent < 0 ? -exponent : exponent;
  int k = 0;
  if (ae <= 99) {
    out[k++] = letter;
    out[k++] = exponent < 0 ? '-' : '+';
    out[k++] = static_cast<char>('0' + ae / 10);
    out[k++] = static_cast<char>('0' + ae % 10);
  } else {
    out[k++] = exponent < 0 ? '-' : '+';
    out[k++] = static_cast<char>('0' + (ae / 100) % 10);
    out[k++] = static_cast<char>('0' + (ae / 10) % 10);
    out[k++] = static_cast<char>('0' + ae % 10);
  }
  return k;
}

std::string non_finite(double value, int w) {
  std::string_view s = std::isnan(value) ? "NaN" : (value < 0 ? "-Infinity" : "Infinity");
  if (static_cast<int>(s.size()) > w && std::isinf(value)) s = value < 0 ? "-Inf" : "Inf";
  return right(s, w);
}

}  // namespace

bool fixed_point_digits(double value, int d, std::uint64_t& digits) {
  return std::isfinite(value) && scaled_integer(std::fabs(value), d, digits);
}

std::string edit_I(long long value, int w) {
  char buf[24];
  const char* end = std::to_chars(buf, buf + sizeof buf, value).ptr;
  return right(std::string_view(buf, static_cast<std::size_t>(end - buf)), w);
}

std::string edit_words(long long value, int w) {
  const std::string digits = std::to_string(value);
  return right(digits, std::max(w, static_cast<int>(digits.size())));
}

std::string edit_count(long long value, int w) {
  const std::string digits = std::to_string(value);
  return right(digits, std::max(w, static_cast<int>(digits.size()) + 1));
}

std::string edit_F(double value, int w, int d) {
  if (!std::isfinite(value)) return non_finite(value, w);
  // A negative count of decimals leaves printf's default of six.
  const int decimals = d < 0 ? 6 : d;
  if (decimals > 300) return stars(w);
  const bool negative = std::signbit(value) && value != 0.0;
  const double ax = std::fabs(value);
  std::uint64_t n = 0;
  if (scaled_integer(ax, decimals, n)) {
    // The digits from the right: the decimals, the point (also after the
    // last digit when there are none), the whole part, the sign.
    char text[48];
    char* const end = text + sizeof text;
    char* p = end;
    for (int i = 0; i < decimals; ++i) {
      *--p = static_cast<char>('0' + n % 10);
      n /= 10;
    }
    *--p = '.';
    char* const point = p;
    do {
      *--p = static_cast<char>('0' + n % 10);
      n /= 10;
    } while (n != 0);
    const bool zero_whole = point - p == 1 && *p == '0';
    if (negative) *--p = '-';
    if (static_cast<int>(end - p) > w && zero_whole) {
      // No room for the leading zero: it goes (the sign takes its place).
      p = point - 1;
      if (negative)
        *p = '-';
      else
        ++p;
    }
    return right(std::string_view(p, static_cast<std::size_t>(end - p)), w);
  }
  char buf[420];
  char* digits = buf + 1;
  int length = fixed_text(ax, decimals, digits);
  if (d == 0) digits[length++] = '.';
  const char* s = digits;
  int size = length;
  if (negative) {
    buf[0] = '-';
    s = buf;
    ++size;
  }
  if (size > w && length >= 2 && digits[0] == '0' && digits[1] == '.') {
    // No room for the leading zero: it goes.
    digits[0] = '-';
    s = negative ? digits : digits + 1;
    --size;
  }
  return right(std::string_view(s, static_cast<std::size_t>(size)), w);
}

std::string edit_E(double value, int w, int d, char letter) {
  if (!std::isfinite(value)) return non_finite(value, w);
  if (d < 1 || d > 300) return stars(w);
  // "-0." + mantissa + exponent
  char buf[440];
  int k = 0;
  const bool negative = std::signbit(value) && value != 0.0;
  if (negative) buf[k++] = '-';
  const int zero_at = k;
  buf[k++] = '0';
  buf[k++] = '.';
  int exponent = 0;
  if (value == 0.0) {
    for (int i = 0; i < d; ++i) buf[k++] = '0';
  } else {
    int e10 = 0;
    k += scientific_digits(std::fabs(value), d - 1, buf + k, e10);
    exponent = e10 + 1;
  }
  k += exponent_text(exponent, letter, buf + k);
  if (k > w) {
    // No room for the leading zero: it goes.
    for (int i = zero_at; i + 1 < k; ++i) buf[i] = buf[i + 1];
    --k;
  }
  return right(std::string_view(buf, static_cast<std::size_t>(k)), w);
}

namespace {

// The decimal exponent e10 of ax (> 0) rounded to d significant digits,
// m.mmm x 10**e10, found by comparisons with powers of ten when ax lies
// clearly inside one decade's range; false when it lies within a hair
// (10**-12 relative, far above the few units in the last place by which
// the powers and bounds below can be off) of a power of ten or of the
// point where rounding carries into the next decade: there only the digits
// decide.
bool plain_rounded_exponent(double ax, int d, int& e10) {
  static constexpr double kPower[] = {
      1e-20, 1e-19, 1e-18, 1e-17, 1e-16, 1e-15, 1e-14, 1e-13, 1e-12, 1e-11, 1e-10, 1e-9, 1e-8, 1e-7,
      1e-6,  1e-5,  1e-4,  1e-3,  1e-2,  1e-1,  1e0,   1e1,   1e2,   1e3,   1e4,   1e5,  1e6,  1e7,
      1e8,   1e9,   1e10,  1e11,  1e12,  1e13,  1e14,  1e15,  1e16,  1e17,  1e18,  1e19, 1e20};
  constexpr int kZero = 20, kLast = 40;
  constexpr double kHair = 1e-12;
  if (d > 11 || !(ax > kPower[0]) || !(ax < kPower[kLast])) return false;
  int lo = 0, hi = kLast;  // kPower[lo] <= ax < kPower[hi]
  while (hi - lo > 1) {
    const int mid = (lo + hi) / 2;
    (ax < kPower[mid] ? hi : lo) = mid;
  }
  const int e = lo;
  const double next = kPower[e + 1];
  const double carry = next * (1.0 - 0.5 * kPower[kZero - d]);
  if (std::fabs(ax - kPower[e]) <= kHair * ax || std::fabs(ax - next) <= kHair * ax ||
      std::fabs(ax - carry) <= kHair * ax)
    return false;
  e10 = (ax >= carry ? e + 1 : e) - kZero;
  return true;
}

}  // namespace

std::string edit_G(double value, int w, int d) {
  if (!std::isfinite(value)) return edit_F(value, w, d);
  if (d < 1 || d > 300) return stars(w);
  if (value == 0.0) return edit_F(0.0, w - 4, d - 1) + "    ";
  int e10 = 0;
  if (!plain_rounded_exponent(std::fabs(value), d, e10)) {
    char digits[420];
    scientific_digits(std::fabs(value), d - 1, digits, e10);
  }
  // The rounded magnitude is m.mmm x 10**e10, that is 0.mmmm x 10**(e10 + 1).
  const int k = e10 + 1;
  if (k >= 0 && k <= d) {
    std::string text = edit_F(value, w - 4, d - k);
    text.append(4, ' ');
    return text;
  }
  return edit_E(value, w, d);
}

std::string DP2CHR(double value, int w, bool mark, bool decimals, int d) {
  const int L = decimals ? w + d + 2 : w + 1;
  std::string field(L > 0 ? L : 0, ' ');
  if (L <= 0) return field;
  if (mark) field[L - 1] = '*';
  if (!std::isfinite(value)) {
    for (int k = 0; k < L - 1; ++k) field[k] = '*';
    return field;
  }
  const bool negative = value < 0.0;
  const double v = std::fabs(value);
  const double r = 0.5 * std::pow(10.0, -d);
  const double m = negative ? std::pow(10.0, w - 1) - r : std::pow(10.0, w) - r;
  if (v > std::min(1.0e9, m)) {
    // Exponent form with one digit before and one after the point.
    char digits[8];
    int exponent = 0;
    scientific_digits(v, 1, digits, exponent);
    char text[32];
    int k = 0;
    if (negative) text[k++] = '-';
    text[k++] = digits[0];
    text[k++] = '.';
    text[k++] = digits[1];
    k += exponent_text(exponent, 'D', text + k);
    std::string nine(text, static_cast<std::size_t>(k));
    nine = nine.size() >= 9 ? nine.substr(nine.size() - 9) : std::string(9 - nine.size(), ' ') + nine;
    if (L >= 10) {
      field.replace(L - 10, 9, nine);
      return field;
    }
    int drop = 10 - L;
    if (drop >= 1 && nine[0] == ' ') {
      nine.erase(0, 1);
      --drop;
      if (drop >= 1 && nine[0] == ' ') {
        nine.erase(0, 1);
        --drop;
      }
    }
    if (drop == 0) {
      field.replace(0, L - 1, nine);
    } else {
      for (int k = 0; k < L - 1; ++k) field[k] = '*';
    }
    return field;
  }
  const double e = std::min(m, v + r);
  // e < 10**w <= 10**9 + 1, so the integer part fits a long long.
  long long i = static_cast<long long>(e);
  const long long whole = i;
  for (int pos = w; pos >= 1; --pos) {
    if (i > 0) {
      field[pos - 1] = static_cast<char>('0' + i % 10);
      i /= 10;
    } else {
      if (negative) field[pos - 1] = '-';
      break;
    }
  }
  if (decimals) {
    field[w] = '.';
    const double scale = std::pow(10.0, d);
    double frac = (e - static_cast<double>(whole)) * scale;
    long long digits = static_cast<long long>(std::min(frac, scale - 1.0));
    if (digits > static_cast<long long>(scale) - 1) digits = static_cast<long long>(scale) - 1;
    for (int pos = w + d + 1; pos >= w + 2; --pos) {
      field[pos - 1] = static_cast<char>('0' + digits % 10);
      digits /= 10;
    }
  }
  return field;
}

bool parse_real(const std::string& text, double& value) {
  LocaleScope scope;
  const char* p = text.c_str();
  while (*p == ' ' || *p == '\t') ++p;
  if (*p == '\0') return false;
  char* end = nullptr;
  double v = std::strtod(p, &end);
  if (end == p) return false;
  while (*end == ' ' || *end == '\t') ++end;
  if (*end != '\0') return false;
  value = v;
  return true;
}

std::string edit_1PE(double value, int w, int d) {
  if (!std::isfinite(value)) return edit_E(value, w, d);
  if (d < 0 || d > 300) return stars(w);
  char buf[440];
  int k = 0;
  const bool negative = std::signbit(value) && value != 0.0;
  if (negative) buf[k++] = '-';
  char digits[420];
  int exponent = 0;
  const int count = scientific_digits(std::fabs(value), d, digits, exponent);
  if (value == 0.0) exponent = 0;
  buf[k++] = digits[0];
  if (d > 0) {
    buf[k++] = '.';
    std::memcpy(buf + k, digits + 1, static_cast<std::size_t>(count - 1));
    k += count - 1;
  }
  k += exponent_text(exponent, 'E', buf + k);
  return right(std::string_view(buf, static_cast<std::size_t>(k)), w);
}

std::string edit_list_I(long long value) { return edit_I(value, 11); }

std::string edit_list_R(double value) {
  if (!std::isfinite(value)) return edit_E(value, 25, 16);
  const double ax = std::fabs(value);
  // The magnitude rounded to 17 significant digits decides the form.
  char digits[420];
  int exponent = 0;
  const int count = scientific_digits(ax, 16, digits, exponent);
  if (value == 0.0) exponent = 0;
  const bool negative = std::signbit(value) && value != 0.0;
  char buf[440];
  int k = 0;
  if (negative) buf[k++] = '-';
  if (value == 0.0 || (exponent >= -1 && exponent < 17)) {
    const int decimals = value == 0.0 ? 16 : 16 - exponent;
    k += fixed_text(ax, decimals, buf + k);
    return right(std::string_view(buf, static_cast<std::size_t>(k)), 20) + std::string(5, ' ');
  }
  buf[k++] = digits[0];
  buf[k++] = '.';
  std::memcpy(buf + k, digits + 1, static_cast<std::size_t>(count - 1));
  k += count - 1;
  buf[k++] = 'E';
  buf[k++] = exponent < 0 ? '-' : '+';
  const int ae = exponent < 0 ? -exponent : exponent;
  buf[k++] = static_cast<char>('0' + (ae / 100) % 10);
  buf[k++] = static_cast<char>('0' + (ae / 10) % 10);
  buf[k++] = static_cast<char>('0' + ae % 10);
  return right(std::string_view(buf, static_cast<std::size_t>(k)), 25);
}

}  // namespace zav
