// The number edits against what gfortran 12 writes for the same edit
// descriptors (each expected text was produced by a WRITE with the format
// shown). Where the engine deliberately differs (an exact negative zero is
// written unsigned), the row says so.
#include "platform/edits.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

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
      {0.38334, 12, 5, " 0.38334E+00"},   // E12.5
      {-0.38334, 10, 4, "-.3833E+00"},    // E10.4
      {0.38334, 9, 4, ".3833E+00"},       // E9.4
      {-0.38334, 9, 4, "*********"},      // E9.4: no room for the sign
      {1.0e100, 12, 4, "  0.1000+101"},   // E12.4: three exponent digits drop the letter
      {1.0e-100, 12, 4, "  0.1000E-99"},  // E12.4
      {0.0, 12, 4, "  0.0000E+00"},       // E12.4
      {9.99996, 12, 4, "  0.1000E+02"},   // E12.4: rounding carries into the exponent
      {-0.0, 12, 4, "  0.0000E+00"},      // gfortran: -0.0000E+00; exact zero unsigned here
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

// Counts of memory words: I9 while they fit, and every digit beyond that
// (4294967292 words are what 2147483646 reals of 8 bytes take).
TEST(Edits, MemoryWordsAreNeverAsterisks) {
  EXPECT_EQ(edit_words(2000000, 9), "  2000000");
  EXPECT_EQ(edit_words(999999999, 9), "999999999");
  EXPECT_EQ(edit_words(4294967292LL, 9), "4294967292");
  EXPECT_EQ(edit_words(-12, 9), "      -12");
}

// A count keeps the form Iw while it leaves a blank before it; a larger
// one widens the field and keeps the blank, so that "BASED ON" and the
// number never run together (I6 writes 100000 with no blank and 2000000 as
// asterisks).
TEST(Edits, CountsKeepABlankBeforeThem) {
  const struct {
    long long value;
    int w;
    const char* edited;
  } cases[] = {
      {99999, 6, " 99999"},           {100000, 6, " 100000"},   {2000000, 6, " 2000000"},
      {2147483647, 6, " 2147483647"}, {301, 6, "   301"},       {99999, 5, " 99999"},
      {999999, 7, " 999999"},         {2000000, 7, " 2000000"}, {12, 2, " 12"},
  };
  for (const auto& c : cases) EXPECT_EQ(edit_count(c.value, c.w), c.edited) << c.value << " in " << c.w;
  // Below w digits it is Iw itself.
  for (long long v : {0LL, 7LL, 99999LL}) EXPECT_EQ(edit_count(v, 6), edit_I(v, 6));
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

TEST(Edits, ScaledExponentMatchesGfortran) {
  // WRITE(*,'(1PE9.2)') of each value, gfortran 12.
  const FCase cases[] = {
      {9.0, 9, 2, " 9.00E+00"},   {95.0, 9, 2, " 9.50E+01"},  {900.0, 9, 2, " 9.00E+02"},
      {8.996, 9, 2, " 9.00E+00"}, {0.0, 9, 2, " 0.00E+00"},   {-9.0, 9, 2, "-9.00E+00"},
      {1e35, 9, 2, " 1.00E+35"},  {0.9, 9, 2, " 9.00E-01"},   {19.0, 9, 2, " 1.90E+01"},
      {9.999, 9, 2, " 1.00E+01"}, {1e100, 9, 2, " 1.00+100"}, {8.995, 9, 2, " 8.99E+00"},
  };
  for (const FCase& c : cases) EXPECT_EQ(edit_1PE(c.value, c.w, c.d), c.text) << c.value;
}

TEST(Edits, GeneralMatchesGfortran) {
  // WRITE(*,'(G13.7)'), '(G13.5)' and '(G11.5)' of each value, gfortran 12.
  const FCase cases[] = {
      {1.0, 13, 7, " 1.000000    "},
      {1.0, 13, 5, "   1.0000    "},
      {1.0, 11, 5, " 1.0000    "},
      {-0.5, 13, 7, "-.5000000    "},
      {-0.5, 13, 5, " -0.50000    "},
      {-0.5, 11, 5, "-.50000    "},
      {0.0, 13, 7, " 0.000000    "},
      {0.0, 13, 5, "   0.0000    "},
      {0.0, 11, 5, " 0.0000    "},
      {1e-120, 13, 7, "0.1000000-119"},
      {1e-120, 13, 5, "  0.10000-119"},
      {1e-120, 11, 5, "0.10000-119"},
      {195.544076, 13, 7, " 195.5441    "},
      {195.544076, 13, 5, "   195.54    "},
      {0.0999999999, 13, 7, "0.1000000    "},
      {9999999.6, 13, 7, "0.1000000E+08"},
      {-9.0, 13, 5, "  -9.0000    "},
      {0.52723e-9, 13, 5, "  0.52723E-09"},
      {123456.789, 13, 7, " 123456.8    "},
      {123456.789, 13, 5, "  0.12346E+06"},
      {-1234567.8, 13, 7, "-1234568.    "},
      {-1234567.8, 11, 5, "-.12346E+07"},
      {3.0e-120, 13, 5, "  0.30000-119"},
  };
  for (const FCase& c : cases)
    EXPECT_EQ(edit_G(c.value, c.w, c.d), c.text) << c.value << " G" << c.w << "." << c.d;
  EXPECT_EQ(edit_G(std::numeric_limits<double>::quiet_NaN(), 13, 7), "          NaN");
  EXPECT_EQ(edit_G(std::numeric_limits<double>::infinity(), 13, 7), "     Infinity");
  EXPECT_EQ(edit_G(-std::numeric_limits<double>::infinity(), 13, 7), "    -Infinity");
}

TEST(Edits, ReportFieldRoundsHalfUpAndOverflowsToExponentOrStars) {
  // Hand computations of the field rule: L = w + d + 2 positions (w + 1
  // without decimals), integer part right-aligned in 1..w, no digit before
  // the point below 1, the mark at position L.
  struct Case {
    double value;
    int w;
    bool mark, decimals;
    int d;
    const char* text;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {0.4, 2, false, true, 3, "  .400 "},
      {-0.4, 2, false, true, 3, " -.400 "},
      {12.5, 2, false, true, 3, "12.500 "},
      {100.0, 2, false, true, 3, "****** "},
      {nan, 2, false, true, 3, "****** "},
      {inf, 2, false, true, 3, "****** "},
      {0.4, 2, true, true, 3, "  .400*"},
      {nan, 2, true, true, 3, "*******"},
      {1500.0, 3, false, true, 3, "1.5D+03 "},
      {1.5e10, 8, false, true, 3, "     1.5D+10 "},
      {-1.5e10, 8, false, true, 3, "    -1.5D+10 "},
      {0.99951, 1, false, true, 3, "1.000 "},
      {-0.9996, 1, false, true, 3, "***** "},
      {2.6, 3, false, false, 1, "  2 "},
      {2.97, 3, false, false, 1, "  3 "},
      {12.0, 4, false, true, 0, "  12. "},
  };
  for (const Case& c : cases) EXPECT_EQ(DP2CHR(c.value, c.w, c.mark, c.decimals, c.d), c.text) << c.value;
}

TEST(Edits, ReportIndexFieldsMatchGfortranF10_3) {
  // WRITE(*,'(F10.3)') of each value, gfortran 12; -0.0 is written
  // unsigned by design.
  const FCase cases[] = {
      {0.781498, 10, 3, "     0.781"}, {-0.0001, 10, 3, "    -0.000"},   {1.0e20, 10, 3, "**********"},
      {-0.0, 10, 3, "     0.000"},     {0.3198862, 10, 3, "     0.320"},
  };
  for (const FCase& c : cases) EXPECT_EQ(edit_F(c.value, c.w, c.d), c.text) << c.value;
  EXPECT_EQ(edit_F(std::numeric_limits<double>::quiet_NaN(), 10, 3), "       NaN");
}

}  // namespace
}  // namespace zav
