// The number edits against the C library's formatter: every edit is
// rebuilt here from snprintf's "%.*f" and "%.*e" (exact decimal rounding of
// the binary value, ties to even, in the C locale) with the field rules of
// edits.h, and the two must give the same characters for random values of
// every magnitude and for the edge cases (zeros, ties at the last digit,
// the missing-value mark, values that carry into a new digit, non-finite
// values) at every width from 1 to 20 and every count of decimals.
//
// The number of random values is ZAV_EDIT_TABLE_VALUES (default 1000000);
// the sanitizer build runs a tenth of them.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/edits.h"

namespace zav {
namespace {

std::string stars(int w) { return std::string(w > 0 ? w : 0, '*'); }

std::string right(const std::string& s, int w) {
  if (static_cast<int>(s.size()) > w) return stars(w);
  return std::string(w - s.size(), ' ') + s;
}

std::string non_finite(double v, int w) {
  std::string s = std::isnan(v) ? "NaN" : (v < 0 ? "-Infinity" : "Infinity");
  if (static_cast<int>(s.size()) > w && std::isinf(v)) s = v < 0 ? "-Inf" : "Inf";
  return right(s, w);
}

bool negative(double v) { return std::signbit(v) && v != 0.0; }

// "%.*e" of |v|: the significant digits and the decimal exponent.
void scientific(double v, int precision, std::string& digits, int& exponent) {
  char buf[512];
  std::snprintf(buf, sizeof buf, "%.*e", precision, std::fabs(v));
  const char* e = std::strchr(buf, 'e');
  digits.assign(1, buf[0]);
  if (e - buf > 2) digits.append(buf + 2, static_cast<std::size_t>(e - (buf + 2)));
  exponent = std::atoi(e + 1);
}

std::string exponent_part(int exponent, char letter) {
  char eb[16];
  const int ae = std::abs(exponent);
  if (ae <= 99)
    std::snprintf(eb, sizeof eb, "%c%c%02d", letter, exponent < 0 ? '-' : '+', ae);
  else
    std::snprintf(eb, sizeof eb, "%c%03d", exponent < 0 ? '-' : '+', ae);
  return eb;
}

std::string ref_F(double v, int w, int d) {
  if (!std::isfinite(v)) return non_finite(v, w);
  char buf[512];
  std::snprintf(buf, sizeof buf, "%.*f", d, std::fabs(v));
  std::string digits = buf;
  if (d == 0) digits += ".";
  const std::string sign = negative(v) ? "-" : "";
  std::string s = sign + digits;
  if (static_cast<int>(s.size()) > w && digits.rfind("0.", 0) == 0) s = sign + digits.substr(1);
  return right(s, w);
}

std::string ref_E(double v, int w, int d, char letter = 'E') {
  if (!std::isfinite(v)) return non_finite(v, w);
  if (d < 1) return stars(w);
  std::string mantissa(static_cast<std::size_t>(d), '0');
  int exponent = 0;
  if (v != 0.0) {
    scientific(v, d - 1, mantissa, exponent);
    ++exponent;
  }
  const std::string sign = negative(v) ? "-" : "";
  const std::string body = "." + mantissa + exponent_part(exponent, letter);
  std::string s = sign + "0" + body;
  if (static_cast<int>(s.size()) > w) s = sign + body;
  return right(s, w);
}

std::string ref_G(double v, int w, int d) {
  if (!std::isfinite(v)) return ref_F(v, w, d);
  if (d < 1) return stars(w);
  if (v == 0.0) return ref_F(0.0, w - 4, d - 1) + "    ";
  std::string digits;
  int e10 = 0;
  scientific(v, d - 1, digits, e10);
  const int k = e10 + 1;
  if (k >= 0 && k <= d) return ref_F(v, w - 4, d - k) + "    ";
  return ref_E(v, w, d);
}

std::string ref_1PE(double v, int w, int d) {
  if (!std::isfinite(v)) return ref_E(v, w, d);
  char buf[512];
  std::snprintf(buf, sizeof buf, "%.*e", d, std::fabs(v));
  const char* e = std::strchr(buf, 'e');
  const int exponent = v == 0.0 ? 0 : std::atoi(e + 1);
  return right((negative(v) ? "-" : "") + std::string(buf, static_cast<std::size_t>(e - buf)) +
                   exponent_part(exponent, 'E'),
               w);
}

std::string ref_list_R(double v) {
  if (!std::isfinite(v)) return ref_E(v, 25, 16);
  char buf[512];
  std::snprintf(buf, sizeof buf, "%.16e", std::fabs(v));
  const int exponent = v == 0.0 ? 0 : std::atoi(std::strchr(buf, 'e') + 1);
  const std::string sign = negative(v) ? "-" : "";
  if (v == 0.0 || (exponent >= -1 && exponent < 17)) {
    std::snprintf(buf, sizeof buf, "%.*f", v == 0.0 ? 16 : 16 - exponent, std::fabs(v));
    return right(sign + buf, 20) + "     ";
  }
  const char* e = std::strchr(buf, 'e');
  char eb[16];
  std::snprintf(eb, sizeof eb, "E%c%03d", exponent < 0 ? '-' : '+', std::abs(exponent));
  return right(sign + std::string(buf, static_cast<std::size_t>(e - buf)) + eb, 25);
}

// The exponent form of the report's number field, "-1.5D+10".
std::string ref_DP2CHR_exponent(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.1e", std::fabs(v));
  const int exponent = std::atoi(std::strchr(buf, 'e') + 1);
  std::string s = negative(v) ? "-" : "";
  s += buf[0];
  s += '.';
  s += buf[2];
  return s + exponent_part(exponent, 'D');
}

struct Counts {
  long long compared = 0, failed = 0;
};

void expect_same(Counts& c, const std::string& got, const std::string& want, const char* edit, double v,
                 int w, int d) {
  ++c.compared;
  if (got == want) return;
  if (++c.failed <= 20) {
    ADD_FAILURE() << edit << w << "." << d << " of " << std::hexfloat << v << std::defaultfloat << " (" << v
                  << "): \"" << got << "\", snprintf gives \"" << want << "\"";
  }
}

void compare_all(Counts& c, double v, int w, int d, bool letter_d = true) {
  expect_same(c, edit_F(v, w, d), ref_F(v, w, d), "F", v, w, d);
  if (d >= 1) {
    expect_same(c, edit_E(v, w, d), ref_E(v, w, d), "E", v, w, d);
    if (letter_d) expect_same(c, edit_D(v, w, d), ref_E(v, w, d, 'D'), "D", v, w, d);
    expect_same(c, edit_G(v, w, d), ref_G(v, w, d), "G", v, w, d);
  }
  expect_same(c, edit_1PE(v, w, d), ref_1PE(v, w, d), "1PE", v, w, d);
}

// Values whose decimal form ends in a 5 just past the last digit kept: the
// binary halves (exact ties), the ten-thousandths of the default record's
// seven decimals and the nines that carry into a new digit.
std::vector<double> edge_values() {
  std::vector<double> v = {0.0,
                           -0.0,
                           9.5,
                           -9.5,
                           0.5,
                           1.5,
                           2.5,
                           0.25,
                           0.125,
                           0.375,
                           9.95,
                           9.995,
                           0.95,
                           99.5,
                           999.5,
                           1e30,
                           -1e30,
                           1e35,
                           9999.9999999,
                           9999.99999995,
                           -999.9999999,
                           -999.99999995,
                           1e-7,
                           5e-8,
                           4.9999999999999996e-8,
                           0.00000005,
                           1e15,
                           9007199254740993.0,
                           1.8446744073709552e19,
                           123456789.0,
                           0.1,
                           0.7,
                           1.0 / 3.0,
                           2.0 / 3.0,
                           std::numeric_limits<double>::min(),
                           std::numeric_limits<double>::denorm_min(),
                           std::numeric_limits<double>::max(),
                           std::numeric_limits<double>::epsilon(),
                           1e100,
                           1e-100,
                           9.9999999999999995e-101,
                           std::numeric_limits<double>::quiet_NaN(),
                           std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity()};
  for (int k = -12; k <= 12; ++k) {
    const double p = std::pow(10.0, k);
    v.push_back(9.5 * p);
    v.push_back(-9.5 * p);
    v.push_back(p);
    v.push_back(std::nextafter(p, 0.0));
    v.push_back(std::nextafter(p, 2 * p));
  }
  for (int j = 1; j <= 20; ++j) {
    const double h = std::ldexp(1.0, -j);  // exact halves at some count of decimals
    v.push_back(h);
    v.push_back(3 * h);
    v.push_back(-5 * h);
    v.push_back(1.0 + h);
  }
  return v;
}

long long random_count() {
  const char* s = std::getenv("ZAV_EDIT_TABLE_VALUES");
  return s != nullptr ? std::atoll(s) : 1000000;
}

TEST(EditsTable, EdgeCasesAtEveryWidthAndDecimalsMatchSnprintf) {
  Counts c;
  for (double v : edge_values()) {
    for (int w = 1; w <= 20; ++w)
      for (int d = 0; d <= 20; ++d) compare_all(c, v, w, d);
    expect_same(c, edit_list_R(v), ref_list_R(v), "list ", v, 25, 16);
  }
  EXPECT_EQ(c.failed, 0) << "of " << c.compared;
  // Spot checks of the rules themselves, independent of the oracle.
  EXPECT_EQ(edit_F(9.5, 3, 0), "10.");
  EXPECT_EQ(edit_F(-0.0, 5, 2), " 0.00");
  EXPECT_EQ(edit_F(1e30, 12, 7), "************");
  EXPECT_EQ(edit_F(std::nan(""), 5, 2), "  NaN");
  EXPECT_EQ(edit_F(-std::numeric_limits<double>::infinity(), 5, 2), " -Inf");
  EXPECT_EQ(edit_E(1e30, 12, 5), " 0.10000E+31");
}

// Where rounding to d significant digits carries into the next decade
// (9.995 at three digits) the G edit changes between its F and E forms: the
// values at and a few units in the last place around that point, for the
// digit count that carries there.
TEST(EditsTable, GEditAtTheDecadesCarryMatchesSnprintf) {
  Counts c;
  for (int k = -22; k <= 22; ++k)
    for (int d = 1; d <= 12; ++d) {
      const double b = std::pow(10.0, k) * (1.0 - 0.5 * std::pow(10.0, -d));
      std::vector<double> near = {b, b * (1 - 2e-12), b * (1 + 2e-12)};
      double below = b, above = b;
      for (int step = 0; step < 3; ++step) {
        below = std::nextafter(below, 0.0);
        above = std::nextafter(above, 2 * b);
        near.push_back(below);
        near.push_back(above);
      }
      for (double x : near)
        for (double v : {x, -x})
          for (int w : {d + 5, d + 7, 20}) expect_same(c, edit_G(v, w, d), ref_G(v, w, d), "G", v, w, d);
    }
  EXPECT_EQ(c.failed, 0) << "of " << c.compared;
}

TEST(EditsTable, RandomValuesMatchSnprintf) {
  std::mt19937_64 gen(20261225);
  std::uniform_int_distribution<int> width(1, 20), decimals(0, 20), kind(0, 79), power(-25, 25);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  Counts c;
  const long long n = random_count();
  for (long long i = 0; i < n; ++i) {
    double v = 0.0;
    // Any double (most of them far beyond the report's range, written
    // through to_chars) one time in sixteen; the others in the range of
    // the data and the reports.
    switch (kind(gen) % 16 == 0 ? 0 : 1 + kind(gen) % 5) {
      case 0: {  // any finite double
        const std::uint64_t bits = gen();
        std::memcpy(&v, &bits, sizeof v);
        if (!std::isfinite(v)) v = 0.0;
        break;
      }
      case 1:  // the generated data's range
        v = (unit(gen) - 0.5) * 20.0;
        break;
      case 2:  // any magnitude
        v = (unit(gen) - 0.5) * std::pow(10.0, power(gen));
        break;
      case 3:  // decimals that end in a 5 (near ties)
        v = (std::floor(unit(gen) * 2e6) + 0.5) / std::pow(10.0, decimals(gen) % 10);
        break;
      case 4:  // exact binary ties
        v = std::ldexp(std::floor(unit(gen) * 4096.0) + 0.5, -(decimals(gen) % 16));
        break;
      default:  // integers and their neighbours
        v = std::nextafter(std::floor(unit(gen) * 1e6), unit(gen) < 0.5 ? 0.0 : 2e6);
        break;
    }
    if (unit(gen) < 0.5) v = -v;
    compare_all(c, v, width(gen), decimals(gen), i % 16 == 0);
    if (i % 16 == 0) {
      expect_same(c, edit_list_R(v), ref_list_R(v), "list ", v, 25, 16);
      const long long k = static_cast<long long>(gen() >> (1 + gen() % 63)) * (v < 0 ? -1 : 1);
      const int w = width(gen);
      char buf[32];
      std::snprintf(buf, sizeof buf, "%lld", k);
      expect_same(c, edit_I(k, w), right(buf, w), "I", static_cast<double>(k), w, 0);
    }
    if (std::fabs(v) > 1e9) {
      // The report field's exponent form, in a field of ten or more.
      const int w = 1 + static_cast<int>(gen() % 9), d = static_cast<int>(gen() % 8) + 8 - w;
      const int L = w + d + 2;
      std::string want(static_cast<std::size_t>(L), ' ');
      want.replace(static_cast<std::size_t>(L - 10), 9, right(ref_DP2CHR_exponent(v), 9));
      expect_same(c, DP2CHR(v, w, false, true, d), want, "DP2CHR ", v, w, d);
    }
  }
  EXPECT_EQ(c.failed, 0) << "of " << c.compared;
}

}  // namespace
}  // namespace zav
