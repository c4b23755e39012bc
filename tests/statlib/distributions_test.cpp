// The distribution functions against R's base distribution functions (the
// R call beside each value) and closed forms; distributions_reference.py
// recomputes the chi-square tails that R is not quoted for.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "zavstat.h"

namespace {

double gcdfi(double p) { return GCDFI(&p); }
float fcdf(float f, int32_t m, int32_t n) { return FCDF(&f, &m, &n); }
double ftail(double f, int32_t m, int32_t n) { return FTAIL(&f, &m, &n); }
double sa01ad(double x, int32_t n) {
  double q = -7.0;
  SA01AD(&x, &n, &q);
  return q;
}
float xstdf(float t, int32_t n) { return XSTDF(&t, &n); }

const double NaN = std::numeric_limits<double>::quiet_NaN();

TEST(Distributions, InverseNormal) {
  EXPECT_EQ(gcdfi(0.5), 0.0);
  EXPECT_EQ(gcdfi(0.0), -1.0e20);
  EXPECT_EQ(gcdfi(-0.25), -1.0e20);
  EXPECT_EQ(gcdfi(1.0), 1.0e20);
  EXPECT_NEAR(gcdfi(0.975), 1.959963984540054, 1e-7);   // qnorm(0.975)
  EXPECT_NEAR(gcdfi(0.025), -1.959963984540054, 1e-7);  // qnorm(0.025)
  EXPECT_NEAR(gcdfi(1e-10), -6.361340902404056, 1e-6);  // qnorm(1e-10)
  EXPECT_NEAR(gcdfi(0.8), 0.8416212335729143, 1e-7);    // qnorm(0.8)
}

TEST(Distributions, FDistributionFunction) {
  EXPECT_EQ(fcdf(0.0f, 3, 4), 0.0f);
  EXPECT_EQ(fcdf(-1.0f, 3, 4), 0.0f);
  EXPECT_EQ(fcdf(1.0f, 0, 4), -1.0f);
  EXPECT_EQ(fcdf(1.0f, 3, -2), -1.0f);
  EXPECT_EQ(fcdf(3.0e8f, 1, 1), 1.0f);  // beyond the quantile table
  EXPECT_NEAR(fcdf(1.0f, 1, 1), 0.5f, 1e-6);
  EXPECT_NEAR(fcdf(1.0f, 2, 2), 0.5f, 1e-6);
  struct Case {
    float f;
    int32_t m, n;
    double r;
  } cases[] = {
      {2.5f, 3, 20, 0.911156248},  // pf(2.5, 3, 20)
      {3.0f, 5, 7, 0.907753439},   // pf(3, 5, 7)
  };
  for (const Case& c : cases) EXPECT_NEAR(fcdf(c.f, c.m, c.n), c.r, 1e-6) << c.f << " " << c.m << " " << c.n;
  // Closed forms: F(1, 1) = 2/pi atan(sqrt f); F(2, n) = 1 - (1 + 2f/n)^(-n/2);
  // F(m, 2) = x^(m/2), x = m f/(2 + m f).
  const double pi = std::acos(-1.0);
  for (float f : {0.05f, 0.7f, 4.0f, 90.0f}) {
    EXPECT_NEAR(fcdf(f, 1, 1), 2 / pi * std::atan(std::sqrt(double(f))), 1e-6) << f;
    for (int32_t n : {1, 3, 8, 125, 400})
      EXPECT_NEAR(fcdf(f, 2, n), 1 - std::pow(1 + 2.0 * f / n, -n / 2.0), 1e-6) << f << " " << n;
    for (int32_t m : {1, 5, 12}) {
      const double x = m * double(f) / (2 + m * double(f));
      EXPECT_NEAR(fcdf(f, m, 2), std::pow(x, m / 2.0), 1e-6) << f << " " << m;
    }
  }
}

TEST(Distributions, FUpperTail) {
  EXPECT_EQ(ftail(0.0, 3, 20), 1.0);
  EXPECT_EQ(ftail(1.0, 0, 20), -1.0);
  EXPECT_EQ(ftail(NaN, 3, 20), -1.0);
  // pf(2.5, 3, 20, lower.tail = FALSE)
  EXPECT_NEAR(ftail(2.5, 3, 20), 0.0888437519376893, 1e-10 * 0.0888437519376893);
  // pf(3, 5, 7, lower.tail = FALSE)
  EXPECT_NEAR(ftail(3.0, 5, 7), 1.0 - 0.907753439, 1e-8);
  // Below the floor 8.76e-27 the tail is the series' leading term
  // x^a y^b/(a B(a, b)) = 6 x^5 y^2 (x = 10/(10 + 4F), y = 1 - x), and that
  // below e^-60 becomes 8.76e-27/(-59 - ln term). pf(651000, 4, 10,
  // lower.tail = FALSE) = 5.01e-27 (6 x^5 (1 - x) + x^6).
  const double tail = ftail(651000.0, 4, 10);
  const double x = 10.0 / (10.0 + 4.0 * 651000.0);
  const double lead = 6.0 * std::pow(x, 5) * std::pow(1.0 - x, 2);
  EXPECT_LT(tail, 8.76e-27);
  EXPECT_NEAR(tail, 8.76e-27 / (-59.0 - std::log(lead)), 1e-9 * tail);
}

TEST(Distributions, ChiSquareUpperTail) {
  EXPECT_EQ(sa01ad(1.0, 0), 2.0);
  EXPECT_EQ(sa01ad(-1.0, 3), 2.0);
  EXPECT_EQ(sa01ad(NaN, 3), 2.0);
  EXPECT_EQ(sa01ad(0.0, 4), 1.0);
  EXPECT_NEAR(sa01ad(3.841459, 1), 0.0499999946532, 2e-7);      // pchisq(3.841459, 1, lower.tail = FALSE)
  EXPECT_NEAR(sa01ad(2.0, 10), 0.996340153173, 1e-9);           // pchisq(2, 10, lower.tail = FALSE)
  EXPECT_NEAR(sa01ad(500000.0, 500000), 0.499734038474, 1e-8);  // pchisq(500000, 500000, lower.tail = FALSE)
  EXPECT_NEAR(sa01ad(0.998 * 500000, 500000), 0.8413, 2e-3);
  EXPECT_EQ(sa01ad(0.9 * 500000, 500000), 1.0);
  for (double x : {0.5, 3.0, 17.0, 60.0}) EXPECT_NEAR(sa01ad(x, 2), std::exp(-x / 2), 1e-12) << x;
  // Every branch against distributions_reference.py (exact finite series).
  struct Case {
    double x;
    int32_t n;
    double q;
  } cases[] = {
#include "distributions_reference.inc"
  };
  // Odd n goes through the approximated erfc (absolute error below 1.5e-7).
  for (const Case& c : cases)
    EXPECT_NEAR(sa01ad(c.x, c.n), c.q, c.n % 2 == 1 ? 2e-7 : 1e-9 + 1e-9 * c.q) << c.x << " " << c.n;
}

TEST(Distributions, StudentT) {
  EXPECT_NEAR(xstdf(2.228f, 10), 0.974994114, 1e-6);       // pt(2.228, 10)
  EXPECT_NEAR(xstdf(-2.228f, 10), 1 - 0.974994114, 1e-6);  // pt(-2.228, 10)
  // Closed forms: t(1) = 1/2 + atan(t)/pi, t(2) = 1/2 + t/(2 sqrt(2 + t^2)).
  const double pi = std::acos(-1.0);
  for (float t : {-7.5f, -1.5f, 0.3f, 2.0f, 40.0f}) {
    EXPECT_NEAR(xstdf(t, 1), 0.5 + std::atan(double(t)) / pi, 1e-6) << t;
    EXPECT_NEAR(xstdf(t, 2), 0.5 + t / (2 * std::sqrt(2 + double(t) * t)), 1e-6) << t;
  }
  for (int32_t n : {1, 2, 5, 100}) EXPECT_EQ(xstdf(0.0f, n), 0.5f) << n;
  EXPECT_EQ(xstdf(1.0f, 0), 0.0f);
  EXPECT_EQ(xstdf(-1.0f, 0), -0.5f);
  EXPECT_EQ(xstdf(std::numeric_limits<float>::quiet_NaN(), 5), 0.0f);
}

}  // namespace
