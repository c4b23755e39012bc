// Minimum trace factor analysis and the row-iteration bound on matrices
// whose solutions are known in closed form:
//  - 2 x 2: S - Psi of rank 1 with the largest trace of Psi, (s11 - psi1)
//    (s22 - psi2) = s12^2 and s11 - psi1 = s22 - psi2 = |s12|;
//  - a one-factor matrix L L' + diag(1 - l^2): Psi = diag(1 - l^2), the
//    bound (sum l)^2 / ((sum l)^2 + sum(1 - l^2));
//  - a diagonal matrix: Psi = S, the bound 0.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/run.h"
#include "factor/reliability.h"

namespace zav {
namespace {

struct Mtfa {
  zav::Run run;
  int n;
  std::vector<double> S, work, T;
  std::vector<int> iact;
  int U[6] = {-1, -1, -1, -1, -1, -1};
  double V[6] = {-9, -9, -9, -9, -9, -9};

  Mtfa(std::vector<double> packed, int order, int ncases) : n(order), S(std::move(packed)) {
    run.BWVARS.NCASES = ncases;
    run.BWVARS.IANALY = 0;
    work.assign(mtfsub_reals(n), 0.0);
    iact.assign(n * (n + 1) / 2 + n, 0);
    T.assign(n, 0.0);
  }
  void pass(int k) { MTFSUB(run, n, S.data(), work.data(), iact.data(), T.data(), U, V, k); }
};

std::vector<double> one_factor(const std::vector<double>& l) {
  std::vector<double> s;
  for (std::size_t i = 0; i < l.size(); ++i)
    for (std::size_t j = 0; j <= i; ++j) s.push_back(i == j ? 1.0 : l[i] * l[j]);
  return s;
}

TEST(Mtfsub, TwoVariablesDimensionFreeAndGreatestLowerBound) {
  Mtfa m({2, 1, 3}, 2, 100);
  m.pass(1);
  ASSERT_EQ(m.U[3], 0);
  EXPECT_NEAR(m.V[3], 4.0 / 7.0, 1e-3);
  EXPECT_NEAR(m.T[0], 1.0, 1e-3);
  EXPECT_NEAR(m.T[1], 2.0, 1e-3);
  // S - Psi = [[1, 1], [1, 1]] has one eigenvalue 2 above the zero one.
  ASSERT_EQ(m.U[4], 0);
  EXPECT_NEAR(m.V[4], 1.0 - 99.0 / 98.0 * (3.0 / 7.0), 1e-3);
  m.pass(2);
  ASSERT_EQ(m.U[0], 0);
  EXPECT_NEAR(m.V[0], 4.0 / 7.0, 1e-3);
  EXPECT_NEAR(m.V[1], 0.5670554, 1e-3);
  EXPECT_NEAR(m.S[0], 1.0, 1e-3);  // the unique variances
  EXPECT_NEAR(m.S[1], 2.0, 1e-3);
}

TEST(Glbbw, TwoVariables) {
  const double S[3] = {2, 1, 3};
  double psi[2], T[4], P[3], v[2], w[2], f1[2], f2[2];
  double bound = 0.0;
  int common = 0, rank = 0;
  GLBBW(S, 2, bound, common, rank, psi, GlbWork{T, P, v, w, f1, f2});
  EXPECT_NEAR(bound, 4.0 / 7.0, 1e-5);
  EXPECT_NEAR(psi[0], 1.0, 1e-4);
  EXPECT_NEAR(psi[1], 2.0, 1e-4);
  EXPECT_EQ(common, 1);
}

TEST(Mtfsub, CorrectedBoundNeedsDegreesOfFreedom) {
  // N - npos - 1 = 0: no corrected value.
  Mtfa few({2, 1, 3}, 2, 2);
  few.pass(1);
  few.pass(2);
  EXPECT_EQ(few.U[0], 0);
  EXPECT_EQ(few.U[1], 3);
  EXPECT_EQ(few.V[1], -9.0);
  // [[1, .1], [.1, 1]]: psi = 0.9 each, the bound 0.4/2.2; N = 3 makes the
  // correction 1 - 2/1 (1 - 0.1818) = -0.636, clamped to 0.
  Mtfa small({1, 0.1, 1}, 2, 3);
  small.pass(1);
  small.pass(2);
  ASSERT_EQ(small.U[0], 0);
  EXPECT_NEAR(small.V[0], 0.4 / 2.2, 1e-3);
  EXPECT_EQ(small.U[1], 0);
  EXPECT_EQ(small.V[1], 0.0);
}

// hs9's V1-V3 (N = 301): one factor, just identified, so S - Theta is of
// rank 1 with the error variances of the closed form theta_1 = s11 -
// s12 s13/s23 ...; the bounds and Shapiro's weights from an independent
// semidefinite program (log-barrier), within the passes' stopping rule.
TEST(Mtfsub, ThreeVariablesAllPasses) {
  const std::vector<double> S = {1.3628977450, 0.4087292346, 1.3863898117,
                                 0.5818323201, 0.4525674834, 1.2791144103};
  Mtfa m(S, 3, 301);
  m.pass(1);
  ASSERT_EQ(m.U[3], 0);
  EXPECT_NEAR(m.V[3], 0.632553, 1e-3);
  EXPECT_NEAR(m.V[4], 0.631324, 1e-3);
  const double theta[3] = {0.8374250, 1.0684674, 0.6348777};
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(m.T[i], theta[i], 2e-3);
  m.S = S;
  m.pass(2);
  ASSERT_EQ(m.U[0], 0);
  EXPECT_NEAR(m.V[0], 0.632553, 1e-3);
  EXPECT_NEAR(m.V[1], 0.631324, 1e-3);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(m.S[i], theta[i], 2e-3);
  m.S = S;
  m.pass(4);
  ASSERT_EQ(m.U[5], 0);
  EXPECT_NEAR(m.V[5], 0.659480, 1e-3);
  const double weights[3] = {0.375523, 0.228932, 0.511861};
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(m.T[i], weights[i], 2e-3);
}

// An exact one-factor matrix has n - 1 zero eigenvalues of S - Psi at the
// solution, more than the linearised constraints of the cluster can hold
// with n parameters; the greatest lower bound is still found (by the row
// iteration when the main method fails).
TEST(Mtfsub, OneFactorMatrix) {
  const std::vector<double> l = {0.8, 0.7, 0.6, 0.5};
  Mtfa m(one_factor(l), 4, 100);
  m.pass(1);
  m.pass(2);
  double sum = 0.0, unique = 0.0;
  for (double x : l) {
    sum += x;
    unique += 1.0 - x * x;
  }
  ASSERT_EQ(m.U[0], 0);
  EXPECT_NEAR(m.V[0], sum * sum / (sum * sum + unique), 1e-3);
  // The loadings relative to the first: l_i / l_1.
  const std::vector<double> S = one_factor(l);
  std::vector<double> x(4), loadings(4), ones(4), C(10);
  for (int i = 0; i < 4; ++i) x[i] = std::sqrt(1.0 - l[i] * l[i]);
  MTFLOAD(2, 4, x.data(), S.data(), loadings.data(), ones.data(), C.data());
  const double expected[4] = {1.0, 0.875, 0.75, 0.625};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(loadings[i], expected[i], 1e-12);
  // The unique variances 1 - l^2 solve the problem exactly.
  double psi[4], T[16], P[10], v[4], w[4], f1[4], f2[4], bound = 0.0;
  int common = 0, rank = 0;
  GLBBW(S.data(), 4, bound, common, rank, psi, GlbWork{T, P, v, w, f1, f2});
  EXPECT_NEAR(bound, sum * sum / (sum * sum + unique), 1e-5);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(psi[i], 1.0 - l[i] * l[i], 1e-3);
}

TEST(Mtfsub, DiagonalMatrixEndsWithStatusThreeAndTheFallbackGivesZero) {
  // Perfect squares, so that the square roots of pass 2's start are exact
  // and the start is optimal with merit exactly 0.
  Mtfa m({1, 0, 4, 0, 0, 9}, 3, 100);
  m.pass(1);
  EXPECT_EQ(m.U[3], 3);
  EXPECT_EQ(m.V[3], -9.0);
  m.pass(2);
  EXPECT_EQ(m.U[0], 0);
  EXPECT_NEAR(m.V[0], 0.0, 1e-6);
  EXPECT_EQ(m.S[0], -1.0);
  EXPECT_EQ(m.U[1], -1);  // the corrected slot is not touched
}

}  // namespace
}  // namespace zav
