// Implied moments: hand-computed matrices of small models, the
// correlation-structure rule, and the ML discrepancy at the estimates of two
// reference cases (values from an independent SEM program).
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "model/code_matrices.h"
#include "model_fixture.h"
#include "numerics/numerics.h"

namespace zav {
namespace {

using test::packed_at;

TEST(ImpliedMoments, OneFactorModel) {
  test::ListingRun lr;
  // V1..V3 = lambda F1 + E; independent F1 (1), E1..E3 (2..4).
  test::GroupModel g(3, 0, 0, 1, 3, 0);
  const double lambda[3] = {1.0, 0.8, 0.6}, psi[3] = {0.5, 0.4, 0.3};
  g.phi(1, 1, 2.0);
  for (int i = 1; i <= 3; ++i)
    g.gamma(i, 1, lambda[i - 1]).gamma(i, 1 + i, 1.0, false).phi(1 + i, 1 + i, psi[i - 1]);
  test::CurrentGroup cg(lr.run, g);
  cg.binv.assign(cg.binv.size(), -5.0);
  const std::vector<double> s = cg.sigma();
  const std::vector<double> expected = {2.5, 1.6, 1.68, 1.2, 0.96, 1.02};
  ASSERT_EQ(s.size(), expected.size());
  for (std::size_t k = 0; k < s.size(); ++k) EXPECT_NEAR(s[k], expected[k], 1e-15) << k;
  EXPECT_EQ(cg.binv[0], -5.0);  // no off-diagonal Beta: (I - B)^-1 is not formed

  // With the factors: V1..V3 and F1; the cross block is lambda phi.
  const std::vector<double> f = cg.sigma(1);
  ASSERT_EQ(f.size(), 10u);
  EXPECT_NEAR(packed_at(f, 4, 1), 2.0, 1e-15);
  EXPECT_NEAR(packed_at(f, 4, 3), 1.2, 1e-15);
  EXPECT_EQ(packed_at(f, 4, 4), 2.0);
  EXPECT_NEAR(packed_at(f, 3, 3), 1.02, 1e-15);
}

TEST(ImpliedMoments, PathBetweenDependentVariables) {
  test::ListingRun lr;
  // V1 = F1 + E1, V2 = b V1 + E2; independent F1, E1, E2.
  test::GroupModel g(2, 0, 0, 1, 2, 0);
  const double b = 0.5;
  g.phi(1, 1, 2.0).phi(2, 2, 0.5).phi(3, 3, 0.3);
  g.gamma(1, 1, 1.0, false).gamma(1, 2, 1.0, false).gamma(2, 3, 1.0, false);
  g.beta(2, 1, b);
  EXPECT_EQ(g.betr[0], -b);
  test::CurrentGroup cg(lr.run, g);
  const std::vector<double> s = cg.sigma();
  EXPECT_NEAR(cg.binv[1], b, 1e-15);  // BINV(2,1): the total effect of V1 on V2
  EXPECT_EQ(cg.binv[2], 0.0);
  EXPECT_EQ(cg.binv[0], 1.0);
  EXPECT_NEAR(s[0], 2.5, 1e-15);
  EXPECT_NEAR(s[1], 1.25, 1e-15);
  EXPECT_NEAR(s[2], 0.925, 1e-15);
  // CNU = A': A(2, F1) = b, A(2, E1) = b, A(2, E2) = 1.
  EXPECT_NEAR(cg.cnu[3 + 0], b, 1e-15);
  EXPECT_NEAR(cg.cnu[3 + 1], b, 1e-15);
  EXPECT_NEAR(cg.cnu[3 + 2], 1.0, 1e-15);
}

TEST(ImpliedMoments, TinyInverseElementsBecomeZero) {
  test::ListingRun lr;
  // V2 = 1e-6 V1 + E2, V3 = 5e-7 V2 + E3: (I - B)^-1 (3,1) = 5e-13.
  test::GroupModel g(3, 0, 0, 0, 3, 0);
  for (int i = 1; i <= 3; ++i) g.gamma(i, i, 1.0, false).phi(i, i, 1.0);
  g.beta(2, 1, 1e-6).beta(3, 2, 5e-7);
  test::CurrentGroup cg(lr.run, g);
  cg.sigma();
  EXPECT_EQ(cg.binv[2], 0.0);
  EXPECT_NEAR(cg.binv[1], 1e-6, 1e-21);
  EXPECT_NEAR(cg.binv[5], 5e-7, 1e-21);
}

TEST(ImpliedMoments, TotalEffectsWithoutBetaOnlyOnRequest) {
  test::ListingRun lr;
  test::GroupModel g(2, 0, 0, 1, 2, 0);
  g.gamma(1, 1, 0.3).gamma(2, 1, 0.7).gamma(1, 2, 1.0, false).gamma(2, 3, 1.0, false);
  test::CurrentGroup cg(lr.run, g);
  std::vector<double> gamr = g.gamr, fixed = cg.fixed;
  cg.cnu.assign(cg.cnu.size(), 4.0);
  NU(lr.run, cg.cnu.data(), cg.binv.data(),
     GammaValues{g.isg.data(), gamr.data(), fixed.data(), cg.ngc.data(), cg.lpgc.data()},
     BetaValues{g.isb.data(), fixed.data(), fixed.data()}, cg.iwork.data(), 3);
  EXPECT_EQ(cg.cnu[0], 4.0);
  NU(lr.run, cg.cnu.data(), cg.binv.data(),
     GammaValues{g.isg.data(), gamr.data(), fixed.data(), cg.ngc.data(), cg.lpgc.data()},
     BetaValues{g.isb.data(), fixed.data(), fixed.data()}, cg.iwork.data(), -9);
  // CNU (N x M) = Gamma'.
  EXPECT_EQ(std::vector<double>(cg.cnu.begin(), cg.cnu.begin() + 6),
            (std::vector<double>{0.3, 1.0, 0.0, 0.7, 0.0, 1.0}));
}

TEST(ImpliedMoments, MeanStructureRowOfV999) {
  test::ListingRun lr;
  // V_i = a_i V999 + lambda_i F1 + E_i; independent V999 (1), F1 (2), E1..E3.
  test::GroupModel g(3, 0, 1, 1, 3, 0);
  const double a[3] = {10.0, 20.0, 30.0}, lambda[3] = {1.0, 0.5, 2.0}, kappa = 1.5;
  g.phi(1, 1, 1.0, false).phi(2, 1, kappa).phi(2, 2, 2.0);
  for (int i = 1; i <= 3; ++i)
    g.gamma(i, 1, a[i - 1]).gamma(i, 2, lambda[i - 1]).gamma(i, 2 + i, 1.0, false).phi(2 + i, 2 + i, 0.4);
  test::CurrentGroup cg(lr.run, g);
  const std::vector<double> s = cg.sigma();
  ASSERT_EQ(s.size(), 10u);
  for (int i = 1; i <= 3; ++i) EXPECT_NEAR(packed_at(s, 4, i), a[i - 1] + lambda[i - 1] * kappa, 1e-13) << i;
  EXPECT_EQ(packed_at(s, 4, 4), 1.0);
}

// V1 = l1 F + g1 E1, V2 = l2 F + g2 E2 with E1, E2 correlated.
struct CorrelatedErrors {
  test::ListingRun lr;
  test::GroupModel g{2, 0, 0, 1, 2, 0};
  CorrelatedErrors(bool free_coefficients) {
    g.phi(1, 1, 1.0, false);
    g.gamma(1, 1, 0.6).gamma(2, 1, 0.8);
    if (free_coefficients) {
      g.gamma(1, 2, 0.11).gamma(2, 3, 0.22);
      g.phi(2, 2, 1.0, false).phi(3, 3, 1.0, false);
    } else {
      g.gamma(1, 2, 1.0, false).gamma(2, 3, 1.0, false);
      g.phi(2, 2, 0.5).phi(3, 3, 0.5);
    }
    g.phi(3, 2, 0.3);
  }
};

TEST(CorrelationStructure, SolvedCorrelatedCoefficients) {
  CorrelatedErrors t(true);
  test::CurrentGroup cg(t.lr.run, t.g);
  const std::vector<double> s = cg.sigma(0, true, 4);
  // g1 = sqrt(1 - 0.36), g2 = sqrt(1 - 0.64); both are free Gamma values.
  EXPECT_NEAR(t.g.gamr[2], 0.8, 1e-15);
  EXPECT_NEAR(t.g.gamr[3], 0.6, 1e-15);
  EXPECT_EQ(s[0], 1.0);
  EXPECT_EQ(s[2], 1.0);
  EXPECT_NEAR(s[1], 0.6 * 0.8 * 1.0 + 0.8 * 0.6 * 0.3, 1e-15);
  EXPECT_EQ(cg.iwork[0], -3);
  EXPECT_EQ(cg.iwork[1], -4);
}

TEST(CorrelationStructure, SolvedVariancesUnderFixedCoefficients) {
  CorrelatedErrors t(false);
  test::CurrentGroup cg(t.lr.run, t.g);
  const std::vector<double> s = cg.sigma(0, true, 4);
  // phi(E1) = 1 - 0.36, phi(E2) = 1 - 0.64 (free Phi values 2 and 3).
  EXPECT_NEAR(t.g.phir[0], 0.64, 1e-15);
  EXPECT_NEAR(t.g.phir[1], 0.36, 1e-15);
  EXPECT_NEAR(s[1], 0.48 + 0.3, 1e-15);
  EXPECT_EQ(s[0], 1.0);
  EXPECT_EQ(s[2], 1.0);
}

TEST(CorrelationStructure, FixedCoefficientOtherThanOneAndOverExplainedV) {
  test::ListingRun lr;
  // V1 = 0.6 F + 2 E1 (variance free); V2 = 1.2 F + g E2 (g free, var 1):
  // V2's explained variance exceeds 1, g stays 0. Ridge: t = 1.2.
  lr.run.SPECIFICATIONS.SmoothingMode = 2;
  lr.run.SPECIFICATIONS.RidgeConstant = 0.2;
  test::GroupModel g(2, 0, 0, 1, 2, 0);
  g.phi(1, 1, 1.0, false).phi(2, 2, 0.9).phi(3, 3, 1.0, false);
  g.gamma(1, 1, 0.6).gamma(2, 1, 1.2).gamma(1, 2, 2.0, false).gamma(2, 3, 0.5);
  test::CurrentGroup cg(lr.run, g);
  const std::vector<double> s = cg.sigma(0, true, 1);
  EXPECT_NEAR(g.phir[0], (1.2 - 0.36) / 4.0, 1e-15);
  EXPECT_EQ(g.gamr[2], 0.0);
  EXPECT_NEAR(s[0], 1.2, 1e-15);
  EXPECT_NEAR(s[2], 1.2, 1e-15);
}

TEST(CorrelationStructure, ErrorThroughASingleFactor) {
  test::ListingRun lr;
  // V1 = 0.5 F2 (no E); F2 = 0.6 F1 + D2; V2 = 0.8 F1 + E2. Dependent V1, V2,
  // F2; independent F1 (1), E2 (2), D2 (3).
  test::GroupModel g(2, 1, 0, 1, 1, 1);
  g.phi(1, 1, 1.0, false).phi(2, 2, 0.4).phi(3, 3, 7.0);
  g.beta(1, 3, 0.5);
  g.gamma(3, 1, 0.6).gamma(3, 3, 1.0, false).gamma(2, 1, 0.8, false).gamma(2, 2, 1.0, false);
  test::CurrentGroup cg(lr.run, g);
  const std::vector<double> s = cg.sigma(1, true, 2);
  // var(V1) = 0.25 (0.36 + phi(D2)) = 1: phi(D2) = 0.91 / 0.25.
  EXPECT_NEAR(g.phir[1], 3.64, 1e-14);
  EXPECT_EQ(s[0], 1.0);
  EXPECT_NEAR(g.phir[0], 0.36, 1e-15);  // V2's error variance: 1 - 0.64
  EXPECT_EQ(s[2], 1.0);
  // The factor block is formed with the solved variance: var(F2) = 4.
  EXPECT_NEAR(packed_at(s, 3, 3), 4.0, 1e-14);
  EXPECT_NEAR(packed_at(s, 3, 1), 2.0, 1e-14);
  EXPECT_NEAR(packed_at(s, 2, 1), 0.5 * 0.6 * 0.8, 1e-15);
  EXPECT_NEAR(packed_at(s, 3, 2), 0.8 * 0.6, 1e-15);
}

// ---- Reference cases: F_ML at the published estimates ----

std::string reference(const std::string& name) {
  return std::string(ZAV_TEST_SOURCE_DIR) + "/../../data/reference/" + name;
}

struct Estimate {
  std::string kind, first, second;
  double value;
};

std::vector<Estimate> read_estimates(const std::string& name) {
  std::ifstream in(reference(name));
  std::vector<Estimate> out;
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::stringstream ss(line);
    std::string group, kind, first, second, value;
    std::getline(ss, group, ',');
    std::getline(ss, kind, ',');
    std::getline(ss, first, ',');
    std::getline(ss, second, ',');
    std::getline(ss, value, ',');
    out.push_back({kind, first, second, std::stod(value)});
  }
  return out;
}

double fit_value(const std::string& name, const std::string& measure) {
  std::ifstream in(reference(name));
  for (std::string line; std::getline(in, line);)
    if (line.rfind(measure + ",", 0) == 0) return std::stod(line.substr(measure.size() + 1));
  ADD_FAILURE() << measure << " not in " << name;
  return 0.0;
}

// F = ln|Sigma| + tr(S Sigma^-1) - ln|S| - p through the engine's routines.
double ml_discrepancy(Run& run, std::vector<double> sigma, const std::vector<double>& s, int p) {
  std::vector<double> work(sigma.size());
  double det = 0, logdet_sigma = 0, logdet_s = 0;
  int info = 0;
  DPPDET(run, sigma.data(), p, "SIGMA   ", work.data(), det, logdet_sigma, info);
  EXPECT_EQ(info, 0);
  DPPDET(run, s.data(), p, "SAMPLCOV", work.data(), det, logdet_s, info);
  EXPECT_EQ(info, 0);
  std::vector<int> ipv(p);
  std::vector<double> w(p), d(p);
  double ld = 0;
  int code = 0;
  INVSYM(run, p, sigma.data(), {ipv.data(), w.data(), d.data()}, 1.0e-6f, -1, "SIGMA   ", ld, det, code);
  EXPECT_EQ(code, 0);
  return logdet_sigma + TRACE(s.data(), sigma.data(), p) - logdet_s - p;
}

TEST(ReferenceCases, ThreeFactorModelOfNineTests) {
  test::ListingRun lr;
  // V1..V9 on F1..F3 (3 each); independent F1..F3 (1..3), E1..E9 (4..12).
  test::GroupModel g(9, 0, 0, 3, 9, 0);
  auto ind = [](const std::string& v) {
    return v[0] == 'F' ? std::stoi(v.substr(1)) : 3 + std::stoi(v.substr(1));
  };
  for (int f = 1; f <= 3; ++f) g.phi(f, f, 1.0, false);
  for (int i = 1; i <= 9; ++i) g.gamma(i, 3 + i, 1.0, false);
  for (const Estimate& e : read_estimates("hs9_cfa_ml.estimates.csv")) {
    if (e.kind == "path")
      g.gamma(std::stoi(e.first.substr(1)), ind(e.second), e.value);
    else
      g.phi(ind(e.first), ind(e.second), e.value);
  }
  test::CurrentGroup cg(lr.run, g);
  ASSERT_EQ(lr.run.BWVARS.NFREE, 21);
  const std::vector<double> sigma = cg.sigma();

  std::ifstream in(reference("hs9.cov"));
  std::vector<double> full(81);
  for (double& v : full) in >> v;
  ASSERT_TRUE(in);
  std::vector<double> s;
  for (int i = 1; i <= 9; ++i)
    for (int j = 1; j <= i; ++j) s.push_back(full[(i - 1) * 9 + (j - 1)]);
  const double f = ml_discrepancy(lr.run, sigma, s, 9);
  const double chisq = fit_value("hs9_cfa_ml.fit.csv", "chisq");
  EXPECT_NEAR(300.0 * f, chisq, 1e-6 * chisq);
}

TEST(ReferenceCases, PoliticalDemocracyWithBetaPaths) {
  test::ListingRun lr;
  // Dependent V1..V11 (1..11), F2 (12), F3 (13); independent F1 (1),
  // E1..E11 (2..12), D2 (13), D3 (14).
  test::GroupModel g(11, 2, 0, 1, 11, 2);
  auto dep = [](const std::string& v) { return v == "F2" ? 12 : v == "F3" ? 13 : std::stoi(v.substr(1)); };
  auto ind = [](const std::string& v) {
    if (v == "F1") return 1;
    if (v[0] == 'E') return 1 + std::stoi(v.substr(1));
    return v == "D2" ? 13 : 14;
  };
  g.beta(1, 12, 1.0, false).beta(5, 13, 1.0, false).gamma(9, 1, 1.0, false);
  for (int i = 1; i <= 11; ++i) g.gamma(i, 1 + i, 1.0, false);
  g.gamma(12, 13, 1.0, false).gamma(13, 14, 1.0, false);
  for (const Estimate& e : read_estimates("poldem_sem_ml.estimates.csv")) {
    if (e.kind != "path")
      g.phi(ind(e.first), ind(e.second), e.value);
    else if (e.second == "F1")
      g.gamma(dep(e.first), 1, e.value);
    else
      g.beta(dep(e.first), dep(e.second), e.value);
  }
  test::CurrentGroup cg(lr.run, g);
  ASSERT_EQ(lr.run.BWVARS.BOFFD, 1);
  ASSERT_EQ(lr.run.BWVARS.NFREE, 31);
  const std::vector<double> sigma = cg.sigma();

  std::ifstream in(reference("poldem.dat"));
  std::vector<std::vector<double>> cases;
  for (std::string line; std::getline(in, line);) {
    std::stringstream ss(line);
    std::vector<double> c(11);
    for (double& v : c) ss >> v;
    if (ss) cases.push_back(c);
  }
  ASSERT_EQ(cases.size(), 75u);
  std::vector<double> mean(11, 0.0);
  for (const auto& c : cases)
    for (int j = 0; j < 11; ++j) mean[j] += c[j] / 75.0;
  std::vector<double> s;
  for (int i = 0; i < 11; ++i)
    for (int j = 0; j <= i; ++j) {
      double v = 0;
      for (const auto& c : cases) v += (c[i] - mean[i]) * (c[j] - mean[j]);
      s.push_back(v / 74.0);
    }
  const double f = ml_discrepancy(lr.run, sigma, s, 11);
  const double chisq = fit_value("poldem_sem_ml.fit.csv", "chisq");
  EXPECT_NEAR(74.0 * f, chisq, 1e-6 * chisq);
}

TEST(ImpliedMoments, DiagnosticPrintsAtLevelSeven) {
  test::ListingRun lr;
  lr.run.IDEBUG = 7;
  test::GroupModel g(2, 0, 0, 0, 2, 0);
  g.gamma(1, 1, 1.0, false).gamma(2, 2, 1.0, false).phi(1, 1, 1.0).phi(2, 2, 1.0);
  g.beta(2, 1, 0.5);
  test::CurrentGroup cg(lr.run, g);
  cg.sigma();
  const std::vector<std::string> lines = lr.lines();
  ASSERT_GE(lines.size(), 13u);
  EXPECT_EQ(lines[0], "BINV(M,M) HAS THE FOLLOWING ELEMENTS.");
  EXPECT_EQ(lines[1], "   0.1000D+01   0.0000D+00");
  EXPECT_EQ(lines[2], "   0.5000D+00   0.1000D+01");
  EXPECT_EQ(lines[3], " CNU(N,M) ARE:");
  EXPECT_EQ(lines[6], " THIS IS THE BEGINNING OF ROUTINE CSIGMA");
  EXPECT_EQ(lines[7], " BETR =-0.500000D+00");
  EXPECT_EQ(lines[11], " PHIR = 0.100000D+01 0.100000D+01");
  // SIGMA of V1 = E1, V2 = 0.5 V1 + E2 with unit error variances:
  // var V1 = 1, cov = 0.5, var V2 = 0.25 + 1, as F9.4 rows after one blank.
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[lines.size() - 3], "    1.0000");
  EXPECT_EQ(lines[lines.size() - 2], "    0.5000   1.2500");
  EXPECT_EQ(lines.back(), " THIS IS THE END OF ROUTINE CSIGMA.");
}

}  // namespace
}  // namespace zav
