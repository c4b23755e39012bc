// MOMNTS against two-pass sums, DSTEP against lm(y ~ x) by hand, SCALE on
// hand-worked axes.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "zavstat.h"

namespace {

TEST(Moments, RunningSumsOfPowers) {
  int32_t n = 0, k = 4, fault = -1;
  double s1 = 0, s2 = 0, s3 = 0, s4 = 0;
  for (double x : {1.0, 2.0, 3.0}) MOMNTS(&x, &k, &n, &s1, &s2, &s3, &s4, &fault);
  EXPECT_EQ(fault, 0);
  EXPECT_EQ(n, 3);
  EXPECT_NEAR(s1, 2, 1e-15);
  EXPECT_NEAR(s2, 2, 1e-15);
  EXPECT_NEAR(s3, 0, 1e-15);
  EXPECT_NEAR(s4, 2, 1e-15);
  // A skewed sample against the two-pass sums.
  const std::vector<double> xs = {4.1, -2.5, 9.75, 0.3, 3.3, 12.0, -7.2, 5.5};
  n = 0;
  for (double x : xs) MOMNTS(&x, &k, &n, &s1, &s2, &s3, &s4, &fault);
  double mean = 0;
  for (double x : xs) mean += x / xs.size();
  double m2 = 0, m3 = 0, m4 = 0;
  for (double x : xs) {
    const double d = x - mean;
    m2 += d * d;
    m3 += d * d * d;
    m4 += d * d * d * d;
  }
  EXPECT_NEAR(s1, mean, 1e-13);
  EXPECT_NEAR(s2, m2, 1e-11);
  EXPECT_NEAR(s3, m3, 1e-10);
  EXPECT_NEAR(s4, m4, 1e-8);
  // Faults leave everything alone.
  for (int32_t bad_k : {0, 5}) {
    int32_t count = 2;
    double a = 1, b = 2, c = 3, d = 4, x = 9;
    MOMNTS(&x, &bad_k, &count, &a, &b, &c, &d, &fault);
    EXPECT_EQ(fault, 1);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(a, 1);
  }
  int32_t negative = -1;
  double x = 1;
  MOMNTS(&x, &k, &negative, &s1, &s2, &s3, &s4, &fault);
  EXPECT_EQ(fault, 1);
  EXPECT_EQ(negative, -1);
}

TEST(StepwiseSweep, EntersTheRegressor) {
  // x = 1..5, y = 2, 4, 5, 4, 5, centred: Sxx = 10, Sxy = 6, Syy = 6;
  // lm(y ~ x): slope 0.6, deviance 6 - 36/10 = 2.4.
  int32_t n = 2;
  std::vector<double> A = {10, 6, 6}, S = {1, 2}, W(2, 9.0), D(2);
  float tol = 0.0f;
  DSTEP(&n, A.data(), S.data(), W.data(), D.data(), &tol);
  EXPECT_EQ(W[0], 0.0);
  EXPECT_EQ(W[1], 0.0);
  EXPECT_NEAR(A[0], -0.1, 1e-15);
  EXPECT_NEAR(A[1], 0.6, 1e-15);
  EXPECT_NEAR(A[2], 2.4, 1e-15);
  EXPECT_EQ(S, (std::vector<double>{0, 2}));
  EXPECT_EQ(D, (std::vector<double>{10, 0}));
  // No status anywhere: nothing to enter.
  std::vector<double> A0 = {10, 6, 6, 1, 2, 3}, S0 = {0, 0, 0}, W0(3, 9.0), D0(3);
  n = 3;
  DSTEP(&n, A0.data(), S0.data(), W0.data(), D0.data(), &tol);
  EXPECT_EQ(W0[0], -1.0);
  EXPECT_EQ(W0[2], 0.0);
  EXPECT_EQ(A0, (std::vector<double>{10, 6, 6, 1, 2, 3}));
}

TEST(StepwiseSweep, BestCandidateFirstAndCollinearOneRefused) {
  // Correlations: x1, x2 with y 0.6 and 0.8, x3 = x2 exactly; y the
  // dependent. x3 enters first (r^2 0.64, a tie goes to the later
  // variable), then x1; x2, left with no variance of its own, stays a
  // candidate.
  const double r12 = 0.3;
  int32_t n = 4;
  std::vector<double> A = {1, r12, 1, r12, 1, 1, 0.6, 0.8, 0.8, 1};
  std::vector<double> S = {1, 1, 1, 2}, W(4), D(4);
  float tol = 0.01f;
  DSTEP(&n, A.data(), S.data(), W.data(), D.data(), &tol);
  EXPECT_EQ(S, (std::vector<double>{0, 1, 0, 2}));
  EXPECT_EQ(W[0], 1.0);  // one candidate left
  EXPECT_EQ(W[1], 0.0);
  // Residual of y after x1 and x2: 1 - b'r, b = R^-1 r.
  const double det = 1 - r12 * r12;
  const double b1 = (0.6 - r12 * 0.8) / det, b2 = (0.8 - r12 * 0.6) / det;
  EXPECT_NEAR(A[9], 1 - (b1 * 0.6 + b2 * 0.8), 1e-14);
  // ln of the pivots: 1 for x3, then 1 - r12^2 for x1.
  EXPECT_NEAR(W[2], std::log(det), 1e-14);
}

struct ScaleCase {
  float xl, xh;
  int32_t n, m;
  float start, step;
  int32_t nlab, ndec, fault;
};

TEST(AxisScale, RoundSteps) {
  const ScaleCase cases[] = {
      {0, 1, 11, 2, 0, 0.2f, 6, 1, 0},
      {5, 5, 11, 2, 0, 1, 6, 0, -1},
      {0, 100, 51, 10, 0, 20, 6, -1, 0},
      {-3.7f, 12.2f, 101, 10, -4, 2, 11, 0, 0},
  };
  for (const ScaleCase& c : cases) {
    float start = -99, step = -99;
    int32_t nlab = -99, ndec = -99, fault = -99;
    SCALE(&c.xl, &c.xh, &c.n, &c.m, &start, &step, &nlab, &ndec, &fault);
    EXPECT_EQ(fault, c.fault) << c.xl << " " << c.xh;
    EXPECT_NEAR(start, c.start, 1e-6) << c.xl << " " << c.xh;
    EXPECT_NEAR(step, c.step, 1e-6) << c.xl << " " << c.xh;
    EXPECT_EQ(nlab, c.nlab) << c.xl << " " << c.xh;
    EXPECT_EQ(ndec, c.ndec) << c.xl << " " << c.xh;
    // The axis covers the data.
    EXPECT_LE(start, c.fault == -1 ? 0.0f : c.xl);
    EXPECT_GE(start + step * (c.n - 1) / c.m, c.xh - 1e-5f);
  }
}

TEST(AxisScale, Faults) {
  const ScaleCase cases[] = {
      {2, 1, 11, 2, 0, 0, 0, 0, 1}, {0, 1, 1, 1, 0, 0, 0, 0, 6},     {0, 1, 11, 11, 0, 0, 0, 0, 4},
      {0, 1, 11, 0, 0, 0, 0, 0, 4}, {0, 1, 10001, 5, 0, 0, 0, 0, 2}, {3, 1, 1, 0, 0, 0, 0, 0, 7},
  };
  for (const ScaleCase& c : cases) {
    float start = -99, step = -99;
    int32_t nlab = -99, ndec = -99, fault = -99;
    SCALE(&c.xl, &c.xh, &c.n, &c.m, &start, &step, &nlab, &ndec, &fault);
    EXPECT_EQ(fault, c.fault) << c.xl << " " << c.xh << " " << c.n << " " << c.m;
    EXPECT_EQ(start, -99);
    EXPECT_EQ(nlab, -99);
  }
}

}  // namespace
