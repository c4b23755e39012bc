// Closed-form independence chi-squares and GFI. CFA4 expected values from
// R 4.2: 199 * (sum(log(diag(S))) - log(det(S))) = 195.5440757 and, with
// W = solve(S), d = solve(W * W, diag(W)), R = diag(d) - S,
// 199 * 0.5 * tr(R W R W) = 88.32817826; GFI at the R estimates
// 1 - tr((P - I)^2) / tr(P^2), P = solve(Sigma) S: 0.9026998829; for hs9 at
// the reference estimates GFI 0.9433320433, RMR 0.08245831733, SRMR
// 0.06520507932 (the reference file's srmr).
#include "robust/independence_chisquare.h"

#include <gtest/gtest.h>

#include "robust/gfi.h"
#include "robust_fixture.h"

namespace zav {
namespace {

using testing::pk;

void four_variables(Run& run) { testing::one_factor_group(run, 4); }

TEST(IndependenceChiSquare, ClosedFormsByFamily) {
  struct Case {
    int family;
    double chi;
  };
  const Case cases[] = {{3, 195.5440757}, {1, 195.5440757}, {2, 88.32817826}};
  for (const Case& c : cases) {
    zav::Run run;
    four_variables(run);
    auto S = testing::cfa4_S();
    auto W = S;
    const double lnS = testing::invert(run, W, 4);
    std::vector<double> R(10, 0.0);
    const float history[3] = {0.5f, 0.2147074f, 42.7f};
    FITED(run, R.data(), S.data(), W.data(), lnS, {1.0, 0.0, 0}, {history, 2}, c.family, 0.0, 200);
    EXPECT_NEAR(run.ModelStatistics.S(1), c.chi, 1e-5) << c.family;
    // Family 1 takes history entry k + 1 as it is; the others (N - 1) x entry k.
    EXPECT_NEAR(run.ModelStatistics.S(2), c.family == 1 ? 42.7 : 199.0 * 0.2147074, 1e-4) << c.family;
  }
}

TEST(IndependenceChiSquare, DiagonalMatrixFitsTheIndependenceModel) {
  for (int family : {1, 2, 3}) {
    zav::Run run;
    four_variables(run);
    std::vector<double> S(10, 0.0);
    const double v[4] = {2.0, 1.0, 0.5, 3.0};
    for (int i = 1; i <= 4; ++i) S[pk(i, i)] = v[i - 1];
    auto W = S;
    const double lnS = testing::invert(run, W, 4);
    std::vector<double> R(10, 0.0);
    FITED(run, R.data(), S.data(), W.data(), lnS, {1.0, 0.0, 0}, {nullptr, 1}, family, 0.0, 200);
    EXPECT_NEAR(run.ModelStatistics.S(1), 0.0, 1e-10) << family;
  }
}

TEST(IndependenceChiSquare, AglsDiagonalGivesZero) {
  zav::Run run;
  // S = diag(2, 3): s = (2, 0, 3); V = identity (held with reversed sign).
  const double s[3] = {2.0, 0.0, 3.0};
  std::vector<double> V(6, 0.0);
  for (int k = 1; k <= 3; ++k) V[pk(k, k)] = -1.0;
  double base = 0.0, chi = -1.0;
  ADFFIT(run, V.data(), s, 2, 100, base, chi);
  EXPECT_NEAR(base, 13.0, 1e-12);  // s's = 4 + 9
  EXPECT_NEAR(chi, 0.0, 1e-12);
}

TEST(Gfi, PerfectFitGivesOneInEveryFamily) {
  for (int family : {1, 2, 3, 4}) {
    zav::Run run;
    four_variables(run);
    auto S = testing::cfa4_S();
    std::vector<double> R(10, 0.0);
    double lnS = 0.0, F = -1.0;
    bool singular = true;
    CGFI(run, family, {R.data(), S.data(), nullptr, nullptr}, 4, lnS, F, false, singular, {});
    EXPECT_FALSE(singular);
    EXPECT_NEAR(run.ModelStatistics.S(3), 1.0, 1e-12) << family;
    EXPECT_EQ(run.ModelStatistics.S(10), 0.0);
  }
}

TEST(Gfi, MaximumLikelihoodAtTheEstimates) {
  struct Case {
    const char* name;
    std::vector<double> S, Sigma;
    int p;
    double gfi, rmr_sum_root, srmr_sum_root;
  };
  const Case cases[] = {
      {"cfa4", testing::cfa4_S(), testing::cfa4_Sigma(), 4, 0.9026998829, 0.1029599898, 0.1029599898},
      {"hs9", testing::hs9_S(), testing::hs9_Sigma(), 9, 0.9433320433, 0.08245831733, 0.06520507932},
  };
  for (const Case& c : cases) {
    zav::Run run;
    testing::one_factor_group(run, c.p);
    const int m = c.p * (c.p + 1) / 2;
    std::vector<double> R(m);
    for (int k = 0; k < m; ++k) R[k] = c.Sigma[k] - c.S[k];
    const auto R0 = R;
    double lnS = 0.0, F = 0.0;
    bool singular = false;
    CGFI(run, 3, {R.data(), c.S.data(), nullptr, nullptr}, c.p, lnS, F, false, singular,
         [](int, const double*, const double*, double, double) { return 7.0; });
    EXPECT_NEAR(run.ModelStatistics.S(3), c.gfi, 1e-5) << c.name;
    EXPECT_NEAR(std::sqrt(run.ModelStatistics.S(10) / m), c.rmr_sum_root, 1e-5) << c.name;
    EXPECT_NEAR(std::sqrt(run.ModelStatistics.S(11) / m), c.srmr_sum_root, 1e-5) << c.name;
    EXPECT_EQ(R, R0);  // restored
    EXPECT_EQ(F, 7.0);
  }
}

TEST(Gfi, ZeroVarianceAddsToRmrButNotToSrmr) {
  zav::Run run;
  testing::one_factor_group(run, 2);
  const double S[3] = {1.0, 0.0, 0.0};
  double R[3] = {0.0, 0.5, 0.0};
  double lnS = 0, F = 0;
  bool singular = false;
  CGFI(run, 1, {R, S, nullptr, nullptr}, 2, lnS, F, false, singular, {});
  EXPECT_EQ(run.ModelStatistics.S(10), 0.25);
  EXPECT_EQ(run.ModelStatistics.S(11), 0.0);
}

TEST(IndependenceTrace, OnlyGlsAddsAndBadWeightsAreSkipped) {
  zav::Run run;
  testing::one_factor_group(run, 2);
  run.BWVARS.NCASES = 3;
  const double S[3] = {1.0, 0.5, 2.0};
  // Cases in rows, weights in column 3: the third case has weight 0.
  const double X[9] = {1.0, -1.0, 5.0, 0.5, 0.0, 7.0, 1.0, 1.0, 0.0};
  const double means[2] = {0.0, 0.25};
  ROBNUL(run, S, 2, false, {1.0, 0.0, 0}, nullptr, 3, {X, 3, 3, 3}, means);
  EXPECT_EQ(run.IndependenceTrace, 0.0);
  ROBNUL(run, S, 2, false, {1.0, 0.0, 0}, nullptr, 2, {X, 3, 3, 3}, means);
  // Hand computation for the two used cases (N = 3): delta_ij =
  // (z_i z_j - (2/3) s_ij)/sqrt(3), A = sum c_ij delta^2/(s_ii s_jj),
  // beta_i = delta_ii/(2 s_ii^2), trace term A - 2 sum (beta_i s_ii)^2.
  double expected = 0.0;
  const double z[2][2] = {{1.0, 0.25}, {-1.0, -0.25}};
  for (const auto& c : z) {
    const double d11 = (c[0] * c[0] - 2.0 / 3.0 * 1.0) / std::sqrt(3.0);
    const double d21 = (c[1] * c[0] - 2.0 / 3.0 * 0.5) / std::sqrt(3.0);
    const double d22 = (c[1] * c[1] - 2.0 / 3.0 * 2.0) / std::sqrt(3.0);
    const double A = 0.5 * d11 * d11 / 1.0 + d21 * d21 / 2.0 + 0.5 * d22 * d22 / 4.0;
    const double b1 = 0.5 * d11 / 1.0, b2 = 0.5 * d22 / 4.0;
    expected += A - 2.0 * (b1 * 1.0) * (b1 * 1.0) - 2.0 * (b2 * 2.0) * (b2 * 2.0);
  }
  EXPECT_NEAR(run.IndependenceTrace, expected, 1e-12);
}

}  // namespace
}  // namespace zav
