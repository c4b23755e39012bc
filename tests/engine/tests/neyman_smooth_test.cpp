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
      {0.05, {-1.5588457268119895, 1.5987886039123496, -1.250117494478019, 0.6238125}},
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
  // The points 0.1, 0.5, 0.9: the odd components cancel; the totals of
  // the even ones are sqrt(5)(0.46 - 0.5 + 0.46) and 3(-0.233 + 0.375 -
  // 0.233), so (0.882 + 0.074529) / 3.
  double W[12];
  const double points[3] = {0.1, 0.5, 0.9};
  for (int i = 0; i < 3; ++i) LEGNORM(points[i], W + 4 * i);
  EXPECT_NEAR(SUMLEGN(4, 3, W), 0.318843, 1e-6);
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

// Two blocks: 20 points at 0.0001, whose statistic 478.80138 (the closed
// forms above, summed in python) no sample of 20 uniforms exceeds, so p is
// 0.0001; and five points whose component totals vanish (0.5 and two
// pairs symmetric about it, the pairs placed so the even totals cancel:
// statistic 5.4e-28 in python), which every sample exceeds, so p is 1. The
// combined statistic -2 (ln 0.0001 + ln 1) = 18.420681 and its tail on 4
// degrees of freedom exp(-x/2)(1 + x/2) = 0.00102103.
TEST(Testney, CombinesTheBlocksPValues) {
  std::vector<double> u(20, 0.0001);
  u.insert(u.end(), {0.5, 0.6872707047767905, 0.3127292952232095, 0.9162487435004909, 0.08375125649950904});
  std::vector<double> V(4 * 20);
  for (int i = 0; i < 20; ++i) LEGNORM(u[static_cast<std::size_t>(i)], V.data() + 4 * i);
  EXPECT_NEAR(SUMLEGN(4, 20, V.data()), 478.80138, 1e-5);
  for (int i = 0; i < 5; ++i) LEGNORM(u[static_cast<std::size_t>(20 + i)], V.data() + 4 * i);
  EXPECT_LT(SUMLEGN(4, 5, V.data()), 1e-20);
  zav::Run run;
  double seed = 2024.0;
  FMRGI(run, 0, seed);
  const std::int32_t ends[2] = {20, 25};
  const NeymanResult r = TESTNEY(run, u.data(), 2, ends);
  ASSERT_EQ(r.block_p.size(), 2u);
  EXPECT_DOUBLE_EQ(r.block_p[0], 0.0001);
  EXPECT_DOUBLE_EQ(r.block_p[1], 1.0);
  EXPECT_NEAR(r.statistic, 18.420681, 1e-6);
  EXPECT_NEAR(r.probability, 0.00102103, 1e-8);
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
