// The binary pattern summary of the CV, RA and RM analyses and its score
// columns, on tiny data sets whose patterns, counts and percentages are
// counted by hand. Normal quantiles (-0.8416, 0.8416, 3.0902 for .2, .8,
// .999) and the external variable's correlations and regression were
// worked offline in plain python (statistics.NormalDist; means, sums of
// products, the least squares line of EXTCDF on SIMCDF); the single
// precision keys with python's struct rounding to 4-byte floats.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "factor/factor.h"
#include "support/listing_run.h"

namespace zav {
namespace {

using Listing = test::ListingRun;

std::string rtrim(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// The listing from the summary's heading line on, trailing blanks dropped.
std::vector<std::string> summary(Listing& t) {
  std::vector<std::string> all = t.lines(), out;
  const auto at = std::find_if(all.begin(), all.end(), [](const std::string& l) {
    return l.rfind("  SUMMARY OF BINARY PATTERNS FOR", 0) == 0;
  });
  for (auto it = at; it != all.end(); ++it) out.push_back(rtrim(*it));
  return out;
}

// n cases of `rows` (one string of 0/1 a case, data columns in model
// order), column-major with `extra` more columns.
std::vector<double> data(const std::vector<std::string>& rows, int extra) {
  const int n = static_cast<int>(rows.size()), nv = static_cast<int>(rows[0].size());
  std::vector<double> X(static_cast<std::size_t>(n) * (nv + extra), 0.0);
  for (int c = 0; c < n; ++c)
    for (int j = 0; j < nv; ++j)
      X[static_cast<std::size_t>(j) * n + c] =
          rows[static_cast<std::size_t>(c)][static_cast<std::size_t>(j)] - '0';
  return X;
}

double at(const std::vector<double>& X, int n, int c, int col) {
  return X[static_cast<std::size_t>(col - 1) * n + c - 1];
}

// The six score columns from column `first` of the n cases, case by case.
void expect_scores(const std::vector<double>& X, int n, int first,
                   const std::vector<std::vector<double>>& expected) {
  for (int c = 1; c <= n; ++c)
    for (int j = 0; j < 6; ++j)
      EXPECT_NEAR(at(X, n, c, first + j),
                  expected[static_cast<std::size_t>(c - 1)][static_cast<std::size_t>(j)], 1e-9)
          << "case " << c << " score " << j + 1;
}

// The summary's shape: n cases, nb pattern variables, nv data columns.
BinaryPatternInputs shape(int n, int nb, int nv, const int* vnums, bool quasi) {
  return BinaryPatternInputs{n, nb, nv, vnums, quasi};
}

// Model order V3, V1, V2; Q by V number (V1 .5, V2 .2, V3 .8, last 1)
// puts the items in the order V2, V1, V3, with pattern probabilities .2,
// .3, .3, .2 for 0..3 ones. Data columns (V3, V1, V2): 000, 001, 011,
// 111, 011 are the item patterns 000, 100, 110, 111, 110.
TEST(Prpatb, AllGuttmanPatternsInItemOrderWithScores) {
  Listing t;
  t.run.SAVOPT.SVSIMS = -1;
  const int vnums[] = {3, 1, 2};
  std::vector<double> X = data({"000", "001", "011", "111", "011"}, 6);
  double Q[] = {0.5, 0.2, 0.8, 1.0}, LO[4], HI[4];
  const double variation[] = {0.1, 0.2, 0.3};
  const BinaryPatternInputs in = shape(5, 3, 3, vnums, true);
  EXPECT_EQ(PRPATB(t.run, 5, X.data(), Q, variation, LO, HI, in), 0);
  EXPECT_EQ(summary(t),
            (std::vector<std::string>{"  SUMMARY OF BINARY PATTERNS FOR     5 CASES",
                                      "",
                                      "                                VARIABLES",
                                      " PAT-   #     #   CASE-PERCENT",
                                      " TERN  ONES CASES ACTUAL PRED.  213",
                                      " ----  ---- ----- ------ -----",
                                      "    1     0     1  20.00 20.00  000",
                                      "    2     1     1  20.00 30.00  100",
                                      "    3     2     2  40.00 30.00  110",
                                      "    4     3     1  20.00 20.00  111",
                                      "",
                                      "  ALL PATTERNS ARE GUTTMAN PATTERNS.",
                                      "",
                                      "",
                                      " QUASI-SIMPLEX SQUARED VARIATION PARAMETERS:",
                                      "",
                                      "   V2      V1      V3",
                                      "  0.1000  0.2000  0.3000",
                                      "",
                                      "",
                                      " MODEL-BASED WEIGHTS USED TO COMPUTE SCORES FOR EACH PATTERN:",
                                      "",
                                      "   V2      V1      V3",
                                      "  0.2000  0.3000  0.3000"}));
  // Intervals: LO 0, .2, .5, .8; HI .2, .5, .8 and 1 - 1/1000.
  const double lo[] = {0, 0.2, 0.5, 0.8}, hi[] = {0.2, 0.5, 0.8, 0.999};
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR(LO[k], lo[k], 1e-15);
    EXPECT_NEAR(HI[k], hi[k], 1e-15);
  }
  // Per case (ones 0, 1, 2, 3, 2): SIMBELOW = LO, SIMCDF = HI, SIMPLEXZ its
  // quantile; TOTSCORE; EMPBELOW the share with fewer ones, EMPCDF with
  // at most as many.
  expect_scores(X, 5, 4,
                {{0, 0.2, -0.8416212335729142, 0, 0, 0.2},
                 {0.2, 0.5, 0, 1, 0.2, 0.4},
                 {0.5, 0.8, 0.8416212335729144, 2, 0.4, 0.8},
                 {0.8, 0.999, 3.090232306167813, 3, 0.8, 1},
                 {0.5, 0.8, 0.8416212335729144, 2, 0.4, 0.8}});
}

// With 11 items the patterns {1, 11} and {2, 3} share the key 12 + 2 +
// 7/12 (14.583334 in single precision either way): they are two rows,
// ordered by the pattern, not one row of three cases. The interface
// record carries the heading and the rows.
TEST(Prpatb, NonGuttmanPatternsWithOneKeyStayApart) {
  Listing t;
  int vnums[11];
  double Q[12], LO[12], HI[12], variation[11] = {};
  for (int k = 0; k < 11; ++k) {
    vnums[k] = k + 1;
    Q[k] = (k + 1) / 12.0;
  }
  Q[11] = 1.0;
  std::vector<double> X = data({"11000000000", "10000000001", "01100000000", "01100000000"}, 0);
  const BinaryPatternInputs in = shape(4, 11, 11, vnums, false);
  const std::string zvi = t.run.units.private_path("x.zvi");
  ASSERT_TRUE(t.run.units.open(t.run.IOUNIT.interface, zvi, UnitStatus::Unknown));
  EXPECT_EQ(PRPATB(t.run, 4, X.data(), Q, variation, LO, HI, in), 0);
  const std::vector<std::string> lines = summary(t);
  ASSERT_GE(lines.size(), 13U);
  // The interface record: the heading from its first line on and the rows.
  std::vector<std::string> record;
  for (const std::string& l : test::unit_lines(t.run, t.run.IOUNIT.interface, zvi))
    record.push_back(rtrim(l));
  std::vector<std::string> expected = {">BINARY PATTERN SUMMARY", "C132          -1       1"};
  expected.insert(expected.end(), lines.begin(), lines.begin() + 9);
  EXPECT_EQ(record, expected);
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 3, lines.begin() + 13),
            (std::vector<std::string>{
                " PAT-   #     #   CASE-PERCENT           11", " TERN  ONES CASES ACTUAL PRED.  12345678901",
                " ----  ---- ----- ------ -----", "    1     2     1  25.00  8.33  11000000000",
                "    2     2     2  50.00  0.00  01100000000", "    3     2     1  25.00  0.00  10000000001",
                "", " THE LAST     2 PATTERN(S) ARE NON-GUTTMAN PATTERNS.",
                " THEIR PREDICTED PROBABILITIES ARE ZERO.", ""}));
}

// Items V1, V2, V3 (weights .2, .3, .3); cases 000, 110, 010, 101 and an
// external V9 of 1, 4, 2, 3 in data column 4. 010 (SIMBELOW .3) takes the
// next larger SIMBELOW, .5; 101 (SIMBELOW .5, the largest) takes 1 - EPS.
// EXTBELOW 0, .75, .25, .5; EXTCDF .25, 1, .5, .75. The line of EXTCDF on
// SIMCDF predicts ranks 2, 4, 3, 4 of the sorted external values.
TEST(Prpatb, ScoresAgainstAnExternalVariable) {
  Listing t;
  t.run.SAVOPT.SVSIMS = -1;
  t.run.SAVOPT.SVEXTV = 9;
  const int vnums[] = {1, 2, 3};
  std::vector<double> X = data({"0001", "1104", "0102", "1013"}, 6);
  double Q[] = {0.2, 0.5, 0.8, 1.0}, LO[4], HI[4];
  const double variation[3] = {};
  const BinaryPatternInputs in = shape(4, 3, 4, vnums, false);
  EXPECT_EQ(PRPATB(t.run, 4, X.data(), Q, variation, LO, HI, in), 0);
  expect_scores(X, 4, 5,
                {{0, 0.2, -0.8416212335729142, 2, 0, 0.25},
                 {0.5, 0.8, 0.8416212335729144, 4, 0.75, 1},
                 {0.3, 0.5, 0, 3, 0.25, 0.5},
                 {0.5, 0.999, 3.090232306167813, 4, 0.5, 0.75}});
  const std::vector<std::string> lines = summary(t);
  // r1 .92881, r2 .84886, r3 .94388 (python, offline).
  const std::vector<std::string> tail = {"",
                                         "",
                                         " FOR EXTERNAL VARIABLE: V9",
                                         " CORRELATIONS OF AST RANK ORDERS AND EXTERNAL VARIABLE RANK ORDERS",
                                         " CORRELATION OF SIMBELOW AND EXTBELOW = 0.9288",
                                         " CORRELATION OF SIMCDF   AND EXTCDF   = 0.8489",
                                         "",
                                         " CORRELATION OF V9   AND AST PREDICTED SCORE (V9HAT) = 0.9439"};
  ASSERT_GE(lines.size(), tail.size());
  EXPECT_EQ(std::vector<std::string>(lines.end() - static_cast<long>(tail.size()), lines.end()), tail);
  // Rows: the Guttman 000 and 110, then 010 (key 4 + 4/3) and 101 (4 + 7/4).
  EXPECT_EQ(lines[6], "    1     0     1  25.00 20.00  000");
  EXPECT_EQ(lines[7], "    2     2     1  25.00 30.00  110");
  EXPECT_EQ(lines[8], "    3     1     1  25.00  0.00  010");
  EXPECT_EQ(lines[9], "    4     2     1  25.00  0.00  101");
}

// 120 items V1..V120 in that order: the table shows the first 100, the
// heading says so and gains the hundreds row (only V100's 1), and a
// non-Guttman row counts its ones among the shown items only (item 2 of
// items 2 and 110).
TEST(Prpatb, ShowsTheFirstHundredItems) {
  Listing t;
  std::vector<int> vnums(120);
  std::vector<double> Q(121), LO(121), HI(121), variation(120, 0.0);
  for (int k = 0; k < 120; ++k) {
    vnums[static_cast<std::size_t>(k)] = k + 1;
    Q[static_cast<std::size_t>(k)] = (k + 1) / 121.0;
  }
  Q[120] = 1.0;
  std::string zeros(120, '0'), mixed(120, '0');
  mixed[1] = mixed[109] = '1';
  std::vector<double> X = data({zeros, mixed}, 0);
  const BinaryPatternInputs in = shape(2, 120, 120, vnums.data(), false);
  EXPECT_EQ(PRPATB(t.run, 2, X.data(), Q.data(), variation.data(), LO.data(), HI.data(), in), 0);
  const std::vector<std::string> lines = summary(t);
  ASSERT_GE(lines.size(), 9U);
  std::string tens, units;
  for (int v = 1; v <= 100; ++v) {
    tens += v >= 10 ? static_cast<char>('0' + v / 10 % 10) : ' ';
    units += static_cast<char>('0' + v % 10);
  }
  EXPECT_EQ(
      std::vector<std::string>(lines.begin() + 2, lines.begin() + 9),
      (std::vector<std::string>{std::string(32, ' ') + "VARIABLES   (FIRST 100 OF ORDER PRINTED BELOW)",
                                std::string(131, ' ') + "1", " PAT-   #     #   CASE-PERCENT  " + tens,
                                " TERN  ONES CASES ACTUAL PRED.  " + units, " ----  ---- ----- ------ -----",
                                "    1     0     1  50.00  0.83  " + zeros.substr(0, 100),
                                "    2     1     1  50.00  0.00  " + mixed.substr(0, 100)}));
}

// A value other than 0 or 1 prints the two-line message and nothing else.
TEST(Prpatb, NonBinaryValueStopsTheSummary) {
  Listing t;
  t.run.SAVOPT.SVSIMS = -1;
  const int vnums[] = {1, 2};
  std::vector<double> X = data({"10", "12"}, 6);
  const std::vector<double> before = X;
  double Q[] = {0.4, 0.7, 1.0}, LO[3], HI[3];
  const double variation[2] = {};
  const BinaryPatternInputs in = shape(2, 2, 2, vnums, false);
  EXPECT_EQ(PRPATB(t.run, 2, X.data(), Q, variation, LO, HI, in), 1);
  EXPECT_EQ(t.lines(), (std::vector<std::string>{"", " PATTERN OF BINARY DATA CANNOT BE PRINTED BECAUSE SOME",
                                                 " DATA VALUES ARE NEITHER ZERO NOR ONE."}));
  EXPECT_EQ(X, before);  // no score columns
}

// XM2COV's updating pass: x 1, 2, 3, 4 and y 2, 1, 4, 3 have means 2.5
// and covariances 5/3, 1, 5/3 (divisor n - 1), by hand.
TEST(Xm2cov, MeansAndCovariances) {
  const double x[] = {1, 2, 3, 4}, y[] = {2, 1, 4, 3};
  double means[2], cov[3];
  XM2COV(4, x, y, means, cov);
  EXPECT_NEAR(means[0], 2.5, 1e-15);
  EXPECT_NEAR(means[1], 2.5, 1e-15);
  EXPECT_NEAR(cov[0], 5.0 / 3.0, 1e-15);
  EXPECT_NEAR(cov[1], 1.0, 1e-15);
  EXPECT_NEAR(cov[2], 5.0 / 3.0, 1e-15);
}

}  // namespace
}  // namespace zav
