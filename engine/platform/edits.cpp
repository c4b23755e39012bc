#include "platform/edits.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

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

std::string edit_I(long long value, int w) {
  return right(std::to_string(value), w);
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

}  // namespace zav
