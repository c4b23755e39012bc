// The Guttman items of the save step: a categorical variable's category
// boundaries and a continuous variable's score cut at equally spaced
// points. Every expected pattern is worked by hand from the cut points
// (normal probabilities and quantiles checked offline with python's
// statistics.NormalDist: Phi(0.2) = .5793, Phi(-1.6) = .0548, quantiles
// of .125 and .375 = -1.1503 and -0.3186); a missing value carries zeros.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "factor/factor.h"
#include "support/listing_run.h"

namespace zav {
namespace {

using Listing = test::ListingRun;

constexpr double kMissing = 1.0E30;

// Columns [first, first + count) of case c (0-based) as a 0/1 string.
std::string pattern(const std::vector<double>& X, int ld, int c, int first, int count) {
  std::string out;
  for (int j = first; j < first + count; ++j)
    out += X[static_cast<std::size_t>(j) * ld + c] == 1.0 ? '1' : '0';
  return out;
}

// V5 with categories 1..4 and a missing case (0 once ranked, or the mark
// itself), V7 never above 1, V9 listed but not among the data: V5 takes
// three items, V7 none (the suffix B0), V9 nothing at all.
TEST(Ordbin, ItemsPerCategoryBoundary) {
  Listing t;
  t.run.BWVARS.NDV = 2;
  t.run.BWVARS.DVLIST[0] = 5;
  t.run.BWVARS.DVLIST[1] = 7;
  t.run.BWVARS.CategoricalList[0] = 5;
  t.run.BWVARS.CategoricalList[1] = 9;
  t.run.BWVARS.CategoricalList[2] = 7;
  t.run.BWVARS.CategoricalList[kMaxListVariables] = 3;
  const int n = 6, nv = 2, reserved = 3;
  const std::vector<double> v5 = {1, 2, 3, 4, 0, kMissing}, v7 = {1, 1, 0, 1, 1, 1};
  std::vector<double> X(static_cast<std::size_t>(n) * (nv + reserved), 7.0);  // items start dirty
  for (int c = 0; c < n; ++c) X[static_cast<std::size_t>(c)] = v5[static_cast<std::size_t>(c)];
  for (int c = 0; c < n; ++c) X[static_cast<std::size_t>(n + c)] = v7[static_cast<std::size_t>(c)];
  std::string labels(8 * reserved, '?');
  EXPECT_EQ(ORDBIN(t.run, X.data(), n, n, nv, reserved, labels.data()), 3);
  const char* expected[] = {"000", "100", "110", "111", "000", "000"};
  for (int c = 0; c < n; ++c) EXPECT_EQ(pattern(X, n, c, nv, reserved), expected[c]) << "case " << c + 1;
  EXPECT_EQ(labels, "  V5B1    V5B2    V5B3  ");
  EXPECT_EQ(t.lines(), (std::vector<std::string>{
                           "", " CATEGORICAL VARIABLES GENERATE GUTTMAN SCALE BINARY (0-1) VARIABLES:",
                           "   V5 GENERATES  3 VARIABLES,   V5B1   THROUGH   V5B3  ",
                           "   V7 GENERATES  0 VARIABLES,   V7B1   THROUGH   V7B0  ", " "}));
}

// A category beyond the columns reserved fills only those columns.
TEST(Ordbin, StaysInsideTheReservedColumns) {
  Listing t;
  t.run.BWVARS.NDV = 1;
  t.run.BWVARS.DVLIST[0] = 123;
  t.run.BWVARS.CategoricalList[0] = 123;
  t.run.BWVARS.CategoricalList[kMaxListVariables] = 1;
  std::vector<double> X = {2, 40, 0, 0, 0, 0, -1, -1};  // two cases; a guard column after the reserve
  std::string labels(16, '?');
  EXPECT_EQ(ORDBIN(t.run, X.data(), 2, 2, 1, 2, labels.data()), 2);
  EXPECT_EQ(pattern(X, 2, 0, 1, 2), "10");
  EXPECT_EQ(pattern(X, 2, 1, 1, 2), "11");
  EXPECT_EQ(X[6], -1.0);
  EXPECT_EQ(X[7], -1.0);
  EXPECT_EQ(labels, "V123B1  V123B2  ");
}

struct ScoreCase {
  int code;
  double low, high;
  int items;
  std::vector<std::string> patterns;  // cases x = 2.2, 0.4, 6, -2, missing
};

// x = 2.2, 0.4, 6, -2 and a missing case, mean 2 and a passed standard
// deviation of sqrt(5/4), so that with divisor n = 5 it is 1: z = 0.2,
// -1.6, 4, -4. Ranks among the four observed cases: -2, 0.4, 2.2, 6 get
// p = .125, .375, .625, .875.
TEST(Conbin, ScoresCutAtEquallySpacedPoints) {
  const ScoreCase cases[] = {
      // z against -3, -1.5, 0, 1.5, 3.
      {1, -3, 3, 5, {"11100", "10000", "11111", "00000", "00000"}},
      {5, -3, 3, 5, {"11100", "10000", "11111", "00000", "00000"}},
      // Phi(z) = .579, .055, 1.000, .000 against .05, .275, .5, .725, .95.
      {4, .05, .95, 5, {"11100", "10000", "11111", "00000", "00000"}},
      // p = .625, .375, .875, .125 against the same points: with the
      // missing case ranked among them 6 would get .7 (11100).
      {2, .05, .95, 5, {"11100", "11000", "11110", "10000", "00000"}},
      // Quantiles .3186, -.3186, 1.1503, -1.1503 against -3, -2, ..., 3.
      {3, -3, 3, 7, {"1111000", "1110000", "1111100", "1100000", "0000000"}},
      // One item: the single cut point is the high end.
      {1, -3, 3, 1, {"0", "0", "1", "0", "0"}},
  };
  for (const ScoreCase& s : cases) {
    Listing t;
    t.run.BWVARS.NDV = 1;
    t.run.BWVARS.DVLIST[0] = 4;
    t.run.GUTOPT.GUSCAL = s.code;
    t.run.GUTOPT.GURANG = {s.low, s.high};
    t.run.GUTOPT.GUITEM = s.items;
    t.run.GUTOPT.GUNVAR = 1;
    t.run.GUTOPT.GUVARS[0] = 1;
    const int n = 5;
    std::vector<double> X(static_cast<std::size_t>(n) * (1 + s.items), 9.0);
    const double x[] = {2.2, 0.4, 6, -2, kMissing};
    for (int c = 0; c < n; ++c) X[static_cast<std::size_t>(c)] = x[c];
    const double mean = 2.0, sd = std::sqrt(1.25);
    std::vector<double> score(n);
    std::vector<std::int32_t> order(n);
    std::string labels(8 * static_cast<std::size_t>(s.items), '?');
    EXPECT_EQ(CONBIN(t.run, X.data(), n, n, 1, &mean, &sd, score.data(), order.data(), labels.data()),
              s.items);
    for (int c = 0; c < n; ++c)
      EXPECT_EQ(pattern(X, n, c, 1, s.items), s.patterns[static_cast<std::size_t>(c)])
          << "code " << s.code << " case " << c + 1;
    EXPECT_EQ(labels.substr(0, 8), "  V4B1  ") << s.code;
  }
}

// Two listed variables take ITEMS columns each, in list order, and the
// listing shows the range and one line per variable.
TEST(Conbin, EachListedVariableTakesItsItems) {
  Listing t;
  t.run.BWVARS.NDV = 2;
  t.run.BWVARS.DVLIST[0] = 3;
  t.run.BWVARS.DVLIST[1] = 12;
  t.run.GUTOPT.GUSCAL = 1;
  t.run.GUTOPT.GURANG = {-1, 1};
  t.run.GUTOPT.GUITEM = 3;
  t.run.GUTOPT.GUNVAR = 2;
  t.run.GUTOPT.GUVARS[0] = 2;
  t.run.GUTOPT.GUVARS[1] = 1;
  // Two cases; mean 0 and a passed sd of sqrt(2) give sd 1 with divisor 2.
  std::vector<double> X(16, 0.0);
  X[0] = 0.5, X[1] = -2, X[2] = 1.5, X[3] = -0.5;
  const double means[] = {0, 0}, sds[] = {std::sqrt(2.0), std::sqrt(2.0)};
  std::vector<double> score(2);
  std::vector<std::int32_t> order(2);
  std::string labels(48, '?');
  EXPECT_EQ(CONBIN(t.run, X.data(), 2, 2, 2, means, sds, score.data(), order.data(), labels.data()), 6);
  // Column 2 (V12): 1.5 against -1, 0, 1 -> 111, -0.5 -> 100; then
  // column 1 (V3): 0.5 -> 110, -2 -> 000.
  EXPECT_EQ(pattern(X, 2, 0, 2, 6), "111110");
  EXPECT_EQ(pattern(X, 2, 1, 2, 6), "100000");
  EXPECT_EQ(labels, " V12B1   V12B2   V12B3    V3B1    V3B2    V3B3  ");
  EXPECT_EQ(
      t.lines(),
      (std::vector<std::string>{
          "", " CONTINUOUS VARIABLES GENERATE GUTTMAN SCALE BINARY (0-1) VARIABLES,",
          " USING RANGE = ( -1.0000,  1.0000):", "  V12 GENERATES  3 VARIABLES,  V12B1   THROUGH  V12B3  ",
          "   V3 GENERATES  3 VARIABLES,   V3B1   THROUGH   V3B3  ", " "}));
}

}  // namespace
}  // namespace zav
