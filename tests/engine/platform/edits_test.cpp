// The number edits against what gfortran 12 writes for the same edit
// descriptors (each expected text was produced by a WRITE with the format
// shown). Where the engine deliberately differs (an exact negative zero is
// written unsigned), the row says so.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

#include "platform/edits.h"

namespace zav {
namespace {

struct FCase {
  double value;
  int w, d;
  const char* text;
};

TEST(Edits, FixedMatchesGfortran) {
  const FCase cases[] = {
      {20.0, 10, 2, "     20.00"},  // F10.2
      {0.781, 6, 3, " 0.781"},      // F6.3: room for the leading zero
      {0.781, 4, 3, ".781"},        // F4.3: no room, the zero goes
      {-0.781, 5, 3, "-.781"},      // F5.3
      {-0.0001, 6, 3, "-0.000"},    // F6.3: a negative value rounding to zero keeps its sign
      {0.0, 6, 3, " 0.000"},        // F6.3
      {-0.0, 6, 3, " 0.000"},       // gfortran writes -0.000; we write an exact zero unsigned
      {12345.0, 5, 1, "*****"},     // F5.1: too narrow
      {2.675, 8, 2, "    2.67"},    // F8.2: 2.675 is below 2.675 in binary
      {2.5, 8, 0, "      2."},      // F8.0: ties to even on the exact value
  };
  for (const FCase& c : cases) {
    EXPECT_EQ(edit_F(c.value, c.w, c.d), c.text) << c.value << " F" << c.w << "." << c.d;
  }
}

TEST(Edits, ExponentMatchesGfortran) {
  const FCase cases[] = {
      {0.38334, 12, 5, " 0.38334E+00"},  // E12.5
      {-0.38334, 10, 4, "-.3833E+00"},   // E10.4
      {0.38334, 9, 4, ".3833E+00"},      // E9.4
      {-0.38334, 9, 4, "*********"},     // E9.4: no room for the sign
      {1.0e100, 12, 4, "  0.1000+101"},  // E12.4: three exponent digits drop the letter
      {1.0e-100, 12, 4, "  0.1000E-99"}, // E12.4
      {0.0, 12, 4, "  0.0000E+00"},      // E12.4
      {9.99996, 12, 4, "  0.1000E+02"},  // E12.4: rounding carries into the exponent
      {-0.0, 12, 4, "  0.0000E+00"},     // gfortran: -0.0000E+00; exact zero unsigned here
  };
  for (const FCase& c : cases) {
    EXPECT_EQ(edit_E(c.value, c.w, c.d), c.text) << c.value << " E" << c.w << "." << c.d;
  }
  EXPECT_EQ(edit_D(1.0e-6, 12, 6), "0.100000D-05");  // D12.6
}

TEST(Edits, IntegerMatchesGfortran) {
  EXPECT_EQ(edit_I(12345, 4), "****");
  EXPECT_EQ(edit_I(-123, 4), "-123");
  EXPECT_EQ(edit_I(0, 9), "        0");
  EXPECT_EQ(edit_I(5, 3), "  5");
}

TEST(Edits, IndependentOfTheProcessLocale) {
  // A decimal-comma locale must not change a report number.
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  std::string saved = old ? old : "C";
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "no de_DE locale here";
  EXPECT_EQ(edit_F(1.5, 6, 2), "  1.50");
  EXPECT_EQ(edit_E(0.38334, 12, 5), " 0.38334E+00");
  double v = 0;
  EXPECT_TRUE(parse_real(" 2.5 ", v));
  EXPECT_EQ(v, 2.5);
  std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(Edits, ParseRealTakesOneNumberOnly) {
  double v = 0;
  EXPECT_TRUE(parse_real("  -1.25E+02  ", v));
  EXPECT_EQ(v, -125.0);
  EXPECT_FALSE(parse_real("12xy", v));
  EXPECT_FALSE(parse_real("", v));
  EXPECT_FALSE(parse_real("   ", v));
  EXPECT_FALSE(parse_real("1 2", v));
}

}  // namespace
}  // namespace zav
