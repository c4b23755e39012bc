// Mardia's kurtosis on D10 (b2,p = 8516/507 worked out by hand), the kappa
// choice at the lower bound, the five-slot list, weights and the saved
// contribution column.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "datain/numeric_field.h"
#include "datain/sample_moments.h"
#include "datain_fixture.h"

namespace zav {
namespace {

using test::ListingRun;

// Stored by columns: row r of variable j (both from 0) is at index j * 10 + r, so case 1 is (2, 3,
// 1).
const std::vector<double> kD10 = {2, 4, 3, 5, 6, 4, 7, 5, 3, 6,   // V1
                                  3, 5, 4, 6, 7, 5, 8, 5, 4, 6,   // V2
                                  1, 3, 2, 4, 6, 3, 5, 4, 2, 5};  // V3
const double kMeans[] = {4.5, 5.3, 3.5};
// Lower triangle packed by rows: (1,1), (2,1), (2,2), (3,1), (3,2), (3,3). For V2 the squares sum
// to 301 and 301 - 53 * 53 / 10 = 20.1; over 9 that is 67/30.
const double kCov[] = {5.0 / 2, 41.0 / 18, 67.0 / 30, 43.0 / 18, 13.0 / 6, 5.0 / 2};  // divisor N - 1

struct Result {
  double G = 0, Z = 0, KM = 0, KC = 0;
  std::int32_t code = 0;
  double top[5] = {};
  std::int32_t cases[5] = {};
};

// Runs MARDIA on column-stored data with scratch arrays sized from p. The code goes in as well as
// out: a caller passes -9 to suppress the calculation. The data are taken by non-const reference
// because saved contributions are written into them.
Result mardia(Run& run, std::vector<double>& data, int n, int p, const double* means, const double* cov,
              const std::vector<std::int32_t>& caseno, double k1 = 0.5, double k2 = 0.25,
              std::int32_t code = 0) {
  Result r;
  r.code = code;
  std::vector<double> dev(p), sub(p * (p + 1) / 2), work(2 * p);
  const MardiaInputs in{data.data(), n,  n,          caseno.data(), means,      cov,
                        k1,          k2, dev.data(), sub.data(),    work.data()};
  // The two lists are written straight into r through pointers; the scalars live in out and have
  // to be copied back after the call.
  MardiaResults out{0, 0, r.top, r.cases, 0, 0, r.code};
  MARDIA(run, in, out);
  std::tie(r.G, r.Z, r.KM, r.KC, r.code) = std::tie(out.G, out.Z, out.KM, out.KC, out.CODE);
  return r;
}

std::vector<std::int32_t> one_to(int n) {
  std::vector<std::int32_t> c(n);
  for (int i = 0; i < n; ++i) c[i] = i + 1;
  return c;
}

TEST(Mardia, D10CoefficientEstimateKappaAndLargestContributions) {
  ListingRun lr;
  lr.run.BWVARS.NVOBS = 3;
  lr.run.BWVARS.NCASEV = 3;
  std::vector<double> data = kD10;
  const Result r = mardia(lr.run, data, 10, 3, kMeans, kCov, one_to(10));
  const double b2p = 8516.0 / 507;
  EXPECT_NEAR(r.G, b2p - 15, 1e-12);
  // The standard error is sqrt(8 p (p + 2) / n), here sqrt(12) with p = 3 and n = 10.
  EXPECT_NEAR(r.Z, (b2p - 15) / std::sqrt(8 * 15 / 10.0), 1e-12);
  EXPECT_NEAR(r.KM, b2p / 15 - 1, 1e-12);
  // Code 2 goes with KC taken from the data estimate KM, about 0.12 here, rather than from k1 or
  // k2.
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(r.KC, r.KM);
  const std::int32_t cases[] = {1, 5, 7, 8, 10};
  // In case order, not by size: -1.9917 stands first because it belongs to case 1, though it is
  // the smallest of the five.
  const double top[] = {-1.9917, 13.4413, 13.4413, 0.5895, 0.5895};
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(r.cases[k], cases[k]);
    EXPECT_NEAR(r.top[k], top[k], 5e-5);
  }
  EXPECT_EQ(data, kD10);  // no contribution column without /SAVE
}

TEST(Mardia, KappaAtTheLowerBoundFallsBack) {
  // Four corners (+-1, +-1): every case has d'S_N^-1 d = 2, b2,p = 4 = p^2,
  // so KM = -1/2, exactly the bound -2/(p+2): not admissible.
  struct Case {
    double k1, k2;
    std::int32_t code;
    // With KM ruled out, k1 = 0.1 is taken with code 3. In the second row k1 = -0.7 is itself
    // below the bound of -1/2, so k2 = -0.3 is taken with code 1.
    double kc;
  } cases[] = {{0.1, 0.2, 3, 0.1}, {-0.7, -0.3, 1, -0.3}};
  for (const Case& c : cases) {
    ListingRun lr;
    lr.run.BWVARS.NVOBS = 2;
    lr.run.BWVARS.NCASEV = 2;
    std::vector<double> data = {1, 1, -1, -1, 1, -1, 1, -1};
    const double means[] = {0, 0};
    const double cov[] = {4.0 / 3, 0, 4.0 / 3};
    const Result r = mardia(lr.run, data, 4, 2, means, cov, one_to(4), c.k1, c.k2);
    EXPECT_NEAR(r.KM, -0.5, 1e-15);
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.KC, c.kc);
  }
}

TEST(Mardia, CodeMinusNineGivesNoteFortyAndNothingElse) {
  ListingRun lr;
  lr.run.BWVARS.NVOBS = 3;
  lr.run.BWVARS.NCASEV = 3;
  std::vector<double> data = kD10;
  Result r = mardia(lr.run, data, 10, 3, kMeans, kCov, one_to(10), 0.5, 0.25, -9);
  EXPECT_EQ(r.code, -9);
  EXPECT_EQ(r.G, 0.0);
  // Result starts its list at zero, so this mark shows that the list is reset even when nothing is
  // calculated.
  EXPECT_EQ(r.top[0], -99999.0);
  const std::vector<std::string> lines = lr.lines();
  // The index size() - 2 below is unsigned and would wrap around on a shorter listing.
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "*** NOTE *** MULTIVARIATE KURTOSIS IS NOT CALCULATED");
  EXPECT_EQ(lines.back(), std::string(14, ' ') + "BECAUSE OF MISSING VALUES IN THE DATA.");
}

TEST(Mardia, SingularCovarianceWarnsAndKeepsResults) {
  ListingRun lr;
  lr.run.BWVARS.NVOBS = 2;
  lr.run.BWVARS.NCASEV = 2;
  std::vector<double> data = {1, 2, 3, 1, 2, 3};  // two equal variables
  const double means[] = {2, 2};
  // The determinant is 1 * 1 - 1 * 1 = 0. Only the finiteness of G is checked afterwards, not its
  // value.
  const double cov[] = {1, 1, 1};
  const Result r = mardia(lr.run, data, 3, 2, means, cov, one_to(3));
  EXPECT_TRUE(std::isfinite(r.G));
  bool first = false, second = false;
  for (const std::string& l : lr.lines()) {
    first |= l == "*** WARNING *** MULTIVARIATE KURTOSIS MAY NOT BE";
    second |= l == std::string(17, ' ') + "ACCURATE BECAUSE OF A SINGULAR MATRIX.";
  }
  EXPECT_TRUE(first);
  EXPECT_TRUE(second);
}

TEST(Mardia, WeightedRowsAndSavedContributions) {
  // P = 2, then the kurtosis column, then the weight; the last row has
  // weight 0: passed over, its saved contribution stays missing and the
  // list still ends in case order.
  ListingRun lr;
  lr.run.BWVARS.NVOBS = 2;
  lr.run.BWVARS.NCASEV = 4;
  // The weight is number 3 here although it sits in the fourth column of data, behind the kurtosis
  // column.
  lr.run.SPECIFICATIONS.CaseWeighting = 3;
  lr.run.SAVOPT.SVKURT = -1;
  const int n = 5;
  std::vector<double> data = {1, -1, 1,  -1, 9,  //
                              1, 1,  -1, -1, 9,  //
                              0, 0,  0,  0,  0,  //
                              1, 1,  1,  1,  0};
  const double means[] = {0, 0};
  const double cov[] = {5.0 / 4, 0, 5.0 / 4};  // four unit-weight corners over N - 1 = 4
  // Deliberately out of order, so that the expected list 12, 14, 17, 21 can only come from sorting
  // by case number.
  const std::vector<std::int32_t> caseno = {21, 14, 17, 12, 30};
  const Result r = mardia(lr.run, data, n, 2, means, cov, caseno);
  // Each corner: D = 2 * 4/5, DNF = 5/4, E = 2^2 - 8 = -4; S70 = 5 * 8.
  const double scale = std::sqrt(8 * 40.0) / n;
  const std::int32_t cases[] = {12, 14, 17, 21, 0};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(r.cases[k], cases[k]);
    EXPECT_NEAR(r.top[k], -4 / scale, 1e-12);
  }
  EXPECT_EQ(r.cases[4], 0);
  for (int row = 0; row < 4; ++row) EXPECT_NEAR(data[10 + row], -4 / scale, 1e-12);
  // This cell was 0 on entry, so the missing mark must have been written for the passed-over row.
  EXPECT_EQ(data[14], MissingDataMark);
  // Four corners of -4 each, divided by all five rows: the row of weight 0 still counts in n.
  EXPECT_NEAR(r.G, -16.0 / n, 1e-12);
}

TEST(Est5vs, KeepsTheFiveLargestInCaseOrder) {
  struct Case {
    std::vector<double> values;
    std::vector<std::int32_t> caseno;
    std::vector<double> top;
    std::vector<std::int32_t> cases;
  } table[] = {
      {{3, 1, 2}, {7, 3, 5}, {1, 2, 3}, {3, 5, 7}},
      {{5, 9, 1, 7, 3, 8, 2}, {1, 2, 3, 4, 5, 6, 7}, {5, 9, 7, 3, 8}, {1, 2, 4, 5, 6}},
      {{1, 2, 3, 4, 5, 6}, {60, 50, 40, 30, 20, 10}, {6, 5, 4, 3, 2}, {10, 20, 30, 40, 50}},
  };
  for (const Case& c : table) {
    // The caller sets up the empty slots: a value below any in the table, so that each slot gives
    // way to real data.
    double top[5] = {-99999, -99999, -99999, -99999, -99999};
    std::int32_t cases[5] = {};
    const int n = static_cast<int>(c.values.size());
    // The row index i counts from 1, and the same two arrays carry the list from call to call.
    for (int i = 1; i <= n; ++i) EST5VS(i, n, c.values[i - 1], top, cases, c.caseno.data());
    for (std::size_t k = 0; k < c.top.size(); ++k) {
      EXPECT_EQ(top[k], c.top[k]);
      EXPECT_EQ(cases[k], c.cases[k]);
    }
    for (std::size_t k = c.top.size(); k < 5; ++k) EXPECT_EQ(cases[k], 0);
  }
}

}  // namespace
}  // namespace zav
