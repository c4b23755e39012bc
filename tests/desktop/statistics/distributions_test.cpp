// The distribution functions against R's pnorm, qnorm, lgamma, pt, pbeta,
// pf and pchisq (R's values, copied; R is not needed to run the test), the
// power series of P(a, x) summed in python3 for three more chi-square
// tails, and the closed forms of the edge cases.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "statistics/statistics.h"

namespace {

struct Case {
  const char* what;
  double got;
  double want;
};

void expect_relative(const Case& c, double tolerance) {
  SCOPED_TRACE(c.what);
  if (c.want == 0.0) {
    EXPECT_EQ(c.got, 0.0);
  } else {
    EXPECT_NEAR(c.got / c.want, 1.0, tolerance) << c.got << " vs " << c.want;
  }
}

TEST(Distributions, MatchRsFunctionsToThirteenDigits) {
  const Case cases[] = {
      {"pnorm(1.96, lower = FALSE)", normal_tail(1.96, 1), 0.024997895148220428},
      {"qnorm(0.975)", normal_quantile(0.975), 1.9599639845400536},
      {"qnorm(1e-38) for p = 0", normal_quantile(0.0), -12.962359334796863},
      {"lgamma(10.5)", log_gamma(10.5), 13.940625219403763},
      {"pt(2.228, 10)", t_probability(2.228, 10), 0.97499411409144432},
      {"pt(-1.5, 7)", t_probability(-1.5, 7), 0.088649243494985014},
      {"pbeta(0.3, 2.5, 4.5)", incomplete_beta(0.3, 2.5, 4.5, 1), 0.40653901668245918},
      {"pf(3.5, 3, 17, lower = FALSE)", f_probability(3.5, 3, 17), 0.038399718153149187},
      {"pf(18, 1, 6, lower = FALSE)", f_probability(18.0, 1, 6), 0.005423950341308742},
  };
  for (const Case& c : cases) expect_relative(c, 1e-13);
  // Odd degrees of freedom halved as integers would give these instead.
  EXPECT_GT(std::fabs(t_probability(-1.5, 7) - 0.10713565597554683), 1e-3);
}

TEST(Distributions, ChiSquareWithinTheIncompleteGammaAccuracy) {
  // incomplete_gamma runs at the routine's lowest accuracy, 5e-4.
  const Case cases[] = {
      {"pchisq(3.841, 1, lower = FALSE)", chi_square_probability(3.841, 1), 0.050013683763956873},
      {"pchisq(10, 7, lower = FALSE)", chi_square_probability(10.0, 7), 0.18857346751345011},
      {"pchisq(25.5, 12, lower = FALSE)", chi_square_probability(25.5, 12), 0.012623370312314326},
      {"series, x = 0.5, df = 3", chi_square_probability(0.5, 3), 0.9188914116546758},
      {"series, x = 30, df = 25", chi_square_probability(30.0, 25), 0.22428900483440717},
      {"series, x = 2500, df = 2400", chi_square_probability(2500.0, 2400), 0.07587291154331521},
  };
  for (const Case& c : cases) expect_relative(c, 5e-4);
}

TEST(Distributions, EdgeCasesGiveTheirStatedValues) {
  EXPECT_EQ(normal_tail(0.0, 1), 0.5);
  EXPECT_EQ(normal_tail(40.0, 1), 0.0);
  EXPECT_EQ(normal_tail(9.0, 0), 1.0);
  EXPECT_EQ(normal_tail(-9.0, 1), 1.0);
  EXPECT_EQ(normal_quantile(0.5), 0.0);
  EXPECT_NEAR(normal_quantile(1.5), 12.962359334796863, 1e-12);
  EXPECT_EQ(log_gamma(1.0), 0.0);
  EXPECT_EQ(log_gamma(0.0), DBL_MAX);
  EXPECT_EQ(log_gamma(-2.0), DBL_MAX);
  EXPECT_EQ(log_gamma(NAN), DBL_MAX);
  EXPECT_EQ(t_probability(0.0, 10), 0.5);
  EXPECT_EQ(incomplete_beta(0.0, 2.0, 3.0, 1), 0.0);
  EXPECT_EQ(incomplete_beta(0.0, 2.0, 3.0, 0), 1.0);
  EXPECT_EQ(incomplete_beta(0.5, 0.0, 3.0, 1), -1.0);
  EXPECT_EQ(f_probability(0.0, 3, 10), 1.0);
  EXPECT_EQ(f_probability(2.0, 0, 10), -1.0);
  const double tiny = f_probability(1e300, 10, 10);
  EXPECT_GT(tiny, 0.0);
  EXPECT_LT(tiny, 1e-26);
  EXPECT_EQ(chi_square_probability(0.0, 5), 1.0);
  EXPECT_EQ(incomplete_gamma(-1.0, 2.0), -1.0);
}

TEST(Distributions, LargeParametersUseTheAsymptoticExpansion) {
  // Closed forms: I_0.5(a, a) = 0.5 and I_x(a, a) + I_(1-x)(a, a) = 1.
  EXPECT_NEAR(incomplete_beta(0.5, 400.0, 400.0, 1), 0.5, 1e-13);
  EXPECT_NEAR(incomplete_beta(0.3, 250.0, 250.0, 1) + incomplete_beta(0.7, 250.0, 250.0, 1), 1.0, 1e-13);
}

}  // namespace
