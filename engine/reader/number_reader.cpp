// GETVAL: reads one number of a statement: an optional sign, digits, a
// fraction and an exponent (E or D), ended by one of three delimiter
// characters. The integer part is read exactly up to 2147483647; beyond
// that the number is refused (a value that large is written with an
// exponent, as 9.8E9). The integer part is accumulated in 64 bits and the
// exponent is bounded by 99, so no input can overflow the arithmetic.
//
// Results: `ival` the integer part, `rval` the fraction; with an exponent
// e > 0 the value (ival + rval) * 10^e is split again into its integer part
// and fraction (ival 0 and the whole value in rval above 2147483647); with
// e < 0, ival = ival div 10^e and rval = (ival mod 10^e + rval) / 10^e.
// `term`: 1 at c3 (or the end of the text, or "," directly followed by
// c3), 0 at c1 (and "-" when c1 is "T", a range X-Y), -1 at c2, 2 at a
// character of none of them. `mode`: 1000 and above stops quietly at such
// a character; mode mod 1000 of 100 or more gives 1 for an absent number,
// of 900 or more 9999; mode mod 100 of 10 or more wants an integer (a
// fraction is dropped with a note); mode mod 10 of 3 wants a fraction
// between zero and one, 2 a positive number, 1 a non-negative number.
#include <cmath>
#include <cstdint>
#include <string>

#include "base/base.h"
#include "reader/reader.h"

namespace zav {

namespace {

constexpr std::int64_t kIntMax = 2147483647;

bool digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

void GETVAL(Run& run, int& pos, int end, std::int32_t& ival, double& rval, const char* text, int& term,
            const ValueStops& stops, int mode) {
  const char c1 = stops.c1, c2 = stops.c2, c3 = stops.c3;
  const int start = pos;
  std::int64_t iv = 0;
  double frac = 0.0;
  double scale = 1.0;
  bool negative = false, point = false, overflow = false, has_exponent = false;
  bool exponent_negative = false;
  int exponent = 0;
  term = 1;
  ival = 0;
  rval = 0.0;

  int p = pos;
  if (p <= end && text[p - 1] == '+') ++p;
  if (p <= end && text[p - 1] == '-') {
    negative = true;
    ++p;
    if (p <= end && text[p - 1] == '+') ++p;
  }
  const int after_sign = p;

  auto error = [&](int code) { GLBERR(run, code, 0, text + start - 1, end - start + 1); };
  // Ends at a delimiter; false when `c` is none of them.
  int stop_at = end + 1;  // the character the scan stopped at
  auto delimiter = [&](char c, int& at) -> bool {
    stop_at = at;
    if (c == c3) {
      term = 1;
      return true;
    }
    if (c == c2) {
      if (c == ',' && at + 1 <= end && text[at] == c3) {
        term = 1;
        ++at;
      } else {
        term = -1;
      }
      return true;
    }
    if (c == c1) {
      term = 0;
      return true;
    }
    stop_at = end + 1;
    return false;
  };

  bool stopped = false;
  for (; p <= end; ++p) {
    const char c = text[p - 1];
    if (delimiter(c, p)) {
      stopped = true;
      break;
    }
    if (digit(c)) {
      if (!point) {
        if (!overflow) {
          iv = iv * 10 + (c - '0');
          if (iv > kIntMax) overflow = true;
        }
      } else {
        scale *= 10.0;
        frac += (c - '0') / scale;
      }
      continue;
    }
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    if (c == '*' || p == end) continue;
    // A character that belongs to no number.
    stop_at = p;
    if (c1 == 'T' && c == '-') {
      term = 0;
      stopped = true;
      break;
    }
    term = 2;
    if (mode >= 1000) {
      stopped = true;
      break;
    }
    if (c != 'E' && c != 'D') {
      error(4);
      pos = p;
      return;
    }
    // The exponent: an optional sign and its digits.
    has_exponent = true;
    ++p;
    if (p <= end && (text[p - 1] == '+' || text[p - 1] == '-')) {
      exponent_negative = text[p - 1] == '-';
      ++p;
    }
    for (; p <= end; ++p) {
      const char e = text[p - 1];
      if (delimiter(e, p)) {
        stopped = true;
        break;
      }
      if (digit(e)) {
        exponent = 10 * std::min(exponent, 9) + (e - '0');
        continue;
      }
      if (p == end) continue;
      error(4);
      pos = p;
      return;
    }
    break;
  }
  if (!stopped) {
    term = 1;
    p = end;
  }
  pos = p;

  if (overflow) {
    error(14);
    return;
  }
  std::int32_t value = static_cast<std::int32_t>(iv);
  double fraction = frac;
  if (stop_at == after_sign && term != 2 && !has_exponent) {
    // No number after the sign: the default of an omitted count.
    if (mode % 1000 >= 900)
      value = 9999;
    else if (mode % 1000 >= 100)
      value = 1;
  }
  if (has_exponent && exponent != 0) {
    if (!exponent_negative) {
      double v = (static_cast<double>(value) + fraction) * std::pow(10.0, exponent);
      if (v > static_cast<double>(kIntMax)) {
        value = 0;
        fraction = v;
      } else {
        double whole = std::floor(v);
        value = static_cast<std::int32_t>(whole);
        fraction = v - whole;
      }
    } else {
      double p10 = std::pow(10.0, exponent);
      if (exponent <= 9) {
        std::int64_t q = static_cast<std::int64_t>(p10);
        fraction = (static_cast<double>(value % q) + fraction) / p10;
        value = static_cast<std::int32_t>(value / q);
      } else {
        fraction = (static_cast<double>(value) + fraction) / p10;
        value = 0;
      }
    }
  }
  if (mode % 100 >= 10 && fraction != 0.0) {
    fraction = 0.0;
    if (SHOWMSG(run, 3, 23)) {
      report_blank(run);
      report(run, " *** NOTE *** THE FRACTIONAL PART OF THIS NUMBER IS IGNORED--");
      int n = std::min(70, std::max(0, p - start));
      report(run, std::string(14, ' ') + std::string(text + start - 1, static_cast<std::size_t>(n)));
    }
  }
  switch (mode % 10) {
    case 3:
      if (negative || value != 0 || fraction == 0.0) error(11);
      break;
    case 2:
      if (negative || (value == 0 && fraction == 0.0)) error(12);
      break;
    case 1:
      if (negative) error(13);
      break;
    default:
      if (negative) {
        value = -value;
        fraction = -fraction;
      }
      break;
  }
  ival = value;
  rval = fraction;
}

// A value that counts only when reading it raised no new error: GETVAL,
// then true when NERR is as it was (a refused value is not used).
bool guarded_value(Run& run, int& pos, int end, std::int32_t& ival, double& rval, const char* text, int& term,
                   const ValueStops& stops, int mode) {
  const std::int32_t nerr = run.NERR;
  GETVAL(run, pos, end, ival, rval, text, term, stops, mode);
  return run.NERR == nerr;
}

}  // namespace zav
