// XMCOV against hand computations: three cases of two variables, the same
// cases weighted 1, 2, 1 (equal to the middle case listed twice), the
// unscaled sums, and data far from zero.
#include <gtest/gtest.h>

#include <vector>

#include "categorical/categorical.h"

namespace zav {
namespace {

// Columns x1 = 1, 2, 3 and x2 = 2, 4, 9 (column-major, leading dimension 4,
// the fourth row unused), case weights 1, 2, 1 in column 3.
std::vector<double> cases(double shift) {
  return {1 + shift, 2 + shift, 3 + shift, -7, 2 + shift, 4 + shift, 9 + shift, -7, 1, 2, 1, -7};
}

struct Case {
  const char* name;
  double shift;
  bool weighted;
  double weight_total;
  double mean1, mean2, c11, c21, c22;
};

// By hand: deviations -1, 0, 1 and -3, -1, 4 give sums 2, 7, 26; weighted,
// the cases (1,2), (2,4), (2,4), (3,9) have means 2 and 4.75 and sums 2, 7
// and 26.75.
const Case kCases[] = {
    {"divisor 2", 0.0, false, 3.0, 2.0, 5.0, 1.0, 3.5, 13.0},
    {"sums", 0.0, false, 0.0, 2.0, 5.0, 2.0, 7.0, 26.0},
    {"total 1 leaves the sums", 0.0, false, 1.0, 2.0, 5.0, 2.0, 7.0, 26.0},
    {"weighted", 0.0, true, 4.0, 2.0, 4.75, 2.0 / 3, 7.0 / 3, 26.75 / 3},
    {"far from zero", 1.0e9, false, 3.0, 1.0e9 + 2, 1.0e9 + 5, 1.0, 3.5, 13.0},
};

TEST(CrossProducts, MeansAndPackedCovariances) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    zav::Run run;
    run.SPECIFICATIONS.CaseWeighting = c.weighted ? 3 : 0;
    std::vector<double> x = cases(c.shift);
    double mean[2] = {0, 0}, cov[3] = {0, 0, 0};
    XMCOV(run, 4, 3, 2, x.data(), mean, cov, c.weight_total);
    EXPECT_NEAR(mean[0], c.mean1, 1e-12 * (1 + c.shift));
    EXPECT_NEAR(mean[1], c.mean2, 1e-12 * (1 + c.shift));
    // Far from zero the deviations keep about 7 digits of the data's 16.
    const double tol = c.shift > 0 ? 1e-6 : 1e-12;
    EXPECT_NEAR(cov[0], c.c11, tol);
    EXPECT_NEAR(cov[1], c.c21, tol);
    EXPECT_NEAR(cov[2], c.c22, tol);
  }
}

TEST(CrossProducts, NoCasesGiveZeros) {
  zav::Run run;
  double x[2] = {5, 6}, mean[2] = {9, 9}, cov[3] = {9, 9, 9};
  XMCOV(run, 1, 0, 2, x, mean, cov, 0.0);
  for (double v : mean) EXPECT_EQ(v, 0.0);
  for (double v : cov) EXPECT_EQ(v, 0.0);
}

}  // namespace
}  // namespace zav
