// Chi-square variates and the power-method set-up. Expected values come
// from an independent implementation of the same published algorithms in
// python (reference/uniform_reference.py: the generator in exact integers,
// Fleishman's three equations in b, c and d solved by Newton's method with
// Gaussian elimination, the Vale-Maurelli cubic by bisection) and from the
// closed forms named at each case.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "simulation/simulation.h"
#include "support/listing_run.h"

namespace zav {
namespace {

void seed(Run& run, double s) { FMRGI(run, 0, s); }

TEST(Chidis1, ExactVariatesFromTheFirstUniforms) {
  // python: -2 ln u1 cos^2(2 pi u2) and -2 ln u1 of the first two uniforms
  // after seeding with 123456789.
  struct Case {
    int df;
    double expected;
  } cases[] = {{1, 0.0909058551}, {2, 0.1012988727}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.df);
    test::ListingRun l;
    seed(l.run, 123456789.0);
    EXPECT_NEAR(CHIDIS1(l.run, c.df), c.expected, 5e-11);
    // Every term draws two uniforms: the stream stands at its third.
    seed(l.run, 123456789.0);
    double u[3];
    RANDU(l.run, 3, u);
    seed(l.run, 123456789.0);
    CHIDIS1(l.run, c.df);
    EXPECT_EQ(FMRGK(l.run), u[2]);
  }
}

TEST(Chidis2, WilsonHilfertyCube) {
  // df (1 - h + z sqrt h)^3, h = 2 / (9 df), by hand.
  EXPECT_NEAR(CHIDIS2(21, 0.0), 21.0 * std::pow(1.0 - 2.0 / 189.0, 3), 1e-12);
  EXPECT_NEAR(CHIDIS2(30, 1.5), 30.0 * std::pow(1.0 - 2.0 / 270.0 + 1.5 * std::sqrt(2.0 / 270.0), 3), 1e-12);
}

TEST(Genchi, ModeTwoSharesOneDrawPerModifierCode) {
  test::ListingRun l;
  seed(l.run, 55.0);
  // Variables 1 and 3 share the chi-square modifier of 4 df (code 6),
  // variable 2 has the uniform modifier (code 1, not drawn here).
  const std::int32_t codes[] = {2, 1, 6, 0, 2, 1, 1, 0, 2, 1, 6, 0};
  double deviates[3] = {0, 0, 0}, modifier[3] = {7, 7, 7};
  GENCHI(l.run, codes, deviates, modifier, 3, 2);
  EXPECT_EQ(modifier[0], modifier[2]);
  EXPECT_EQ(modifier[1], 7.0);
  EXPECT_GT(modifier[0], 0.0);
  double again[3] = {7, 7, 7};
  GENCHI(l.run, codes, deviates, again, 3, 2);
  EXPECT_NE(again[0], modifier[0]);
}

TEST(Fleishman, CoefficientsAndIntermediateCorrelation) {
  test::ListingRun l;
  l.run.SIMINF.CURREP = 1;
  // Two variables of skewness 1 and kurtosis 2 at a target of .5: python's
  // a, b, d and the root of the Vale-Maurelli equation, which is also L(2,1).
  double packed[] = {1.0, 0.5, 1.0};
  const double skew[] = {1.0, 1.0}, kurt[] = {2.0, 2.0};
  double coef[6] = {};
  DECMAT(l.run, 2, packed, skew, kurt, coef, false);
  EXPECT_EQ(l.run.NERR, 0);
  EXPECT_NEAR(coef[0], -0.14721082, 5e-9);
  EXPECT_NEAR(coef[2], 0.90475830, 5e-9);
  EXPECT_NEAR(coef[4], 0.02386092, 5e-9);
  EXPECT_EQ(coef[1], coef[0]);
  EXPECT_EQ(coef[5], coef[4]);
  EXPECT_NEAR(packed[0], 1.0, 1e-15);
  EXPECT_NEAR(packed[1], 0.5121198, 5e-8);
  EXPECT_NEAR(packed[2], std::sqrt(1.0 - 0.5121198 * 0.5121198), 5e-8);

  // Skewness 0 and kurtosis 0: the identity polynomial.
  double one[] = {1.0};
  const double zero[] = {0.0};
  double c1[3] = {9, 9, 9};
  DECMAT(l.run, 1, one, zero, zero, c1, false);
  EXPECT_EQ(c1[0], 0.0);
  EXPECT_NEAR(c1[1], 1.0, 1e-15);
  EXPECT_NEAR(c1[2], 0.0, 1e-15);
}

TEST(Fleishman, LaterReplicationsChangeNothing) {
  test::ListingRun l;
  l.run.SIMINF.CURREP = 2;
  double packed[] = {4.0};
  const double s[] = {1.0}, k[] = {2.0};
  double coef[3] = {};
  DECMAT(l.run, 1, packed, s, k, coef, false);
  EXPECT_EQ(packed[0], 4.0);
  EXPECT_EQ(coef[1], 0.0);
}

TEST(Fleishman, NormalPartIsFactoredOnly) {
  test::ListingRun l;
  l.run.SIMINF.CURREP = 1;
  // [[1, .6], [.6, 1]] = L L' with L = [[1, 0], [.6, .8]], by hand; no
  // coefficient is made.
  double packed[] = {1.0, 0.6, 1.0};
  double coef[6] = {};
  DECMAT(l.run, 2, packed, nullptr, nullptr, coef, true);
  EXPECT_DOUBLE_EQ(packed[0], 1.0);
  EXPECT_DOUBLE_EQ(packed[1], 0.6);
  EXPECT_DOUBLE_EQ(packed[2], 0.8);
  for (double c : coef) EXPECT_EQ(c, 0.0);
}

TEST(Fleishman, RefusalsNameTheReason) {
  struct Case {
    double skew, kurt, target;
    int n;
    std::vector<std::string> lines;
  } cases[] = {
      // 4 >= 0.629576 + 0.717247: outside Fleishman's region.
      {2.0,
       1.0,
       0.0,
       1,
       {"", " *** ERROR *** SIMULATION OF NONNORMAL DATA STOPS BECAUSE",
        "               SKEWNESS AND KURTOSIS ARE OUT OF RANGE:", "                   2.000000    1.000000"}},
      // Three (2, 7) variables at -.49: python's intermediate -0.6376 gives
      // the smallest eigenvalue 1 + 2 rho < 0.
      {2.0,
       7.0,
       -0.49,
       3,
       {"", " *** ERROR *** SIMULATION OF NONNORMAL DATA STOPS BECAUSE",
        "               CORRELATION MATRIX IS NOT POSITIVE DEFINITE."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.skew * 10 + c.kurt);
    test::ListingRun l;
    l.run.SIMINF.CURREP = 1;
    std::vector<double> packed;
    for (int i = 0; i < c.n; ++i)
      for (int j = 0; j <= i; ++j) packed.push_back(i == j ? 1.0 : c.target);
    std::vector<double> s(c.n, c.skew), k(c.n, c.kurt), coef(3 * c.n);
    DECMAT(l.run, c.n, packed.data(), s.data(), k.data(), coef.data(), false);
    EXPECT_EQ(l.run.NERR, 1);
    EXPECT_EQ(l.lines(), c.lines);
    if (c.n == 3) {
      EXPECT_NEAR(packed[1], -0.6376, 5e-5);
    }
  }
}

}  // namespace
}  // namespace zav
