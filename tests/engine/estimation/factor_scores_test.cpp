// The factor score coefficients of hs9 at the reference estimates: the
// scores of case 1 as the hand computation gives them (regression
// Phi L' Sigma^-1 (x - mean), GLS (L' Sigma^-1 L)^-1 L' Sigma^-1 (x - mean)),
// and the notes of a singular model matrix. The structured means test
// (BENSTT) at the same estimates against structured_means_reference.py.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../report/report_fixture.h"
#include "estimation/estimation.h"
#include "estimation_fixture.h"
#include "report/parameter_correlations.h"

namespace zav::test {
namespace {

int pk(int i, int j) { return i >= j ? i * (i - 1) / 2 + j - 1 : j * (j - 1) / 2 + i - 1; }

// hs9 at the reference estimates: the joint matrix of V1-V9 and F1-F3.
struct Hs9Joint {
  std::vector<double> joint, S, centred;  // centred: case 1 minus the means
  std::vector<double> mean, loading;
  Hs9Joint() {
    double L[9] = {}, theta[9] = {}, phi[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (const auto& r : reference_estimates("hs9_cfa_ml.estimates.csv")) {
      if (r.kind == "path") L[std::stoi(r.first.substr(1)) - 1] = r.estimate;
      if (r.kind == "variance") theta[std::stoi(r.first.substr(1)) - 1] = r.estimate;
      if (r.kind == "covariance") {
        const int a = std::stoi(r.first.substr(1)) - 1, b = std::stoi(r.second.substr(1)) - 1;
        phi[a][b] = phi[b][a] = r.estimate;
      }
    }
    loading.assign(L, L + 9);
    auto f = [](int v) { return (v - 1) / 3; };
    joint.assign(12 * 13 / 2, 0.0);
    for (int i = 1; i <= 9; ++i)
      for (int j = 1; j <= i; ++j)
        joint[pk(i, j)] = L[i - 1] * L[j - 1] * phi[f(i)][f(j)] + (i == j ? theta[i - 1] : 0.0);
    for (int k = 1; k <= 3; ++k) {
      for (int j = 1; j <= 9; ++j) joint[pk(9 + k, j)] = phi[k - 1][f(j)] * L[j - 1];
      for (int l = 1; l <= k; ++l) joint[pk(9 + k, 9 + l)] = phi[k - 1][l - 1];
    }
    int n = 0;
    S = raw_covariance("hs9.dat", {1, 2, 3, 4, 5, 6, 7, 8, 9}, n);
    std::ifstream in(reference_path("hs9.dat"));
    std::vector<double> first;
    mean.assign(9, 0.0);
    for (std::string line; std::getline(in, line);) {
      std::istringstream ls(line);
      std::vector<double> v;
      for (double x; ls >> x;) v.push_back(x);
      if (v.size() < 9) continue;
      if (first.empty()) first = v;
      for (int k = 0; k < 9; ++k) mean[k] += v[k] / n;
    }
    for (int k = 0; k < 9; ++k) centred.push_back(first[k] - mean[k]);
  }
  // The joint matrix with V2 a copy of V1.
  std::vector<double> with_v2_as_v1() const {
    std::vector<double> j2 = joint;
    for (int j = 1; j <= 12; ++j)
      if (j != 2) j2[pk(2, j)] = j2[pk(1, j)];
    j2[pk(2, 2)] = j2[pk(1, 1)];
    j2[pk(2, 1)] = j2[pk(1, 1)];
    return j2;
  }
  std::vector<double> scores(const std::vector<double>& W) const {
    std::vector<double> s(3, 0.0);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 9; ++j) s[i] += W[j * 3 + i] * centred[j];
    return s;
  }
};

TEST(ParameterCorrelations, FactorScoreCoefficients) {
  const Hs9Joint h;
  struct Row {
    int method;  // /SAVE FSCORE: 2 REG, 1 GLS
    double scores[3];
  };
  const Row rows[] = {{2, {-0.907401, -0.138747, 0.099124}}, {1, {-1.519821, -0.100420, 0.373625}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.method);
    testing::ReportRun r;
    r.run.SAVOPT.SVFSCO = row.method;
    std::vector<double> W(27, 0.0);
    const std::int32_t perm[1] = {0};
    ASSERT_EQ(FACOEF(r.run, h.joint.data(), 9, 3, 0, h.S.data(), perm, W.data()),
              FactorScoreOutcome::Computed);
    const auto s = h.scores(W);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(s[k], row.scores[k], 1e-4) << k;
    EXPECT_TRUE(r.listing().empty());
  }
}

TEST(ParameterCorrelations, SingularModelMatrix) {
  // V2 a copy of V1 in the model: the sweep leaves a pivot undone.
  const Hs9Joint h;
  const std::vector<double> joint = h.with_v2_as_v1();
  struct Row {
    int mode;
    bool ok;
    const char* note;
  };
  const Row rows[] = {{0, true, " *** NOTE *** FACTOR SCORES ARE CALCULATED USING THE SAMPLE"},
                      {1, false, " *** NOTE *** FACTOR SCORES CANNOT BE CALCULATED BECAUSE THE"},
                      {-1, false, nullptr}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.mode);
    testing::ReportRun r;
    INITMSG(r.run);
    r.run.SAVOPT.SVFSCO = 2;
    std::vector<double> W(27, 0.0);
    const FactorScoreOutcome outcome =
        FACOEF(r.run, joint.data(), 9, 3, row.mode, h.S.data(), nullptr, W.data());
    EXPECT_EQ(outcome == FactorScoreOutcome::Computed || outcome == FactorScoreOutcome::FromSample, row.ok);
    factor_score_note(r.run, outcome);
    const auto lines = r.listing();
    if (row.note)
      EXPECT_GE(testing::find_line(lines, row.note), 0);
    else
      EXPECT_TRUE(lines.empty());
  }
}

TEST(StructuredMeansTest, Hs9FactorMeansAndQ) {
  const Hs9Joint h;
  // Loadings as free parameters 0..8 (V_i on its factor) with the loading
  // covariances of structured_means_reference.py.
  std::vector<std::int32_t> loadings(27, -1);
  for (int i = 0; i < 9; ++i) loadings[static_cast<std::size_t>(i) * 3 + i / 3] = i;
  std::vector<double> C(45, 0.0), zero(45, 0.0);
  for (int i = 1; i <= 9; ++i) C[pk(i, i)] = 0.001 * i;
  C[pk(2, 1)] = 0.0005;
  struct Row {
    const char* name;
    const double* cov;
    double kappa[3], Q;
  };
  // Fixed loadings (a zero covariance) widen nothing.
  const Row rows[] = {{"fixed", zero.data(), {5.6700381535, 3.1696200870, 7.5398561325}, 15.5195227769},
                      {"widened", C.data(), {5.6657383722, 3.1813248152, 7.4982721061}, 14.2232562410}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    testing::ReportRun r;
    StructuredMeansInput in;
    in.joint = h.joint.data();
    in.means = h.mean.data();
    in.loading_parameters = loadings.data();
    in.parameter_covariance = row.cov;
    in.p = 9;
    in.r = 3;
    const StructuredMeansResult out = BENSTT(r.run, in);
    ASSERT_TRUE(out.success);
    ASSERT_TRUE(out.computed);
    ASSERT_EQ(out.factor_means.size(), 3u);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(out.factor_means[k], row.kappa[k], 1e-7) << k;
    EXPECT_NEAR(out.Q, row.Q, 1e-7);
  }
}

TEST(StructuredMeansTest, MeansOnTheFactorsGiveQZero) {
  // Means L c (by hand): the GLS factor means are c and the residual
  // means 0, so Q = 0; no loading is free.
  const Hs9Joint h;
  const double c[3] = {1.5, -2.0, 0.25};
  std::vector<double> means(9);
  for (int i = 0; i < 9; ++i) means[i] = h.loading[i] * c[i / 3];
  testing::ReportRun r;
  StructuredMeansInput in;
  in.joint = h.joint.data();
  in.means = means.data();
  in.p = 9;
  in.r = 3;
  const StructuredMeansResult out = BENSTT(r.run, in);
  ASSERT_TRUE(out.computed);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(out.factor_means[k], c[k], 1e-9) << k;
  EXPECT_NEAR(out.Q, 0.0, 1e-12);
}

TEST(StructuredMeansTest, SingularModelMatrixFails) {
  // V2 a copy of V1: no GLS factor score coefficients, no test.
  const Hs9Joint h;
  const std::vector<double> joint = h.with_v2_as_v1();
  testing::ReportRun r;
  StructuredMeansInput in;
  in.joint = joint.data();
  in.means = h.mean.data();
  in.p = 9;
  in.r = 3;
  const StructuredMeansResult out = BENSTT(r.run, in);
  EXPECT_FALSE(out.success);
  EXPECT_FALSE(out.computed);
}

}  // namespace
}  // namespace zav::test
