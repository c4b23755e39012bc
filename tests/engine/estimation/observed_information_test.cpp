// The observed information: the numerical Hessian of the fit function in
// place of the expected information, checked on a model linear in its
// parameters where both have a closed form.
#include <cfloat>

#include "estimation_fixture.h"

namespace zav::test {
namespace {

// V1 = E1, V2 = E2, V3 = E3 with the E variances and covariances free:
// Sigma = Phi, so the ML estimates are S and the expected information
// gives var(s_ij) = (s_ii s_jj + s_ij^2) / (n - 1). The observed
// information differentiates log|Sigma| + tr(S Sigma^-1), the function the
// estimates minimise; for Sigma linear in the parameters its Hessian is
// 2 tr(S W Sa W Sb W) - tr(W Sa W Sb), which at Sigma = S is the expected
// information, so both give the same standard errors.
struct SaturatedCase {
  std::unique_ptr<PhaseFixture> fx;
  std::vector<double> S;
  int n = 0;
};

void saturated_case(SaturatedCase& c, int se_option) {
  GroupModel m(3, 0, 0, 0, 3, 0);
  std::vector<std::string> names;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= i; ++j) {
      m.phi(i, j, i == j ? 1.0 : 0.0);
      names.push_back(var_name(i == j ? "variance E" : "covariance E", i) + var_name(" E", j));
    }
  for (int v = 1; v <= 3; ++v) m.gamma(v, v, 1.0, false);
  c.S = raw_covariance("hs9.dat", {1, 2, 3}, c.n);
  c.fx = std::make_unique<PhaseFixture>(m, names);
  c.fx->prepare(c.S, c.n);
  c.fx->start_values();
  c.fx->run.SPECIFICATIONS.ISEOPT = se_option;
  c.fx->run_methods(3, 3, 1);
}

TEST(ObservedInformation, SaturatedLinearModelGivesTheExpectedStandardErrors) {
  for (const int option : {1, 2}) {
    SCOPED_TRACE(option);
    SaturatedCase c;
    saturated_case(c, option);
    PhaseFixture& fx = *c.fx;
    EXPECT_EQ(fx.run.NERR, 0);
    const double n = c.n;
    ASSERT_EQ(n, 301.0);
    const auto se = fx.standard_errors();
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= i; ++j) {
        const int k = fx.find(i == j ? "variance" : "covariance", var_name("E", i), var_name("E", j));
        ASSERT_GT(k, 0);
        const double sij = c.S[i * (i - 1) / 2 + j - 1], sii = c.S[i * (i + 1) / 2 - 1],
                     sjj = c.S[j * (j + 1) / 2 - 1];
        EXPECT_NEAR(fx.estimate(k), sij, 1e-6);
        const double expected = std::sqrt((sii * sjj + sij * sij) / (n - 1.0));
        EXPECT_NEAR(se[k - 1], expected, 1e-6 * expected) << i << "," << j;
      }
    // Sigma linear in the parameters: the numerical Hessian is symmetric up
    // to rounding; without the observed information it stays unset.
    if (option == 2) {
      EXPECT_GE(fx.run.ObservedAsymmetry, 0.0f);
      EXPECT_LE(fx.run.ObservedAsymmetry, 1.0e-10f);
    } else {
      EXPECT_EQ(fx.run.ObservedAsymmetry, -9.0f);
    }
  }
}

// The first stage's step: 1e-4 below |x| = 1, 1e-4 |x| above, rounded to
// the spacing of numbers near x so that the stepped point is exact.
TEST(ObservedInformation, StepOfACoordinate) {
  struct Case {
    double x, h;
  };
  for (const Case& c :
       {Case{0.0, 1e-4}, Case{0.5, 1e-4}, Case{-0.99, 1e-4}, Case{100.0, 0.01}, Case{-250.0, 0.025}}) {
    SCOPED_TRACE(c.x);
    const double h = observed_step(c.x);
    EXPECT_NEAR(h, c.h, 64 * DBL_EPSILON * std::max(1.0, std::fabs(c.x)));
    EXPECT_EQ((c.x + h) - c.x, h);
    EXPECT_EQ(c.x - (c.x - h), h);
  }
}

}  // namespace
}  // namespace zav::test
