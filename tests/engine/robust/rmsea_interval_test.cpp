// The noncentral chi-square distribution and the RMSEA interval search.
// Expected values from R 4.2: pchisq(x, df, ncp) and, for the bounds,
// uniroot on pchisq(x, df, ncp) - p over [1e-12, 1e3].
#include "robust/rmsea_interval.h"

#include <gtest/gtest.h>

namespace zav {
namespace {

TEST(NoncentralChiSquare, MatchesR) {
  struct Case {
    double x, f, theta, p;
  };
  const Case cases[] = {
      {10.0, 3.0, 5.0, 0.7066486},           // pchisq(10, 3, ncp = 5)
      {42.726768, 2.0, 20.0, 0.9756954},     // pchisq(42.726768, 2, ncp = 20)
      {1.0, 5.0, 0.5, 0.0301745},            // pchisq(1, 5, ncp = 0.5)
      {85.02211472, 24.0, 36.6, 0.9501361},  // needs more than 50 terms of the series
  };
  for (const Case& c : cases) {
    int fault = -1;
    double p = 0.0;
    CHI2(c.x, c.f, c.theta, fault, p);
    EXPECT_EQ(fault, 0);
    EXPECT_NEAR(p, c.p, 1e-6) << c.x << " " << c.f << " " << c.theta;
  }
}

TEST(NoncentralChiSquare, EdgesAndFaults) {
  int fault = -1;
  double p = 5.0;
  CHI2(0.0, 2.0, 1.0, fault, p);
  EXPECT_EQ(fault, 0);
  EXPECT_EQ(p, 0.0);
  CHI2(-1.0, 2.0, 1.0, fault, p);
  EXPECT_EQ(fault, 3);
  EXPECT_EQ(p, -1.0);
  CHI2(1.0, 0.0, 1.0, fault, p);
  EXPECT_EQ(fault, 2);
  CHI2(1.0, 2.0, -1.0, fault, p);
  EXPECT_EQ(fault, 2);
  // The first Poisson weight underflows: the normal approximation, near 0.
  CHI2(42.7, 2.0, 1.0e12, fault, p);
  EXPECT_EQ(fault, 0);
  EXPECT_NEAR(p, 0.0, 1e-12);
}

TEST(RmseaInterval, BoundsOfTheNoncentrality) {
  double upper = 0.0, lower = 0.0;
  int status = 0;
  CBOUND(upper, lower, 42.726768, 2, 90.0, status);
  EXPECT_EQ(status, 0);
  EXPECT_NEAR(lower, 23.0627, 1e-3);
  EXPECT_NEAR(upper, 65.8155, 1e-3);
}

TEST(RmseaInterval, SmallStatisticsHaveNoUpperOrNoLowerBound) {
  double upper = 0.0, lower = 0.0;
  int status = 0;
  // Below the 5% point of chi-square(2), qchisq(0.05, 2) = 0.102587.
  CBOUND(upper, lower, 0.05, 2, 90.0, status);
  EXPECT_LT(status, 0);
  // Below the 95% point, qchisq(0.95, 2) = 5.991465: the lower bound is 0.
  status = 0;
  CBOUND(upper, lower, 3.0, 2, 90.0, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(lower, 0.0);
  EXPECT_GT(upper, 0.0);
}

TEST(RmseaInterval, LevelNinetyFiveUsesTheWiderQuantiles) {
  double u90 = 0, l90 = 0, u95 = 0, l95 = 0;
  int status = 0;
  CBOUND(u90, l90, 42.726768, 2, 90.0, status);
  CBOUND(u95, l95, 42.726768, 2, 95.0, status);
  EXPECT_EQ(status, 0);
  EXPECT_LT(l95, l90);
  EXPECT_GT(u95, u90);
}

}  // namespace
}  // namespace zav
