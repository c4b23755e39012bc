// Correlations of the parameter estimates (block layout, the "#" mark)
// and the factor score coefficients of hs9 at the reference estimates:
// the scores of case 1 as the hand computation gives them (regression
// Phi L' Sigma^-1 (x - mean), GLS (L' Sigma^-1 L)^-1 L' Sigma^-1 (x - mean)).
#include "report/parameter_correlations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../estimation/estimation_fixture.h"
#include "report_fixture.h"

namespace zav::test {
namespace {

int pk(int i, int j) { return i >= j ? i * (i - 1) / 2 + j - 1 : j * (j - 1) / 2 + i - 1; }

TEST(ParameterCorrelations, BlocksRowsAndMarks) {
  // Seven parameters with unit variances: the matrix is its own
  // correlation matrix. (2,1) = 1.001 is not marked, (3,1) = 1.0011 is.
  testing::ReportRun r;
  r.open_interface();
  const int q = 7;
  std::vector<double> cov(q * (q + 1) / 2, 0.0);
  for (int i = 1; i <= q; ++i) cov[pk(i, i)] = 1.0;
  cov[pk(2, 1)] = 1.001;
  cov[pk(3, 1)] = 1.0011;
  cov[pk(7, 6)] = -0.525;
  std::string names;
  for (int k = 1; k <= q; ++k) names += "  V" + std::to_string(k) + "F1  ";
  STPARA(r.run, cov.data(), names.data(), 3, 0, q);
  const auto lines = r.listing();
  const std::string numbers1 =
      std::string(10, ' ') + "         1         2         3         4         5         6";
  const std::string numbers2 = std::string(10, ' ') + "         7";
  EXPECT_TRUE(testing::in_order(
      lines, {"  CORRELATIONS OF PARAMETER ESTIMATES", numbers1,
              std::string(14, ' ') + "   V1,F1     V2,F1     V3,F1     V4,F1     V5,F1     V6,F1  ",
              "   1   V1,F1      1.000 ", "   2   V2,F1      1.001     1.000 ",
              "   3#  V3,F1      1.001     0.000     1.000 ", numbers2, std::string(14, ' ') + "   V7,F1  ",
              "   7   V7,F1      1.000 "}));
  // Row 7 of block 1 holds six values, -0.525 in column 6.
  const int row7 = testing::find_prefix(lines, "   7   V7,F1  ");
  ASSERT_GE(row7, 0);
  EXPECT_EQ(lines[row7].size(), 14u + 6 * 10);
  EXPECT_EQ(lines[row7].substr(14 + 50, 10), "   -0.525 ");
  const auto zvi = r.interface_lines();
  const int record = testing::find_line(zvi, ">CORRELATIONS OF PARAMETER ESTIMATES");
  ASSERT_GE(record, 0);
  EXPECT_EQ(zvi[record + 1], "D" + std::string(14, ' ') + "1      28");
}

TEST(ParameterCorrelations, ContinuationAfterFiftyRows) {
  testing::ReportRun r;
  const int q = 51;
  std::vector<double> cov(q * (q + 1) / 2, 0.0);
  for (int i = 1; i <= q; ++i) cov[pk(i, i)] = 4.0;
  STPARA(r.run, cov.data(), nullptr, 3, 0, q);
  const auto lines = r.listing();
  const int row50 = testing::find_prefix(lines, "  50 ");
  const int cont = testing::find_line(lines, "  CORRELATIONS OF PARAMETER ESTIMATES (CONTINUED)");
  const int row51 = testing::find_prefix(lines, "  51 ");
  ASSERT_GE(row50, 0);
  EXPECT_GT(cont, row50);
  EXPECT_GT(row51, cont);
  // Later blocks hold 45 rows or fewer: no further continuation.
  EXPECT_EQ(testing::find_line(lines, "  CORRELATIONS OF PARAMETER ESTIMATES (CONTINUED)", cont + 1), -1);
}

// hs9 at the reference estimates: the joint matrix of V1-V9 and F1-F3.
struct Hs9Joint {
  std::vector<double> joint, S, centred;  // centred: case 1 minus the means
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
    std::vector<double> mean(9, 0.0), first;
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
    ASSERT_TRUE(FACOEF(r.run, h.joint.data(), 9, 3, 0, h.S.data(), perm, W.data()));
    const auto s = h.scores(W);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(s[k], row.scores[k], 1e-4) << k;
    EXPECT_TRUE(r.listing().empty());
  }
}

TEST(ParameterCorrelations, SingularModelMatrix) {
  // V2 a copy of V1 in the model: the sweep leaves a pivot undone.
  const Hs9Joint h;
  std::vector<double> joint = h.joint;
  for (int j = 1; j <= 12; ++j)
    if (j != 2) joint[pk(2, j)] = joint[pk(1, j)];
  joint[pk(2, 2)] = joint[pk(1, 1)];
  joint[pk(2, 1)] = joint[pk(1, 1)];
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
    EXPECT_EQ(FACOEF(r.run, joint.data(), 9, 3, row.mode, h.S.data(), nullptr, W.data()), row.ok);
    const auto lines = r.listing();
    if (row.note)
      EXPECT_GE(testing::find_line(lines, row.note), 0);
    else
      EXPECT_TRUE(lines.empty());
  }
}

}  // namespace
}  // namespace zav::test
