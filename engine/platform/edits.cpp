#include "platform/edits.h"

#include <locale.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zav {

namespace {

std::string stars(int w) { return std::string(w > 0 ? w : 0, '*'); }

std::string right(const std::string& s, int w) {
  if (static_cast<int>(s.size()) > w) return stars(w);
  return std::string(w - s.size(), ' ') + s;
}

// The C locale for every conversion, whatever the process locale is.
locale_t c_locale() {
  static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return loc;
}

struct LocaleScope {
  locale_t old;
  LocaleScope() : old(uselocale(c_locale())) {}
  ~LocaleScope() { uselocale(old); }
};

}  // namespace

std::string edit_I(long long value, int w) { return right(std::to_string(value), w); }

std::string edit_words(long long value, int w) {
  const std::string digits = std::to_string(value);
  return right(digits, std::max(w, static_cast<int>(digits.size())));
}

std::string edit_count(long long value, int w) {
  const std::string digits = std::to_string(value);
  return right(digits, std::max(w, static_cast<int>(digits.size()) + 1));
}

std::string edit_F(double value, int w, int d) {
  if (!std::isfinite(value)) {
    std::string s = std::isnan(value) ? "NaN" : (value < 0 ? "-Infinity" : "Infinity");
    if (static_cast<int>(s.size()) > w && std::isinf(value)) s = value < 0 ? "-Inf" : "Inf";
    return right(s, w);
  }
  LocaleScope scope;
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.*f", d, std::fabs(value));
  std::string digits = buf;
  if (d == 0) digits += ".";
  bool negative = std::signbit(value) && value != 0.0;
  std::string s = (negative ? "-" : "") + digits;
  if (static_cast<int>(s.size()) > w && digits.size() >= 2 && digits[0] == '0' && digits[1] == '.') {
    s = (negative ? "-" : "") + digits.substr(1);
  }
  return right(s, w);
}

std::string edit_E(double value, int w, int d, char letter) {
  if (!std::isfinite(value)) {
    std::string s = std::isnan(value) ? "NaN" : (value < 0 ? "-Infinity" : "Infinity");
    if (static_cast<int>(s.size()) > w && std::isinf(value)) s = value < 0 ? "-Inf" : "Inf";
    return right(s, w);
  }
  if (d < 1) return stars(w);
  LocaleScope scope;
  std::string mantissa;
  int exponent = 0;
  if (value == 0.0) {
    mantissa = std::string(d, '0');
  } else {
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.*e", d - 1, std::fabs(value));
    // buf: D.DDDDe+XX
    std::string t = buf;
    std::size_t epos = t.find('e');
    std::string lead = t.substr(0, epos);
    mantissa.push_back(lead[0]);
    if (lead.size() > 2) mantissa += lead.substr(2);
    exponent = std::atoi(t.c_str() + epos + 1) + 1;
  }
  std::string exp_text;
  int ae = exponent < 0 ? -exponent : exponent;
  char eb[16];
  if (ae <= 99) {
    std::snprintf(eb, sizeof eb, "%c%c%02d", letter, exponent < 0 ? '-' : '+', ae);
  } else {
    std::snprintf(eb, sizeof eb, "%c%03d", exponent < 0 ? '-' : '+', ae);
  }
  exp_text = eb;
  bool negative = std::signbit(value) && value != 0.0;
  std::string body = "." + mantissa + exp_text;
  std::string s = (negative ? "-" : "") + ("0" + body);
  if (static_cast<int>(s.size()) > w) s = (negative ? "-" : "") + body;
  return right(s, w);
}

std::string edit_G(double value, int w, int d) {
  if (!std::isfinite(value)) return edit_F(value, w, d);
  if (d < 1) return stars(w);
  if (value == 0.0) return edit_F(0.0, w - 4, d - 1) + "    ";
  LocaleScope scope;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*e", d - 1, std::fabs(value));
  const char* epos = std::strchr(buf, 'e');
  // The rounded magnitude is m.mmm x 10**e10, that is 0.mmmm x 10**(e10 + 1).
  int k = std::atoi(epos + 1) + 1;
  if (k >= 0 && k <= d) return edit_F(value, w - 4, d - k) + "    ";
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
    LocaleScope scope;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.1e", v);
    const char* epos = std::strchr(buf, 'e');
    int exponent = std::atoi(epos + 1);
    char text[32];
    int ae = exponent < 0 ? -exponent : exponent;
    if (ae <= 99)
      std::snprintf(text, sizeof text, "%s%c.%cD%c%02d", negative ? "-" : "", buf[0], buf[2],
                    exponent < 0 ? '-' : '+', ae);
    else
      std::snprintf(text, sizeof text, "%s%c.%c%c%03d", negative ? "-" : "", buf[0], buf[2],
                    exponent < 0 ? '-' : '+', ae);
    std::string nine = std::string(text);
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
  if (d < 0) return stars(w);
  LocaleScope scope;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*e", d, std::fabs(value));
  const char* epos = std::strchr(buf, 'e');
  const int exponent = value == 0.0 ? 0 : std::atoi(epos + 1);
  const int ae = exponent < 0 ? -exponent : exponent;
  char eb[16];
  if (ae <= 99)
    std::snprintf(eb, sizeof eb, "E%c%02d", exponent < 0 ? '-' : '+', ae);
  else
    std::snprintf(eb, sizeof eb, "%c%03d", exponent < 0 ? '-' : '+', ae);
  const bool negative = std::signbit(value) && value != 0.0;
  return right((negative ? "-" : "") + std::string(buf, static_cast<std::size_t>(epos - buf)) + eb, w);
}

std::string edit_list_I(long long value) { return edit_I(value, 11); }

std::string edit_list_R(double value) {
  if (!std::isfinite(value)) return edit_E(value, 25, 16);
  LocaleScope scope;
  char buf[64];
  // The magnitude rounded to 17 significant digits decides the form.
  std::snprintf(buf, sizeof buf, "%.16e", std::fabs(value));
  const int exponent = value == 0.0 ? 0 : std::atoi(std::strchr(buf, 'e') + 1);
  const bool negative = std::signbit(value) && value != 0.0;
  if (value == 0.0 || (exponent >= -1 && exponent < 17)) {
    const int decimals = value == 0.0 ? 16 : 16 - exponent;
    std::snprintf(buf, sizeof buf, "%.*f", decimals, std::fabs(value));
    return right((negative ? "-" : "") + std::string(buf), 20) + std::string(5, ' ');
  }
  const char* epos = std::strchr(buf, 'e');
  char eb[16];
  std::snprintf(eb, sizeof eb, "E%c%03d", exponent < 0 ? '-' : '+', exponent < 0 ? -exponent : exponent);
  return right((negative ? "-" : "") + std::string(buf, static_cast<std::size_t>(epos - buf)) + eb, 25);
}

}  // namespace zav
