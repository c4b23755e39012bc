// The residual-based statistics of several groups joined by an equality
// constraint, and Browne's and the two-level forms. Two groups of six
// moments and three parameters each, the constraint tying the first
// parameter of group 1 to the first of group 2; Delta_g, Gamma_g and e_g
// are made-up numbers. Expected values come from the constrained
// generalized-least-squares form, written out here with Gauss-Jordan
// inverses:
//   T = n (F - g'(H^-1 - H^-1 C (C'H^-1 C)^-1 C'H^-1) g),
//   H = D'W D, g = D'W e, F = e'W e, D = blockdiag(Delta_g),
//   W = blockdiag(2 c_g Gamma_g^-1), C the constraint column,
// which is the statistic of the constrained model's residuals whatever
// basis of the complement a routine uses.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../estimation/step_case.h"
#include "dense_test_matrices.h"
#include "estimation/browne_residual.h"
#include "hs9_robust_fixture.h"
#include "robust/residual_tests.h"

namespace zav::testing {
namespace {

constexpr int m = 6, q = 3, d = m - q, c = 1;
constexpr double n = 300.0, scale = 0.25;  // 2 c_g = 0.5 = (N_g - 1) / n with N_g = 151

struct Group {
  Matrix Delta, Gamma, Q;  // m x q, m x m, m x d
  std::vector<double> e;
  std::vector<float> C;  // q x c
};

// Deterministic made-up numbers in (-1, 1).
double wobble(int k) { return std::sin(1.7 * k + 0.3) * 0.9; }

// An orthonormal basis of the complement of A's columns (m x k), by
// Gram-Schmidt over A's columns and then the unit vectors.
Matrix complement(const Matrix& A, int k) {
  std::vector<std::vector<double>> basis;
  auto add = [&](std::vector<double> v) {
    for (const auto& b : basis) {
      double dot = 0.0;
      for (int i = 0; i < m; ++i) dot += b[i] * v[i];
      for (int i = 0; i < m; ++i) v[i] -= dot * b[i];
    }
    double norm = 0.0;
    for (double x : v) norm += x * x;
    norm = std::sqrt(norm);
    if (norm < 1e-8) return false;
    for (double& x : v) x /= norm;
    basis.push_back(v);
    return true;
  };
  for (int j = 0; j < k; ++j) add(std::vector<double>(A.begin() + j * m, A.begin() + (j + 1) * m));
  Matrix Q;
  for (int i = 0; i < m; ++i) {
    std::vector<double> unit(m, 0.0);
    unit[i] = 1.0;
    if (add(unit)) Q.insert(Q.end(), basis.back().begin(), basis.back().end());
  }
  return Q;
}

Group group(int seed, float sign) {
  Group g;
  g.Delta.resize(m * q);
  for (int k = 0; k < m * q; ++k) g.Delta[k] = wobble(seed * 100 + k) + (k % (m + 1) == 0 ? 1.0 : 0.0);
  Matrix A(m * m);
  for (int k = 0; k < m * m; ++k) A[k] = wobble(seed * 200 + k);
  g.Gamma = multiply(A, transpose(A, m, m), m, m, m);
  for (int i = 0; i < m; ++i) g.Gamma[i * m + i] += 0.5;
  g.e.resize(m);
  for (int i = 0; i < m; ++i) g.e[i] = 0.1 * wobble(seed * 300 + i);
  g.Q = complement(g.Delta, q);
  g.C = {sign, 0.0f, 0.0f};
  return g;
}

const std::vector<Group>& groups() {
  static const std::vector<Group> g = {group(1, 1.0f), group(2, -1.0f)};
  return g;
}

// H = D'W D, g = D'W e and F = e'W e over the given groups.
void gls_form(const std::vector<Group>& gs, Matrix& H, Matrix& g, double& F) {
  const int G = static_cast<int>(gs.size()), M = G * m, P = G * q;
  Matrix D(static_cast<std::size_t>(M) * P, 0.0), W(static_cast<std::size_t>(M) * M, 0.0);
  std::vector<double> e(M);
  for (int k = 0; k < G; ++k) {
    const Matrix Wg = inverse(gs[k].Gamma, m);
    for (int i = 0; i < m; ++i) {
      e[k * m + i] = gs[k].e[i];
      for (int j = 0; j < q; ++j)
        D[static_cast<std::size_t>(k * q + j) * M + k * m + i] = gs[k].Delta[j * m + i];
      for (int j = 0; j < m; ++j)
        W[static_cast<std::size_t>(k * m + j) * M + k * m + i] = 2 * scale * Wg[j * m + i];
    }
  }
  const Matrix WD = multiply(W, D, M, M, P);
  H = multiply(transpose(D, M, P), WD, P, M, P);
  g = multiply(transpose(WD, M, P), e, P, M, 1);
  const Matrix We = multiply(W, e, M, M, 1);
  F = 0.0;
  for (int i = 0; i < M; ++i) F += e[i] * We[i];
}

// The constrained GLS form above over the given groups, with constraint
// column C (all groups' parameters).
double closed_form(const std::vector<Group>& gs, const std::vector<double>& C) {
  const int P = static_cast<int>(gs.size()) * q;
  Matrix H, g;
  double F = 0.0;
  gls_form(gs, H, g, F);
  const Matrix Hi = inverse(H, P);
  const Matrix Hg = multiply(Hi, g, P, P, 1), HiC = multiply(Hi, C, P, P, 1);
  double t = F, cHc = 0.0, cHg = 0.0;
  for (int i = 0; i < P; ++i) {
    t -= g[i] * Hg[i];
    cHc += C[i] * HiC[i];
    cHg += C[i] * Hg[i];
  }
  return n * (t + cHg * cHg / cHc);
}

const std::vector<double> kConstraint = {1, 0, 0, -1, 0, 0};

// NEVITTG for every group in turn (group numbers from 1).
int write_records(Run& run, const std::vector<Group>& gs) {
  int unit = 0;
  for (std::size_t g = 0; g < gs.size(); ++g) {
    run.IGROUP = static_cast<int>(g) + 1;
    const std::vector<double> Gp = packed_of(gs[g].Gamma, m);
    NEVITTG(run, {gs[g].Delta.data(), m, m, q}, unit, c, gs[g].C.data(), q, gs[g].e.data(), Gp.data(),
            gs[g].Q.data(), scale);
  }
  return unit;
}

TEST(SeveralGroupResidual, TheRecordsGiveTheConstrainedStatistic) {
  ReportRun r;
  int unit = write_records(r.run, groups());
  EXPECT_EQ(unit, r.run.IOUNIT.save_files);
  double t = 0.0;
  std::vector<double> M;
  NEVITTR(r.run, unit, c, n, t, &M);
  const double expected = closed_form(groups(), kConstraint);
  EXPECT_NEAR(t, expected, std::fabs(expected) * 1e-9);
  EXPECT_GT(expected, 0.0);
  EXPECT_FALSE(r.run.units.is_open(r.run.IOUNIT.save_files));
  EXPECT_EQ(unit, -9);
  // M is the inverse of [[blockdiag(Q_g'Gamma~Q_g), B'], [B, sum of
  // V_g'Gamma~V_g]], V_g = Delta_g (Delta_g'Delta_g)^-1 C_g.
  const int order = 2 * d + c;
  Matrix K(order * order, 0.0);
  for (int g = 0; g < 2; ++g) {
    const Group& G = groups()[g];
    Matrix Gt = G.Gamma;
    for (double& x : Gt) x /= 2 * scale;
    const Matrix DtD = multiply(transpose(G.Delta, m, q), G.Delta, q, m, q);
    const Matrix Cg(G.C.begin(), G.C.end());
    const Matrix V = multiply(G.Delta, multiply(inverse(DtD, q), Cg, q, q, 1), m, q, 1);
    const Matrix QGQ = multiply(transpose(G.Q, m, d), multiply(Gt, G.Q, m, m, d), d, m, d);
    const Matrix VGQ = multiply(transpose(V, m, 1), multiply(Gt, G.Q, m, m, d), 1, m, d);
    const Matrix VGV = multiply(transpose(V, m, 1), multiply(Gt, V, m, m, 1), 1, m, 1);
    for (int i = 0; i < d; ++i) {
      for (int j = 0; j < d; ++j) K[(g * d + j) * order + g * d + i] = QGQ[j * d + i];
      K[(g * d + i) * order + 2 * d] = K[(2 * d) * order + g * d + i] = VGQ[i];
    }
    K[order * order - 1] += VGV[0];
  }
  const Matrix Ki = inverse(K, order);
  ASSERT_EQ(M.size(), static_cast<std::size_t>(order * (order + 1) / 2));
  for (int i = 1; i <= order; ++i)
    for (int j = 1; j <= i; ++j)
      EXPECT_NEAR(M[packed_at(i, j)], Ki[(j - 1) * order + i - 1],
                  1e-10 * (1 + std::fabs(Ki[(j - 1) * order + i - 1])))
          << i << "," << j;
}

// The reduced derivatives stacked: the tied parameter first, then the
// free ones of group 1 and of group 2.
Matrix reduced_derivatives(const std::vector<Group>& gs) {
  const int r = 5;
  Matrix Dr(static_cast<std::size_t>(2 * m) * r, 0.0);
  for (int i = 0; i < m; ++i) {
    Dr[0 * 2 * m + i] = gs[0].Delta[i];
    Dr[0 * 2 * m + m + i] = gs[1].Delta[i];
    for (int j = 1; j < q; ++j) {
      Dr[j * 2 * m + i] = gs[0].Delta[j * m + i];
      Dr[(j + 2) * 2 * m + m + i] = gs[1].Delta[j * m + i];
    }
  }
  return Dr;
}

TEST(SeveralGroupResidual, ASingularConstraintBlockEndsWithTheMarkAndReducedDataGiveTheValue) {
  // A constraint column of zeros: every V_g vanishes, so Ssum is 0.
  std::vector<Group> gs = groups();
  for (Group& g : gs) g.C = {0.0f, 0.0f, 0.0f};
  ReportRun r;
  int unit = write_records(r.run, gs);
  double t = 0.0;
  NEVITTR(r.run, unit, c, n, t);
  EXPECT_EQ(t, -9.0);
  EXPECT_EQ(unit, -9);
  EXPECT_FALSE(r.run.units.is_open(r.run.IOUNIT.save_files));
  // RDUCDT with the constraint eliminated, V_g = Gamma_g^-1 and w_g =
  // (151 - 1)/300 = 2 c_g.
  std::vector<std::vector<double>> V;
  for (const Group& g : groups()) V.push_back(packed_of(inverse(g.Gamma, m), m));
  const std::vector<ReducedGroup> reduced = {{m, 151.0, V[0].data()}, {m, 151.0, V[1].data()}};
  std::vector<double> e(groups()[0].e);
  e.insert(e.end(), groups()[1].e.begin(), groups()[1].e.end());
  const Matrix Dr = reduced_derivatives(groups());
  RDUCDT(r.run, reduced, 5, Dr.data(), 2 * m, e.data(), n, t);
  const double expected = closed_form(groups(), kConstraint);
  EXPECT_NEAR(t, expected, std::fabs(expected) * 1e-9);
}

TEST(SeveralGroupResidual, ASingularReducedInformationLeavesTheMarkWithANote) {
  std::vector<std::vector<double>> V;
  for (const Group& g : groups()) V.push_back(packed_of(inverse(g.Gamma, m), m));
  const std::vector<ReducedGroup> reduced = {{m, 151.0, V[0].data()}, {m, 151.0, V[1].data()}};
  std::vector<double> e(2 * m, 0.01);
  Matrix Dr = reduced_derivatives(groups());
  std::fill(Dr.begin() + 4 * 2 * m, Dr.end(), 0.0);  // the last reduced parameter moves nothing
  ReportRun r;
  double t = -9.0;
  RDUCDT(r.run, reduced, 5, Dr.data(), 2 * m, e.data(), n, t);
  EXPECT_EQ(t, -9.0);
  EXPECT_TRUE(in_order(r.listing(), {" *** NOTE *** RESIDUAL-BASED STATISTICS CANNOT BE",
                                     "              CALCULATED BECAUSE OF PIVOTING PROBLEMS."}));
}

TEST(SeveralGroupResidual, AFailedSecondOfThreeGroupsLeavesNoRecordFile) {
  std::vector<Group> gs = {groups()[0], groups()[1], groups()[0]};
  // Two equal columns: Delta'Delta is singular.
  std::copy(gs[1].Delta.begin(), gs[1].Delta.begin() + m, gs[1].Delta.begin() + m);
  ReportRun r;
  int unit = write_records(r.run, gs);
  EXPECT_EQ(unit, -9);
  EXPECT_FALSE(r.run.units.is_open(r.run.IOUNIT.save_files));
  double t = 0.0;
  NEVITTR(r.run, unit, c, n, t);
  EXPECT_EQ(t, -9.0);
}

// BROWNR's step arguments for the bordered H, g and F, with the step's
// constraint rows (P x ncon, by columns).
void border(StepCase& c, double F, const std::vector<float>& constraints) {
  if (c.ncon > 0) c.C = constraints;
  c.prepare();
  c.s.CORNER = F;
}

TEST(BrowneResidual, TheBorderedAglsInformationGivesTheHs9Statistic) {
  // H = Delta'Gamma^-1 Delta, g = Delta'Gamma^-1 e, F = e'Gamma^-1 e at the
  // reference estimates; n = N - 1 = 300: 82.682847 as for NEVITT.
  const Hs9Robust& h = hs9();
  const int N = Hs9Robust::n, P = Hs9Robust::q;
  const Matrix Gi = inverse(full(h.Gamma, N), N);
  const std::vector<double> e = h.residual();
  const Matrix GD = multiply(Gi, h.Delta, N, N, P);
  const Matrix H = multiply(transpose(h.Delta, N, P), GD, P, N, P);
  const Matrix g = multiply(transpose(GD, N, P), e, P, N, 1);
  const Matrix Ge = multiply(Gi, e, N, N, 1);
  double F = 0.0;
  for (int i = 0; i < N; ++i) F += e[i] * Ge[i];
  StepCase b(P, 0, H, g);
  border(b, F, {});
  ReportRun r;
  double t = -9.0;
  BROWNR(r.run, b.s, 0, false, 300.0, t);
  EXPECT_NEAR(t, 82.682847, 82.682847 * 1e-6);
}

TEST(BrowneResidual, ConstraintRowsGiveTheConstrainedStatistic) {
  Matrix H, g;
  double F = 0.0;
  gls_form(groups(), H, g, F);
  StepCase b(2 * q, 1, H, g);
  border(b, F, {1, 0, 0, -1, 0, 0});
  ReportRun r;
  double t = -9.0;
  BROWNR(r.run, b.s, 0, false, n, t);
  const double expected = closed_form(groups(), kConstraint);
  EXPECT_NEAR(t, expected, std::fabs(expected) * 1e-8);
  EXPECT_EQ(b.s.NPAR, 2 * q);
  EXPECT_EQ(b.s.NCON, 1);
}

TEST(BrowneResidual, AParameterRowNotPivotedLeavesTheMarkWithANote) {
  Matrix H, g;
  double F = 0.0;
  gls_form(groups(), H, g, F);
  for (int i = 0; i < 2 * q; ++i) H[i * 2 * q + 5] = H[5 * 2 * q + i] = 0.0;  // parameter 6 moves nothing
  g[5] = 0.0;
  StepCase b(2 * q, 0, H, g);
  border(b, F, {});
  ReportRun r;
  double t = -9.0;
  BROWNR(r.run, b.s, 0, false, n, t);
  EXPECT_EQ(t, -9.0);
  EXPECT_TRUE(in_order(r.listing(), {" *** NOTE *** RESIDUAL-BASED STATISTICS CANNOT BE",
                                     "              CALCULATED BECAUSE OF PIVOTING PROBLEMS."}));
}

TEST(YuanResidual, ResidualsInTheDerivativesSpanGiveZeroAndHs9GivesItsStatistic) {
  const Hs9Robust& h = hs9();
  const int N = Hs9Robust::n, P = Hs9Robust::q;
  const std::vector<double> V = packed_of(inverse(full(h.Gamma, N), N), N);
  // s = sigma + Delta a: e in Delta's span.
  std::vector<double> s(h.Sigma);
  for (int j = 0; j < P; ++j)
    for (int i = 0; i < N; ++i) s[i] += 0.01 * (j + 1) * h.Delta[j * N + i];
  ReportRun r;
  int status = 0;
  double t = -9.0;
  YUANTEE(r.run, {h.Delta.data(), N, N, P}, V.data(), s.data(), h.Sigma.data(), 300, status, t);
  EXPECT_NEAR(t, 0.0, 1e-8);
  EXPECT_EQ(status, 0);
  // With s the sample moments: h e'(V - V Delta (Delta'V Delta)^-1 Delta'V)e
  // with V = Gamma^-1 is the residual-based statistic, 82.682847.
  YUANTEE(r.run, {h.Delta.data(), N, N, P}, V.data(), h.S.data(), h.Sigma.data(), 300, status, t);
  EXPECT_NEAR(t, 82.682847, 82.682847 * 1e-6);
}

TEST(YuanResidual, ASingularInformationOrAnEarlierFailureGivesWarning54) {
  const Hs9Robust& h = hs9();
  const int N = Hs9Robust::n, P = Hs9Robust::q;
  const std::vector<double> V = packed_of(inverse(full(h.Gamma, N), N), N);
  Matrix Delta = h.Delta;
  std::copy(Delta.begin(), Delta.begin() + N, Delta.begin() + N);  // two equal columns
  for (int earlier : {0, 1}) {
    SCOPED_TRACE(earlier);
    ReportRun r;
    int status = earlier;
    double t = 5.0;
    YUANTEE(r.run, {(earlier ? h.Delta : Delta).data(), N, N, P}, V.data(), h.S.data(), h.Sigma.data(), 300,
            status, t);
    EXPECT_EQ(t, -9.0);
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(
        in_order(r.listing(), {" *** WARNING *** YUAN-ZAVEZED RESIDUAL-BASED ADF STATISTIC",
                               "                 CANNOT BE CALCULATED BECAUSE OF A SINGULAR MATRIX."}));
  }
}

}  // namespace
}  // namespace zav::testing
