// The k-sample Anderson-Darling test on Scholz and Stephens' (1987)
// four-laboratory data (8 values each, ties within and across samples):
// their published A2akN is 8.3926; the standard deviation 1.203766 of
// their variance formula, T = (A2 - 3) / sigma = 4.479781 and the tabled
// tail probability 0.0021898 were computed in R (base functions) from
// the same formulas; the first two samples give T 1.718310 and p 0.063108.
#include "robust/anderson_darling.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace zav {
namespace {

const std::vector<double> kLabs = {38.7, 41.5, 43.8, 44.5, 45.5, 46.0, 47.7, 58.0,   // 1
                                   39.2, 39.3, 39.7, 41.4, 41.8, 42.9, 43.3, 45.8,   // 2
                                   34.0, 35.0, 39.0, 40.0, 43.0, 43.0, 44.0, 45.0,   // 3
                                   34.0, 34.8, 34.8, 35.4, 37.2, 37.8, 41.2, 42.8};  // 4

TEST(AndersonDarling, ScholzStephensFourLaboratories) {
  zav::Run run;
  std::vector<double> x = kLabs;
  const std::int32_t E[4] = {8, 16, 24, 32};
  double T = 0, p = 0, A2 = 0, sigma = 0;
  ANDERSN(run, E, 4, x.data(), T, p, &A2, &sigma);
  EXPECT_NEAR(A2, 8.392609, 1e-6);
  EXPECT_NEAR(sigma, 1.203766, 1e-6);
  EXPECT_NEAR(T, 4.479781, 1e-6);
  EXPECT_NEAR(p, 0.0021898, 1e-7);
  EXPECT_TRUE(std::is_sorted(x.begin(), x.end()));
}

TEST(AndersonDarling, TwoSamples) {
  zav::Run run;
  std::vector<double> x(kLabs.begin(), kLabs.begin() + 16);
  const std::int32_t E[2] = {8, 16};
  double T = 0, p = 0;
  ANDERSN(run, E, 2, x.data(), T, p);
  EXPECT_NEAR(T, 1.718310, 1e-6);
  EXPECT_NEAR(p, 0.063108, 1e-6);
}

TEST(AndersonDarling, OrderWithinASampleChangesNothing) {
  zav::Run run;
  std::vector<double> x = kLabs;
  for (int s = 0; s < 4; ++s) std::reverse(x.begin() + 8 * s, x.begin() + 8 * s + 8);
  std::swap(x[0], x[5]);
  const std::int32_t E[4] = {8, 16, 24, 32};
  double T = 0, p = 0;
  ANDERSN(run, E, 4, x.data(), T, p);
  EXPECT_NEAR(T, 4.479781, 1e-6);
}

TEST(AndersonDarling, TailAtTheTablePoints) {
  // Two samples: t = b0 + b1 + b2 at the levels 0.05 and 0.25.
  EXPECT_NEAR(AKNTAIL(2, 1.961), 0.05, 1e-7);
  EXPECT_NEAR(AKNTAIL(2, 0.325), 0.25, 1e-7);
  EXPECT_GT(AKNTAIL(2, 0.0), 0.25);
  EXPECT_LT(AKNTAIL(2, 5.0), 0.01);
}

TEST(AndersonDarling, UndefinedStatisticIsMarked) {
  zav::Run run;
  double T = 0, p = 0;
  std::vector<double> three = {1.0, 2.0, 3.0};
  const std::int32_t E3[2] = {1, 3};
  ANDERSN(run, E3, 2, three.data(), T, p);
  EXPECT_EQ(T, -9.0);
  EXPECT_EQ(p, -1.0);
  std::vector<double> equal(8, 2.5);
  const std::int32_t E8[2] = {4, 8};
  T = 0;
  p = 0;
  ANDERSN(run, E8, 2, equal.data(), T, p);
  EXPECT_EQ(T, -9.0);
  EXPECT_EQ(p, -1.0);
}

}  // namespace
}  // namespace zav
