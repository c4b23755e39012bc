// Neyman's smooth test of uniformity (LEGNORM, SUMLEGN, TESTNEY).
//
// The component values are checked against the closed forms of the
// shifted Legendre polynomials on [0, 1] (sqrt(3)(2u - 1), sqrt(5)(6u^2 -
// 6u + 1), sqrt(7)(20u^3 - 30u^2 + 12u - 1), 3(70u^4 - 140u^3 + 90u^2 -
// 20u + 1)); the simulated p-value of a block of one point against the
// share of [0, 1] where the one-point statistic exceeds the observed one,
// measured offline in Python on a grid of 2,000,000 midpoints; the
// combined tail against the closed form of the chi-square tail for even
// degrees of freedom, exp(-x/2) sum_{i<q} (x/2)^i / i!.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "simulation/simulation.h"
#include "tests/tests.h"

namespace zav {
namespace {

TEST(Legnorm, GivesTheScaledShiftedLegendrePolynomials) {
  struct Case {
    double u, v[4];
  };
  const Case table[] = {
      {0.0, {-1.7320508075688772, 2.23606797749979, -2.6457513110645907, 3.0}},
      {0.1, {-1.3856406460551018, 1.0285912696499033, -0.21166010488516684, -0.699}},
      {0.25, {-0.8660254037844386, -0.2795084971874737, 1.1575161985907585, -0.8671875}},
      {0.5, {0.0, -1.118033988749895, 0.0, 1.125}},
      {0.8, {1.0392304845413265, 0.08944271909999167, -0.9524704719832512, -1.224}},
      {1.0, {1.7320508075688772, 2.23606797749979, 2.6457513110645907, 3.0}},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.u);
    double v[4];
    LEGNORM(c.u, v);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(v[k], c.v[k], 1e-12);
  }
}

TEST(Sumlegn, SumsTheSquaredComponentTotalsOverThePoints) {
  // Two points: component totals 3, -1, 0.5, 2 -> (9 + 1 + 0.25 + 4) / 2.
  const double V[8] = {1, 0, 0.25, 1.5, 2, -1, 0.25, 0.5};
  EXPECT_DOUBLE_EQ(SUMLEGN(4, 2, V), 7.125);
}

double chi_tail_even(double x, int q) {
  double term = 1.0, sum = 0.0;
  for (int i = 0; i < q; ++i) {
    if (i > 0) term *= x / 2 / i;
    sum += term;
  }
  return std::exp(-x / 2) * sum;
}

TEST(Testney, OnePointBlocksMatchTheExceedanceMeasure) {
  zav::Run run;
  double seed = 123457.0;
  FMRGI(run, 0, seed);
  // One point a block; the exceedance shares of the one-point statistic.
  const double u[3] = {0.5, 0.3, 0.9};
  const double exact[3] = {0.559767, 0.737867, 0.303879};
  const std::int32_t ends[3] = {1, 2, 3};
  const NeymanResult r = TESTNEY(run, u, 3, ends);
  ASSERT_EQ(r.block_p.size(), 3u);
  double logs = 0.0;
  for (int b = 0; b < 3; ++b) {
    SCOPED_TRACE(b);
    // Four binomial standard deviations of a share of 10000 draws.
    EXPECT_NEAR(r.block_p[b], exact[b], 4 * std::sqrt(exact[b] * (1 - exact[b]) / 10000));
    // A share of 10000 draws.
    EXPECT_NEAR(r.block_p[b] * 10000, std::round(r.block_p[b] * 10000), 1e-6);
    logs += std::log(r.block_p[b]);
  }
  EXPECT_NEAR(r.statistic, -2 * logs, 1e-12);
  EXPECT_NEAR(r.probability, chi_tail_even(r.statistic, 3), 1e-6);
}

TEST(Testney, ABlockNeverExceededGetsTheSmallestPValue) {
  zav::Run run;
  double seed = 99.0;
  FMRGI(run, 0, seed);
  // Both points at the lower end of [0, 1], where two points reach the
  // statistic's largest value (2 x 3 + ... )^2 / 2 = 2 (3 + 5 + 7 + 9) = 48;
  // a sample exceeds it only with both points within about 1e-9 of one end.
  const double u[2] = {1e-9, 2e-9};
  const std::int32_t ends[1] = {2};
  const NeymanResult r = TESTNEY(run, u, 1, ends);
  EXPECT_DOUBLE_EQ(r.block_p[0], 0.0001);
  EXPECT_NEAR(r.statistic, -2 * std::log(0.0001), 1e-12);
  EXPECT_NEAR(r.probability, chi_tail_even(r.statistic, 1), 1e-7);
}

TEST(Testney, LeavesTheRunsStreamAsItWas) {
  zav::Run with, without;
  double s1 = 4711.0, s2 = 4711.0;
  FMRGI(with, 0, s1);
  FMRGI(without, 0, s2);
  double a[3], b[3];
  RANDU(with, 3, a);
  RANDU(without, 3, b);
  const double u[4] = {0.1, 0.7, 0.4, 0.95};
  const std::int32_t ends[2] = {2, 4};
  TESTNEY(with, u, 2, ends);
  RANDU(with, 3, a);
  RANDU(without, 3, b);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(a[i], b[i]);
}

}  // namespace
}  // namespace zav
